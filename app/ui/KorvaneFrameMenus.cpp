/*
 * Holds the main frame's two menu trees and its key table as constant data, and swaps the product
 * name in menus already built. Three small builders make the tree nodes, so the nested calls read
 * like the menus themselves. Menus and keys are joined only by command id: a menu entry and an
 * accelerator row with the same number mean the same command. The renaming functions work on live
 * Qt menus and leave the tables as they are.
 */
#include "app/ui/KorvaneFrameMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

using Kind = KorvaneMenuEntry::Kind;

// A leaf entry. The captions hold accented letters, so they are decoded as UTF-8; reading them as
// Latin-1 would garble them.
KorvaneMenuEntry C(int id, const char* text)
{
    return {Kind::Command, id, QString::fromUtf8(text), {}};
}

// Separators and popups carry id 0, which no command in these menus uses, so the kind and not the
// id tells them apart.
KorvaneMenuEntry Sep()
{
    return {Kind::Separator, 0, QString(), {}};
}

// A popup node. The children are taken by value and moved into the node, so nested popups build
// from the inside out: the innermost lists exist before the popup that holds them.
KorvaneMenuEntry P(const char* text, std::vector<KorvaneMenuEntry> children)
{
    return {Kind::Popup, 0, QString::fromUtf8(text), std::move(children)};
}

} // namespace

// Each command here is also in menu 129, but captions can differ: 57670 has another text there. A
// caption therefore belongs to a menu and an id together, and a change of wording may be needed in
// both trees.
const std::vector<KorvaneMenuEntry>& KorvaneMenu128()
{
    // Filled on the first call and then shared by all callers, who get a const reference that
    // stays valid until the program ends.
    static const std::vector<KorvaneMenuEntry> menu = {
        P("&Ficheiro", {C(57600, "&Novo\tCtrl+N"), C(57601, "A&brir...\tCtrl+O"), C(32849, "Importar ..."), Sep(),
                        C(57616, "Ficheiros Recentes"), Sep(), C(57602, "&Fechar"), C(57665, "Sai&r")}),
        P("&Ajuda", {C(57670, "Tópicos de Ajuda"), C(33041, "Baixar Materiais de Suporte ..."), Sep(),
                     C(33022, "Ver o FAQ Online do Kerfix Pro ..."),
                     C(33023, "Visitar o Forum de Utilizadores do Kerfix pro ..."), C(33042, "O que há de novo"), Sep(),
                     C(57664, "&Acerca do Kerfix Pro ...")}),
    };
    return menu;
}

// The larger tree, with popups inside popups. Order in the lists is the order of the entries, and
// a Sep() divides groups. The text after a tab is only part of the caption: giving 57603 another
// key means changing both "\tCtrl+S" here and its row in the accelerator table.
const std::vector<KorvaneMenuEntry>& KorvaneMenu129()
{
    static const std::vector<KorvaneMenuEntry> menu = {
        P("&Ficheiro",
          {C(57600, "&Novo\tCtrl+N"), C(57601, "A&brir...\tCtrl+O"), C(57602, "&Fechar"), C(57603, "&Guardar\tCtrl+S"),
           C(57604, "Guardar &como..."),
           P("Importar ...", {C(32849, "&Importar Vectores ...\tCtrl+I"), C(33125, "Importar Imagem ...")}),
           P("&Exportar ...",
             {C(33088, "Vectores Seleccionados para &EPS"), C(33089, "Vectores Seleccionados para &DXF"),
              C(33106, "Vectores Seleccionados para &AI")}),
           Sep(), C(57616, "Ficheiros Recentes"), Sep(), C(57665, "Sai&r")}),
        P("&Editar", {C(57643, "A&nular\tCtrl+Z"),
                      C(57644, "&Refazer\tCtrl+Y"),
                      Sep(),
                      C(57635, "Cor&tar\tCtrl+X"),
                      C(57634, "&Copiar\tCtrl+C"),
                      C(57637, "Co&lar\tCtrl+V"),
                      C(33061, "Eliminar\tDel"),
                      Sep(),
                      C(33151, "Opções de Agarrar\tF4"),
                      Sep(),
                      C(32981, "Seleccionar &Todos os Vectores\tCtrl+A"),
                      C(32995, "Seleccionar Todos os Vectores &Abertos"),
                      C(33002, "Seleccionar Todos os Vectores Duplicados"),
                      C(33141, "Seleccionar Todos os Vectores na Camada Actual"),
                      P("Alinhar Objectos Seleccionados",
                        {C(32948, "Centrar no Material (F9)"), C(33101, "Centrar Horizontalmente no Material"),
                         C(33102, "Centrar Verticalmente no Material"), C(32949, "Centrar"), C(32950, "Esquerda"),
                         C(32945, "Direita"), C(32946, "Topo"), C(32947, "Base"), C(32953, "Centrar Horizontalmente"),
                         C(32954, "Centrar Verticalmente")}),
                      C(32994, "&Juntar Vectores"),
                      C(33221, "Unir Vectores"),
                      C(33172, "Ordenar Vectores Seleccionados"),
                      Sep(),
                      C(32937, "Dimensões e Posição do Trabalho"),
                      Sep(),
                      C(33031, "Base de Dados de Ferramentas"),
                      C(33126, "Vectorizar Imagem"),
                      C(33129, "Recalcular Todos os Percursos"),
                      C(33251, "Opções"),
                      C(33255, "Notes")}),
        P("&Ver",
          {C(59392, "&Barra de ferramentas"), Sep(), C(32800, "Zoom no Desenho\tF6"),
           C(32991, "Redesenhar a Janela 2D\tF5"),
           P("Linhas de Guia", {C(33159, "Guias Visíveis"), C(33160, "Apagar Todas as Guias")}), Sep(),
           C(32869, "Vista Sombreada Colorida"), C(32870, "Usar Fundo Sombreado"), C(32889, "A Luz segue a Vista"),
           C(32916, "Exibir Origem"), C(33202, "Exibir Bloco de Material"), Sep(),
           P("Exibição de Percursos",
             {C(33163, "Abrir Vista 3D Automaticamente"), C(32906, "Exibir movimentos rápidos"),
              C(32907, "Exibir movimentos de ataque"), C(32908, "Exibir movimentos de saída"), Sep(),
              C(33256, "Wrapping Off"), C(33257, "Wrap Y Values (around X Axis)"),
              C(33258, "Wrap X Values (around Y Axis)")}),
           P("Qualidade da Previsão",
             {C(32999, "Qualidade Normal"), C(33000, "Alta Qualidade"), C(33001, "Melhor Qualidade")}),
           C(33122, "Guardar Imagem Sombreada")}),
        P("&Ajuda", {C(57670, "Conteúdos da Ajuda"), C(33041, "Descarregar Materiais de Suporte ..."), Sep(),
                     C(33022, "Ver o FAQ Online do Kerfix Pro ..."),
                     C(33023, "Visitar o Forum de Utilizadores do Kerfix Pro ..."), C(33042, "Novidades"), Sep(),
                     C(57664, "&Acerca do Kerfix Pro ...")}),
    };
    return menu;
}

// Several keys may lead to one command: Ctrl+Z and Alt+Backspace both give 57643, Ctrl+V and
// Shift+Insert both give 57637. Each key combination appears once, and a new row should keep it
// so, or one press would name two commands. Some rows, such as 33259, have no menu entry, so the
// menus alone do not show which commands are in use.
const std::vector<KorvaneAccelerator>& KorvaneAcceleratorTable128()
{
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const auto alt = Qt::AltModifier;
    // Empty braces for the modifiers mean the bare key. N alone gives 33076 and Ctrl+N gives
    // 57600, so the modifiers count as much as the key.
    auto k = [](Qt::KeyboardModifiers modifiers, Qt::Key key) { return QKeySequence(QKeyCombination(modifiers, key)); };
    static const std::vector<KorvaneAccelerator> table = {
        {k(ctrl, Qt::Key_A), 32981},
        {k(ctrl, Qt::Key_C), 57634},
        {k(ctrl | shift | alt, Qt::Key_D), 32835},
        {k({}, Qt::Key_F), 33047},
        {k(ctrl, Qt::Key_I), 32849},
        {k({}, Qt::Key_J), 32994},
        {k(ctrl, Qt::Key_L), 33259},
        {k({}, Qt::Key_M), 32925},
        {k(ctrl, Qt::Key_M), 33127},
        {k(ctrl | shift | alt, Qt::Key_M), 33120},
        {k({}, Qt::Key_N), 33076},
        {k(ctrl, Qt::Key_N), 57600},
        {k(ctrl, Qt::Key_O), 57601},
        {k(ctrl, Qt::Key_P), 32795},
        {k(ctrl, Qt::Key_Q), 33137},
        {k({}, Qt::Key_R), 32927},
        {k(ctrl, Qt::Key_S), 57603},
        {k({}, Qt::Key_T), 32926},
        {k(ctrl | shift, Qt::Key_T), 32890},
        {k(ctrl, Qt::Key_V), 57637},
        {k(alt, Qt::Key_Backspace), 57643},
        {k({}, Qt::Key_Delete), 33061},
        {k(shift, Qt::Key_Delete), 57635},
        {k({}, Qt::Key_F11), 32974},
        {k({}, Qt::Key_F12), 32915},
        {k({}, Qt::Key_F2), 32918},
        {k({}, Qt::Key_F3), 32917},
        {k({}, Qt::Key_F4), 33151},
        {k({}, Qt::Key_F5), 32991},
        {k({}, Qt::Key_F6), 33047},
        {k(shift, Qt::Key_F6), 33047},
        {k({}, Qt::Key_F8), 33189},
        {k({}, Qt::Key_F9), 32938},
        {k(ctrl, Qt::Key_Insert), 57634},
        {k(shift, Qt::Key_Insert), 57637},
        {k({}, Qt::Key_PageDown), 57651},
        {k({}, Qt::Key_PageUp), 57652},
        {k(ctrl, Qt::Key_X), 57635},
        {k(ctrl, Qt::Key_Y), 57644},
        {k({}, Qt::Key_Z), 32798},
        {k(ctrl, Qt::Key_Z), 57643},
    };
    return table;
}

// The caption comes in by value, so the replacement edits a copy and the caller's string stays as
// it was. A caption without the name comes back unchanged, mnemonic and shortcut text included.
QString KorvaneWithProductName(QString caption, const QString& productName)
{
    return caption.replace(QStringLiteral("Kerfix Pro"), productName, Qt::CaseSensitive);
}

// Walks the tree depth first and changes only the actions present at the time of the call. Entries
// added later keep their own text, so call it after the menus are filled.
void KorvaneReplaceProductName(QMenu* menu, const QString& productName)
{
    if (!menu)
        return;
    // The title is the text of the menu's own action, so this also renames the entry that opens
    // it. A menu passed in directly has no enclosing loop here to do that.
    menu->setTitle(KorvaneWithProductName(menu->title(), productName));
    for (QAction* action : menu->actions()) {
        // Testing first leaves other actions untouched, so they send no change signal.
        if (action->text().contains(QStringLiteral("Kerfix Pro")))
            action->setText(KorvaneWithProductName(action->text(), productName));
        // Null for plain commands and separators, which ends the recursion at the leaves.
        if (action->menu())
            KorvaneReplaceProductName(action->menu(), productName);
    }
}

// The entry point for a whole bar. A bar has no title of its own, so only its actions are handled,
// and each popup goes on to the QMenu overload.
void KorvaneReplaceProductName(QMenuBar* bar, const QString& productName)
{
    if (!bar)
        return;
    for (QAction* action : bar->actions()) {
        if (action->text().contains(QStringLiteral("Kerfix Pro")))
            action->setText(KorvaneWithProductName(action->text(), productName));
        if (action->menu())
            KorvaneReplaceProductName(action->menu(), productName);
    }
}
