/*
 * Links dialog template ids to pages of the user guide and puts a round help button on form
 * headers. One sorted table answers every question: PageOf searches it, and ShowPageOf turns the
 * result into a file path and hands it to the guide window code. The header button and the adapter
 * for modal dialogs both go through these two functions, so a page added to the table reaches
 * both. The button watches its group's events to stay at the right end of the header.
 */
#include "app/ui/KorvaneFormHelp.h"

#include "app/ui/KorvaneHelpWindow.h"
#include "platform/widgets/fwTaskPanel.h"
#include "platform/widgets/fwTaskPanelPainter.h"
#include "util/utInstallFolder.h"

#include <QEvent>

#include <algorithm>
#include <iterator>

namespace {

// In pixels. The style sheet's corner radius is half of this, 10, which makes the square button a
// disc.
constexpr int kButtonSize = 20;
constexpr int kRightGap = 6;

// One table row. Several ids may name the same page, as 420 and 421 do, but an id may appear only
// once.
struct FormPage
{
    int templateId;
    const char* page;
};

// By dialog template (the tool boxes' forms and the modal dialogs), in ascending order.
constexpr FormPage kFormPages[] = {
    {100, "formularios/acerca.html"},
    {147, "formularios/relatorio-dwg.html"},
    {166, "formularios/desfasar.html"},
    {185, "formularios/simulacao.html"},
    {200, "formularios/lista-percursos.html"},
    {205, "formularios/configuracao-material.html"},
    {207, "formularios/guardar-percurso.html"},
    {208, "formularios/definicoes-trabalho.html"},
    {229, "formularios/escalar.html"},
    {230, "formularios/mover.html"},
    {231, "formularios/resumo-tempos.html"},
    {232, "formularios/rodar.html"},
    {233, "formularios/espelhar.html"},
    {234, "formularios/retangulo.html"},
    {236, "formularios/circulo.html"},
    {249, "formularios/juntar.html"},
    {250, "formularios/entalhe-v.html"},
    {272, "formularios/base-ferramentas.html"},
    {274, "formularios/textura.html"},
    {275, "formularios/pontes.html"},
    {276, "formularios/perfil.html"},
    {277, "formularios/bolsa.html"},
    {278, "formularios/furacao.html"},
    {345, "formularios/percurso-importado.html"},
    {347, "formularios/vectorizar.html"},
    {348, "formularios/medir.html"},
    {420, "formularios/camadas.html"},
    {421, "formularios/camadas.html"},
    {423, "formularios/lista-percursos.html"},
    {424, "formularios/multiplicar.html"},
    {425, "formularios/elipse.html"},
    {426, "formularios/texto-curva.html"},
    {427, "formularios/gravacao-rapida.html"},
    {456, "formularios/edicao-nos.html"},
    {457, "formularios/polilinha.html"},
    {458, "formularios/copiar-ao-longo.html"},
    {476, "formularios/propriedades.html"},
    {477, "formularios/opcoes-agarrar.html"},
    {478, "formularios/poligono.html"},
    {479, "formularios/estrela.html"},
    {480, "formularios/arredondar.html"},
    {494, "formularios/eixo-rotativo.html"},
    {542, "formularios/propriedades.html"},
    {543, "formularios/adaptar-curvas.html"},
    {562, "formularios/embutido.html"},
    {563, "formularios/embutido.html"},
    {564, "formularios/prisma.html"},
    {565, "formularios/fluting.html"},
    {602, "formularios/opcoes.html"},
    {606, "formularios/propriedades.html"},
    {607, "formularios/trim.html"},
};

// The pages of the modal dialogs' help buttons.
class DialogPages : public utDialogHelpPages
{
public:
    // True means only that the table has a page. The file itself is looked for when the page is
    // shown, so ShowPage can still return false.
    bool HasPage(int templateId) const override { return !KorvaneFormHelp::PageOf(templateId).isEmpty(); }
    bool ShowPage(int templateId, QWidget* parent) const override
    {
        return KorvaneFormHelp::ShowPageOf(templateId, parent);
    }
};

} // namespace

namespace KorvaneFormHelp {

const utDialogHelpPages& DialogHelpPages()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const DialogPages pages;
    return pages;
}

QString PageOf(int templateId)
{
    const auto* end = std::end(kFormPages);
    // Binary search, which needs the table in ascending order: a row out of place could make
    // existing ids look absent. For 235 it stops at 236, the first id not below it, and the
    // comparison that follows gives an empty string. For 700 it stops at the end, which must be
    // tested before the row is read.
    const auto* found = std::lower_bound(std::begin(kFormPages), end, templateId,
                                         [](const FormPage& entry, int id) { return entry.templateId < id; });
    return found != end && found->templateId == templateId ? QString::fromLatin1(found->page) : QString();
}

QList<int> TemplatesWithPages()
{
    QList<int> ids;
    for (const FormPage& entry : kFormPages)
        ids.append(entry.templateId);
    return ids;
}

bool ShowPageOf(int templateId, QWidget* parent)
{
    const QString page = PageOf(templateId);
    if (page.isEmpty())
        return false;
    // No separator is added after the install folder, so the folder must already end with one.
    // Browser and own window both count as success.
    return KorvaneHelpWindow::ShowPage(GetInstallFolder() + QStringLiteral("Help/") + page, parent) !=
           KorvaneHelpWindow::Shown::NotFound;
}

QToolButton* AddHelpButton(fwTaskPanel* panel, fwTaskPanelGroup* group, int templateId)
{
    if (!panel || !group || PageOf(templateId).isEmpty())
        return nullptr;
    // The group becomes the Qt parent and deletes the button along with itself.
    return new KorvaneFormHelpButton(panel, group, templateId);
}

} // namespace KorvaneFormHelp

KorvaneFormHelpButton::KorvaneFormHelpButton(fwTaskPanel* panel, fwTaskPanelGroup* group, int templateId)
    : QToolButton(group), m_panel(panel), m_group(group), m_templateId(templateId)
{
    setText(QStringLiteral("?"));
    setAccessibleName(QString::fromUtf8(KorvaneFormHelp::kButtonName));
    setToolTip(QString::fromUtf8(KorvaneFormHelp::kButtonTip));
    setAccessibleDescription(toolTip());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(kButtonSize, kButtonSize);
    // Dark on a white disc, legible on any header colour.
    setStyleSheet(QStringLiteral("QToolButton { background: #ffffff; color: #1a1a1a; border: 1px solid #505050;"
                                 " border-radius: %1px; font-weight: bold; padding: 0; }"
                                 "QToolButton:hover { background: #fff2c0; }")
                      .arg(kButtonSize / 2));
    // window() is asked at each click, so the guide gets the top-level window the form is in at
    // that time.
    connect(this, &QToolButton::clicked, this, [this] { KorvaneFormHelp::ShowPageOf(m_templateId, window()); });
    // A child gets no event of its own when its parent is resized, so the button listens to the
    // group's.
    group->installEventFilter(this);
    // A long caption ends before the button instead of running under it.
    group->SetCaptionReserve(kButtonSize + kRightGap + 4);
    Place();
    // A child added to a group already on screen stays hidden until it is shown explicitly.
    show();
    raise();
}

bool KorvaneFormHelpButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_group && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        Place();
    // The base class does not consume the event, so the group still handles its own resize and
    // show.
    return QToolButton::eventFilter(watched, event);
}

void KorvaneFormHelpButton::Place()
{
    // The painter is asked each time, so a changed caption height takes effect at the next
    // placement.
    const int caption = m_panel->GetPainter().GetCaptionHeight(*m_group);
    // For a group 200 wide with a caption of 24 this gives x = 200 - 20 - 6 = 174 and y = 2. In a
    // narrower group or a lower caption the results could be negative; they stop at 0 so the
    // button's top left corner stays inside the group.
    move(std::max(0, m_group->width() - kButtonSize - kRightGap), std::max(0, (caption - kButtonSize) / 2));
    raise();
}
