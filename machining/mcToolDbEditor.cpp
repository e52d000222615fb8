#include "machining/mcToolDbEditor.h"

#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "machining/mcBallNoseTool.h"
#include "machining/mcDiamondDragTool.h"
#include "machining/mcDrillTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcEngravingTool.h"
#include "machining/mcFormTool.h"
#include "machining/mcMachineList.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRadiusedEndMillTool.h"
#include "machining/mcRadiusedEngravingTool.h"
#include "machining/mcTool.h"
#include "machining/mcToolDatabaseFile.h"
#include "machining/mcToolKindSupport.h"
#include "machining/mcVBitTool.h"
#include "resources/kfxStringTable.h"
#include "util/utFormat.h"
#include "util/utMessageBox.h"
#include "util/utNumberScan.h"
#include "util/utProfile.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kDialogSection = QStringLiteral("ToolDbDialog");

// The text of a kind in the type box; 0 for a kind without one.
unsigned KindTextId(int kind)
{
    static const unsigned ids[] = {393, 395, 396, 397, 398, 107, 400, 401, 402, 403, 105};
    return kind >= 0 && kind <= 10 ? ids[kind] : 0;
}

// The settings section of a kind's last cutting data; empty for a kind without one.
QString KindSection(int kind)
{
    switch (kind) {
    case BALL_NOSE:
        return QStringLiteral("ToolDbBallNose");
    case END_MILL:
        return QStringLiteral("ToolDbEndMill");
    case RADIUSED_END_MILL:
        return QStringLiteral("ToolDbRadiusedEndMill");
    case VBIT:
        return QStringLiteral("ToolDbVbit");
    case ENGRAVING:
    case RADIUSED_ENGRAVING:
        return QStringLiteral("ToolDbEngraving");
    case THROUGH_DRILL:
        return QStringLiteral("ToolDbThroughDrill");
    case FORM_TOOL:
        return QStringLiteral("ToolDbFormTool");
    case DIAMOND_DRAG:
        return QStringLiteral("ToolDbDiamondDrag");
    default:
        return QString();
    }
}

bool IsWideAngleKind(int kind)
{
    return kind == VBIT || kind == THROUGH_DRILL || kind == DIAMOND_DRAG;
}

bool IsEngravingKind(int kind)
{
    return kind == ENGRAVING || kind == RADIUSED_ENGRAVING || kind == RADIUSED_FLAT_ENGRAVING;
}

double ParseNumber(const QString& text)
{
    double v = 0.0;
    return utScanDouble(QStringView(text).trimmed(), v) ? v : 0.0;
}

int ParseInt(const QString& text)
{
    long v = 0;
    return utScanLong(QStringView(text).trimmed(), v) ? int(v) : 0;
}

} // namespace

mcToolDbEditor::mcToolDbEditor(const Options& options)
    : m_currentTool(options.currentTool), m_typeChangeable(options.typeChangeable),
      m_passDepthShown(options.passDepthShown)
{
    mcMachineList& machines = mcGetMachineList();
    m_databaseLocked = options.useMachineList ? !machines.CanEditToolDatabase() : options.databaseLocked;
    m_databasePath = options.useMachineList ? machines.GetToolDatabasePath() : options.databasePath;
    m_jobInMM = options.useJobUnits ? mcGetMaterialBlock().IsInMM() : options.jobInMM;
    for (int kind : options.allowedTypes)
        if (kind != -1)
            m_allowedTypes.push_back(kind);
    m_invalidTypeMessage = options.invalidTypeMessage.isEmpty() ? kfxLoadString(260) : options.invalidTypeMessage;
    if (options.toolToEdit)
        m_edited.reset(options.toolToEdit->Clone(options.toolToEdit->IsInMM()));
    else
        LoadToolDatabase(m_databasePath);
    const bool mm = m_jobInMM;
    m_data.m_inMM = mm;
    m_data.m_diameter = mm ? 12 : 0.5;
    m_data.m_stepdown = mm ? 6 : 0.25;
    m_data.m_stepover = mm ? 4 : 0.2;
    m_data.m_clearStepover = mm ? 4 : 0.2;
    m_data.m_feedRate = mm ? 50 : 2;
    m_data.m_plungeRate = mm ? 25 : 1;
    m_data.m_rateUnits = mm ? MM_SEC : INCHES_SEC;
    m_data.m_spindleSpeed = 12000;
    m_data.m_toolNumber = 1;
    m_rateUnitsShown = m_data.m_rateUnits;
    m_unitsIndex = mm ? 0 : 1;
}

mcToolDbEditor::~mcToolDbEditor() = default;

// --- opening ----------------------------------------------------------------------------------------------------

void mcToolDbEditor::OnInitDialog()
{
    m_typeEntries.clear();
    for (int kind : m_allowedTypes)
        if (const unsigned id = KindTextId(kind))
            m_typeEntries.emplace_back(kind, kfxLoadString(id));
    m_caption = QStringLiteral("Base de Dados de Ferramentas");
    if (IsEditMode()) {
        m_caption = kfxLoadString(259);
        m_typeBoxEnabled = false;
    }
    m_listCommandsShown = !IsEditMode() && !m_databaseLocked;
    // The controls start with the new tool's values.
    WriteFields();
    HideAllRows();
    SetListButtons();
    if (IsEditMode()) {
        ShowToolObject(m_edited.get());
    } else if (!m_tools.empty()) {
        int index = -1;
        if (m_currentTool) {
            for (size_t i = 0; i < m_tools.size() && index < 0; ++i)
                if (m_tools[i]->GetName() == m_currentTool->GetName() && m_tools[i]->IsEqual(m_currentTool))
                    index = int(i);
            if (index < 0)
                index = 0;
        } else {
            for (size_t i = 0; i < m_tools.size() && index < 0; ++i)
                if (std::find(m_allowedTypes.begin(), m_allowedTypes.end(), m_tools[i]->GetType()) !=
                    m_allowedTypes.end())
                    index = int(i);
        }
        if (index >= 0) {
            m_listSelection = index;
            ShowTool(index);
        } else {
            // Shown without being selected in the list.
            ShowTool(0);
        }
    }
    mcMachineList& machines = mcGetMachineList();
    if (machines.GetMode() == 1 && !machines.GetSelectedMachineName().isEmpty())
        m_caption += QStringLiteral(" - ") + machines.GetSelectedMachineName();
    else if (machines.GetMode() == 2 && !machines.GetSelectedMachineName().isEmpty() &&
             !machines.GetSelectedMaterialName().isEmpty())
        m_caption += QStringLiteral(" - ") + machines.GetSelectedMachineName() + QStringLiteral(" - ") +
                     machines.GetSelectedMaterialName();
    SetListButtons();
    Changed();
}

// --- showing a tool ---------------------------------------------------------------------------------------------

void mcToolDbEditor::ShowTool(int index)
{
    if (index == -1) {
        m_selected = -1;
        HideAllRows();
        m_profileCurve = nullptr;
        m_profileContour.reset();
        Changed();
        return;
    }
    if (index < 0 || index >= int(m_tools.size())) {
        utMessageBox(QStringLiteral("Internal Error"), MB_USERICON);
        m_selected = -1;
        return;
    }
    m_selected = index;
    ShowToolObject(m_tools[size_t(index)].get());
}

void mcToolDbEditor::ShowToolObject(const mcTool* tool)
{
    m_type = tool->GetType();
    m_profileContour.reset();
    m_profileCurve = m_type == FORM_TOOL ? tool->GetProfile() : nullptr;
    const bool own = tool->IsInMM();
    m_angle = 45.0;
    switch (m_type) {
    case VBIT:
    case DIAMOND_DRAG:
        m_angle = tool->GetAngle();
        break;
    case THROUGH_DRILL:
        m_angle = static_cast<const mcDrillTool*>(tool)->GetPointAngle();
        break;
    case ENGRAVING:
    case RADIUSED_ENGRAVING:
    case RADIUSED_END_MILL:
        m_angle = tool->GetAngle() / 2.0;
        break;
    default:
        break;
    }
    if (m_type == ENGRAVING)
        m_tip = 2.0 * tool->GetFlatRadius(own);
    else if (m_type == RADIUSED_ENGRAVING)
        m_tip = static_cast<const mcRadiusedEngravingTool*>(tool)->GetTipRadius(own);
    else if (m_type == RADIUSED_END_MILL)
        m_tip = static_cast<const mcRadiusedEndMillTool*>(tool)->GetCornerRadius(own);
    if (m_type == DIAMOND_DRAG)
        m_lineWidth = static_cast<const mcDiamondDragTool*>(tool)->GetLineWidth(own);
    m_data.CopyFrom(tool->GetToolData(), own);
    m_name = tool->GetName();
    m_lastAutoName.clear();
    m_rateUnitsShown = m_data.m_rateUnits;
    WriteFields();
    if (!m_name.isEmpty() && m_name == GenerateName())
        m_lastAutoName = m_name;
    SetRowsForKind(m_type);
    m_modified = false;
    SetListButtons();
    const bool locked = m_databaseLocked || tool->IsLocked();
    SetEditsEnabled(!locked);
    m_typeBoxEnabled = !locked && m_typeChangeable && !IsEditMode();
    m_deleteEnabled = !locked && m_listSelection >= 0;
    UpdateApplyState();
    Changed();
}

// --- fields -----------------------------------------------------------------------------------------------------

QString mcToolDbEditor::Format(double value) const
{
    return utFormatDouble(value, 0, m_data.m_inMM ? 3 : 4, 1);
}

double mcToolDbEditor::FieldValue(Field field) const
{
    return ParseNumber(m_fields[field]);
}

void mcToolDbEditor::WriteFields()
{
    m_rows[R_NAME] = true;
    m_fields[F_NAME] = m_name;
    m_fields[F_ANGLE] = utFormatDouble(m_angle, 0, 3, 1);
    m_fields[F_TIP] = Format(m_tip);
    m_fields[F_DIAMETER] = Format(m_data.m_diameter);
    m_fields[F_STEPOVER] = Format(m_data.m_stepover);
    m_fields[F_CLEAR] = Format(m_data.m_clearStepover);
    m_typeSelection = -1;
    for (const auto& [kind, text] : m_typeEntries)
        if (kind == m_type)
            m_typeSelection = kind;
    m_fields[F_PASS_DEPTH] = Format(m_type == DIAMOND_DRAG ? m_lineWidth : m_data.m_stepdown);
    WritePercentages();
    m_fields[F_FEED] = utFormatDouble(m_data.m_feedRate, 0, 2, 2);
    m_fields[F_PLUNGE] = utFormatDouble(m_data.m_plungeRate, 0, 2, 2);
    m_fields[F_SPINDLE] = QString::number(m_data.m_spindleSpeed);
    m_fields[F_NUMBER] = QString::number(m_data.m_toolNumber);
    m_rateUnitsShown = m_data.m_rateUnits;
    m_unitsIndex = m_data.m_inMM ? 0 : 1;
}

void mcToolDbEditor::ReadFields()
{
    m_angle = FieldValue(F_ANGLE);
    m_tip = FieldValue(F_TIP);
    m_lineWidth = FieldValue(F_PASS_DEPTH);
    // A form tool's diameter follows its profile: it cannot be typed.
    if (m_type == FORM_TOOL)
        m_fields[F_DIAMETER] = Format(m_data.m_diameter);
    m_data.m_diameter = FieldValue(F_DIAMETER);
    m_data.m_stepdown = FieldValue(F_PASS_DEPTH);
    m_data.m_stepover = FieldValue(F_STEPOVER);
    m_data.m_clearStepover = FieldValue(F_CLEAR);
    m_data.m_feedRate = FieldValue(F_FEED);
    m_data.m_plungeRate = FieldValue(F_PLUNGE);
    m_data.m_spindleSpeed = ParseInt(m_fields[F_SPINDLE]);
    m_data.m_toolNumber = ParseInt(m_fields[F_NUMBER]);
    m_data.m_rateUnits = mcFeedRateUnits(m_rateUnitsShown);
    m_data.m_inMM = m_unitsIndex == 0;
    m_name = m_fields[F_NAME];
    // A database tool of a kind the type box does not offer keeps its kind, so that it can be applied (and then
    // refused by OK's type check) rather than lose it.
    const bool offered = std::any_of(m_typeEntries.begin(), m_typeEntries.end(),
                                     [this](const auto& entry) { return entry.first == m_type; });
    if (m_typeSelection != -1 || offered || m_type == -1)
        m_type = m_typeSelection;
}

double mcToolDbEditor::ReferenceWidth() const
{
    const double tip = FieldValue(F_TIP);
    if (IsEngravingKind(m_type) && tip > 0.0)
        return m_type == RADIUSED_ENGRAVING ? 2.0 * tip : tip;
    return FieldValue(F_DIAMETER);
}

QString mcToolDbEditor::PercentText(double value) const
{
    const double reference = ReferenceWidth();
    if (reference <= 0.0 || value <= 0.0)
        return QString();
    return utFormatDouble(value / reference * 100.0, 0, 1, 1);
}

void mcToolDbEditor::WritePercentages()
{
    m_writingPercentage = true;
    m_fields[F_STEPOVER_PERCENT] = PercentText(FieldValue(F_STEPOVER));
    m_fields[F_CLEAR_PERCENT] = PercentText(FieldValue(F_CLEAR));
    m_writingPercentage = false;
}

// --- rows -------------------------------------------------------------------------------------------------------

void mcToolDbEditor::HideAllRows()
{
    std::fill(std::begin(m_rows), std::end(m_rows), false);
}

void mcToolDbEditor::SetRowsForKind(int kind)
{
    HideAllRows();
    m_angleLabel = QStringLiteral("Ângulo (A)");
    m_tipLabel = QStringLiteral("Tamanho da Ponta (F)");
    m_stepoverLabel = kfxLoadString(274);
    m_passDepthLabel = kfxLoadString(404);
    m_picture = 0;
    if (kind == -1) {
        m_rows[R_TYPE] = true;
        Changed();
        return;
    }
    static const int pictures[] = {302, 301, 364, 299, 300, 363, 334, 0, 0, 353, 0};
    if (kind < 0 || kind > 10 || kind == BRAD_POINT_DRILL || kind == RADIUSED_FLAT_ENGRAVING) {
        Changed();
        return;
    }
    for (Row r :
         {R_NAME, R_TYPE, R_DIAMETER, R_ANGLE, R_TIP, R_NUMBER, R_STEPOVER, R_SPINDLE, R_FEED, R_PLUNGE, R_APPLY})
        m_rows[r] = true;
    m_rows[R_PASS_DEPTH] = m_passDepthShown;
    m_picture = pictures[kind];
    switch (kind) {
    case BALL_NOSE:
    case END_MILL:
        m_rows[R_ANGLE] = m_rows[R_TIP] = false;
        break;
    case RADIUSED_END_MILL:
        m_rows[R_ANGLE] = false;
        m_tipLabel = kfxLoadString(408);
        break;
    case VBIT:
        m_rows[R_TIP] = false;
        m_angleLabel = kfxLoadString(251);
        m_rows[R_CLEAR] = true;
        m_stepoverLabel = kfxLoadString(275);
        break;
    case ENGRAVING:
        m_angleLabel = kfxLoadString(250);
        m_tipLabel = kfxLoadString(409);
        m_rows[R_CLEAR] = true;
        break;
    case RADIUSED_ENGRAVING:
        m_angleLabel = kfxLoadString(250);
        m_tipLabel = kfxLoadString(408);
        m_rows[R_CLEAR] = true;
        break;
    case THROUGH_DRILL:
        m_rows[R_STEPOVER] = m_rows[R_FEED] = m_rows[R_TIP] = false;
        m_angleLabel = kfxLoadString(251);
        break;
    case FORM_TOOL:
        m_rows[R_ANGLE] = m_rows[R_TIP] = false;
        m_rows[R_PROFILE] = true;
        break;
    case DIAMOND_DRAG:
        m_rows[R_TIP] = false;
        m_angleLabel = kfxLoadString(251);
        m_passDepthLabel = kfxLoadString(405);
        break;
    default:
        break;
    }
    if (IsEditMode())
        m_rows[R_APPLY] = false;
    Changed();
}

QString mcToolDbEditor::GetUnitLabel() const
{
    return kfxLoadString(m_unitsIndex == 0 ? 125 : 126);
}

void mcToolDbEditor::SetListButtons()
{
    if (IsEditMode()) {
        m_copyEnabled = m_deleteEnabled = false;
        m_okEnabled = true;
        return;
    }
    const bool selected = m_listSelection >= 0 && m_listSelection < int(m_tools.size());
    m_copyEnabled = selected;
    m_deleteEnabled = selected && !IsLockedTool();
    m_okEnabled = selected;
}

bool mcToolDbEditor::IsLockedTool() const
{
    if (m_databaseLocked)
        return true;
    if (m_listSelection >= 0 && m_listSelection < int(m_tools.size()))
        return m_tools[size_t(m_listSelection)]->IsLocked();
    return false;
}

void mcToolDbEditor::UpdateApplyState()
{
    m_applyEnabled = m_typeSelection != -1 && m_modified && m_editsEnabled;
}

void mcToolDbEditor::SetEditsEnabled(bool enabled)
{
    m_editsEnabled = enabled;
}

void mcToolDbEditor::SetModified()
{
    m_modified = true;
    UpdateApplyState();
    Changed();
}

// --- automatic names --------------------------------------------------------------------------------------------

bool mcToolDbEditor::IsAutomaticName() const
{
    const QString name = m_fields[F_NAME].trimmed();
    return name.isEmpty() || name == m_lastAutoName;
}

QString mcToolDbEditor::GenerateName()
{
    mcToolData data;
    data.CopyFrom(m_data, m_data.m_inMM);
    data.SetName(nullptr);
    std::unique_ptr<mcTool> tool = BuildTool(data, QString());
    return tool ? tool->GetName() : QString();
}

void mcToolDbEditor::UpdateAutomaticName()
{
    if (!IsAutomaticName())
        return;
    ReadFields();
    const QString name = GenerateName();
    if (name.isEmpty())
        return;
    m_fields[F_NAME] = name;
    m_name = name;
    m_lastAutoName = name;
    Changed();
}

std::unique_ptr<mcTool> mcToolDbEditor::BuildTool(const mcToolData& source, const QString& name)
{
    mcToolData data;
    data.CopyFrom(source, source.m_inMM);
    if (!name.isEmpty())
        data.SetName(name.toUtf8().constData());
    switch (m_type) {
    case BALL_NOSE:
        return std::make_unique<mcBallNoseTool>(data);
    case END_MILL:
        return std::make_unique<mcEndMillTool>(data, 0.0, false);
    case RADIUSED_END_MILL:
        return std::make_unique<mcRadiusedEndMillTool>(m_tip, data);
    case VBIT:
        return std::make_unique<mcVBitTool>(m_angle, data);
    case ENGRAVING:
        return std::make_unique<mcEngravingTool>(2.0 * m_angle, m_tip, data);
    case RADIUSED_ENGRAVING:
        return std::make_unique<mcRadiusedEngravingTool>(2.0 * m_angle, m_tip, data);
    case THROUGH_DRILL:
        return std::make_unique<mcDrillTool>(data, m_angle);
    case DIAMOND_DRAG:
        return std::make_unique<mcDiamondDragTool>(m_lineWidth, m_angle, data);
    case FORM_TOOL: {
        const mcTool* selected =
            m_selected >= 0 && m_selected < int(m_tools.size()) ? m_tools[size_t(m_selected)].get() : nullptr;
        if (selected && selected->GetType() == FORM_TOOL && selected->GetProfile())
            return std::make_unique<mcFormTool>(selected->GetProfile(), data);
        if (m_edited && m_edited->GetType() == FORM_TOOL && m_edited->GetProfile())
            return std::make_unique<mcFormTool>(m_edited->GetProfile(), data);
        if (m_selected < 0 && m_profileContour)
            return std::make_unique<mcFormTool>(m_profileContour.get(), data);
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// --- last geometry per kind ---------------------------------------------------------------------------------------

void mcToolDbEditor::LoadLastGeometry()
{
    const QString section = KindSection(m_type);
    if (section.isEmpty())
        return;
    m_data.ReadFromRegistry(section);
    const double d = m_data.m_diameter;
    switch (m_type) {
    case RADIUSED_END_MILL:
        m_tip = utGetProfileDouble(kDialogSection, QStringLiteral("RadiusedEndMillToolTipRad"), d * 0.05);
        break;
    case VBIT:
        m_angle = utGetProfileDouble(kDialogSection, QStringLiteral("VBitToolAngle"), 90.0);
        break;
    case ENGRAVING:
        m_angle = utGetProfileDouble(kDialogSection, QStringLiteral("EngravingToolAngle"), 15.0);
        m_tip = utGetProfileDouble(kDialogSection, QStringLiteral("EngravingToolFlatDia"), d * 0.05);
        break;
    case RADIUSED_ENGRAVING:
        m_angle = utGetProfileDouble(kDialogSection, QStringLiteral("EngravingToolAngle"), 15.0);
        m_tip = utGetProfileDouble(kDialogSection, QStringLiteral("EngravingToolTipRad"), d * 0.05);
        break;
    case THROUGH_DRILL:
        m_angle = utGetProfileDouble(kDialogSection, QStringLiteral("DrillBitToolAngle"), 119.0);
        break;
    case DIAMOND_DRAG:
        m_angle = utGetProfileDouble(kDialogSection, QStringLiteral("DiamondDragToolAngle"), 120.0);
        m_lineWidth =
            utGetProfileDouble(kDialogSection, QStringLiteral("DiamondDragLineWidth"), m_data.m_inMM ? 0.1 : 0.004);
        break;
    case FORM_TOOL:
        if (m_profileContour) {
            const double width = m_profileContour->BoundingBox2D().XLength();
            m_data.m_inMM = m_jobInMM;
            m_data.m_diameter = 2.0 * width;
            m_data.m_stepdown = width / 4.0;
        }
        break;
    default:
        break;
    }
}

void mcToolDbEditor::StoreLastGeometry()
{
    const utProfileBatch batch; // one write of the settings file for all the keys
    const QString section = KindSection(m_type);
    if (section.isEmpty())
        return;
    m_data.WriteToRegistry(section);
    switch (m_type) {
    case RADIUSED_END_MILL:
        utWriteProfileDouble(kDialogSection, QStringLiteral("RadiusedEndMillToolTipRad"), m_tip);
        break;
    case VBIT:
        utWriteProfileDouble(kDialogSection, QStringLiteral("VBitToolAngle"), m_angle);
        break;
    case ENGRAVING:
        utWriteProfileDouble(kDialogSection, QStringLiteral("EngravingToolAngle"), m_angle);
        utWriteProfileDouble(kDialogSection, QStringLiteral("EngravingToolFlatDia"), m_tip);
        break;
    case RADIUSED_ENGRAVING:
        utWriteProfileDouble(kDialogSection, QStringLiteral("EngravingToolAngle"), m_angle);
        utWriteProfileDouble(kDialogSection, QStringLiteral("EngravingToolTipRad"), m_tip);
        break;
    case THROUGH_DRILL:
        utWriteProfileDouble(kDialogSection, QStringLiteral("DrillBitToolAngle"), m_angle);
        break;
    case DIAMOND_DRAG:
        utWriteProfileDouble(kDialogSection, QStringLiteral("DiamondDragToolAngle"), m_angle);
        utWriteProfileDouble(kDialogSection, QStringLiteral("DiamondDragLineWidth"), m_lineWidth);
        break;
    default:
        break;
    }
}

std::unique_ptr<vdContour> mcToolDbEditor::ProfileFromDrawing() const
{
    const vdContour* contour = selectedContour ? selectedContour() : nullptr;
    if (!contour || contour->IsEmpty() || contour->IsClosed())
        return nullptr;
    const geBox2 box = contour->BoundingBox2D();
    const double least = m_jobInMM ? 0.5 : 0.02;
    if (box.IsInvalid() || box.XLength() < least || box.YLength() < least)
        return nullptr;
    const double tol = m_jobInMM ? 0.05 : 0.001968503937;
    auto near = [tol](const gePoint2& p, double x, double y) {
        return std::fabs(p.x - x) <= tol && std::fabs(p.y - y) <= tol;
    };
    const gePoint2 s = contour->StartPoint2D(), e = contour->EndPoint2D();
    const bool fromBottomLeft = near(s, box.MinX(), box.MinY()) && near(e, box.MaxX(), box.MaxY());
    const bool fromTopRight = near(s, box.MaxX(), box.MaxY()) && near(e, box.MinX(), box.MinY());
    if (!fromBottomLeft && !fromTopRight)
        return nullptr;
    std::unique_ptr<vdContour> copy(contour->Clone());
    if (!copy)
        return nullptr;
    if (fromTopRight)
        copy->Reverse();
    const gePoint2 origin = copy->StartPoint2D();
    for (POSITION pos = copy->GetHeadPosition(); pos;) {
        vdSpan* span = vdContour::GetNext(pos);
        gePoint2 a = span->StartPoint2D(), b = span->EndPoint2D();
        a = gePoint2(a.x - origin.x, std::max(0.0, a.y - origin.y));
        b = gePoint2(b.x - origin.x, std::max(0.0, b.y - origin.y));
        span->SetStartPoint2D(a);
        span->SetEndPoint2D(b);
    }
    copy->InvalidateBoundingBox();
    return copy;
}

// --- the list -----------------------------------------------------------------------------------------------------

QStringList mcToolDbEditor::GetListNames() const
{
    QStringList names;
    if (IsEditMode())
        return names;
    for (const auto& tool : m_tools)
        names.append(tool->GetName());
    return names;
}

std::vector<int> mcToolDbEditor::GetListIcons() const
{
    std::vector<int> icons;
    if (IsEditMode())
        return icons;
    for (const auto& tool : m_tools)
        icons.push_back(ListIconId(int(tool->GetType())));
    return icons;
}

int mcToolDbEditor::ListIconId(int kind)
{
    constexpr int kFirstListIcon = 280; // ball nose; the kinds up to the form tool follow in order
    constexpr int kDiamondDragIcon = 352;
    if (kind >= BALL_NOSE && kind <= FORM_TOOL)
        return kFirstListIcon + kind;
    return kind == DIAMOND_DRAG ? kDiamondDragIcon : 0;
}

bool mcToolDbEditor::OnListClick(int index)
{
    if (IsEditMode() || index < 0 || index >= int(m_tools.size()) || index == m_listSelection)
        return false;
    if (m_listSelection >= 0 && m_modified) {
        // The list's item is the tool in the editor: ask whether to keep the changes; otherwise (a new tool in
        // the editor) the selection may not move.
        if (m_listSelection != m_selected)
            return false;
        const int answer = utMessageBoxId(256, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDNO) {
            m_modified = false;
        } else if (!Apply(false)) {
            return false;
        }
    }
    m_listSelection = index;
    ShowTool(index);
    return true;
}

bool mcToolDbEditor::OnListDoubleClick()
{
    if (m_listSelection < 0)
        return false;
    return OnOK();
}

void mcToolDbEditor::OnNewTool()
{
    m_selected = -1;
    m_type = -1;
    m_name.clear();
    m_fields[F_NAME].clear();
    m_passDepthShown = true;
    SetRowsForKind(-1);
    m_typeSelection = -1;
    SetEditsEnabled(true);
    m_typeBoxEnabled = true;
    m_profileCurve = nullptr;
    m_profileContour.reset();
    OnUnitsChange(m_jobInMM ? 0 : 1);
    m_modified = false;
    UpdateApplyState();
    Changed();
}

void mcToolDbEditor::OnCopyTool()
{
    if (IsEditMode() || m_listSelection < 0 || m_listSelection >= int(m_tools.size()))
        return;
    if (isShiftAndControlDown && isShiftAndControlDown()) {
        // The hidden way to remove a tool, a locked one too.
        const bool locked = m_deleteEnabled;
        m_deleteEnabled = true;
        OnDeleteTool();
        if (m_listSelection < 0)
            m_deleteEnabled = locked;
        return;
    }
    const mcTool& source = *m_tools[size_t(m_listSelection)];
    std::unique_ptr<mcTool> copy(source.Clone(source.IsInMM()));
    if (!copy)
        return;
    copy->CreateUUID();
    copy->SetLocked(false);
    QStringList names;
    for (const auto& tool : m_tools)
        names.append(tool->GetName());
    copy->SetName(MakeCopyName(source.GetName(), names));
    const int at = m_listSelection + 1;
    m_tools.insert(m_tools.begin() + at, std::move(copy));
    m_listSelection = at;
    ShowTool(at);
}

void mcToolDbEditor::OnDeleteTool()
{
    if (IsEditMode() || m_listSelection < 0 || m_listSelection >= int(m_tools.size()) || !m_deleteEnabled)
        return;
    m_tools.erase(m_tools.begin() + m_listSelection);
    if (m_tools.empty()) {
        m_listSelection = -1;
        ShowTool(-1);
    } else {
        m_listSelection = std::min(m_listSelection, int(m_tools.size()) - 1);
        ShowTool(m_listSelection);
    }
    SetListButtons();
    Changed();
}

void mcToolDbEditor::OnMoveTool(bool up)
{
    if (IsEditMode() || m_listSelection < 0 || m_listSelection >= int(m_tools.size()))
        return;
    const int other = up ? m_listSelection - 1 : m_listSelection + 1;
    if (other < 0 || other >= int(m_tools.size()))
        return;
    std::swap(m_tools[size_t(other)], m_tools[size_t(m_listSelection)]);
    if (m_selected == m_listSelection)
        m_selected = other;
    else if (m_selected == other)
        m_selected = m_listSelection;
    m_listSelection = other;
    Changed();
}

QString mcToolDbEditor::MakeCopyName(const QString& name, const QStringList& existing)
{
    const QString trimmed = name.trimmed();
    QString base = trimmed;
    int counter = 1;
    if (trimmed.endsWith(QLatin1Char(')'))) {
        const qsizetype open = trimmed.lastIndexOf(QLatin1Char('('));
        const QString digits = open > 0 ? trimmed.mid(open + 1, trimmed.size() - open - 2) : QString();
        const bool allDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                                                [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (allDigits) {
            base = trimmed.left(open).trimmed();
            counter = digits.toInt() + 1;
        }
    }
    QString candidate;
    for (int tries = 0; tries < 100; ++tries, ++counter) {
        candidate = base + QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')');
        const bool taken = std::any_of(existing.begin(), existing.end(), [&](const QString& n) {
            return n.compare(candidate, Qt::CaseInsensitive) == 0;
        });
        if (!taken)
            break;
    }
    return candidate;
}

// --- apply, OK, cancel ---------------------------------------------------------------------------------------------

bool mcToolDbEditor::Apply(bool withTypeCheck)
{
    ReadFields();
    m_data.m_clearStepover = std::max(m_data.m_clearStepover, m_data.m_stepover);
    QString messages;
    m_data.Validate(false, true, false, &messages);
    if ((m_type == VBIT || m_type == DIAMOND_DRAG) && !(m_angle > 0.0 && m_angle < 180.0))
        messages += kfxLoadString(232);
    if (m_type == ENGRAVING && !(m_angle > 0.0 && m_angle < 90.0))
        messages += kfxLoadString(232);
    if (m_type == ENGRAVING && !(m_data.m_diameter > m_tip))
        messages += kfxLoadString(252) + QLatin1Char('\n');
    if ((m_type == RADIUSED_END_MILL || m_type == RADIUSED_ENGRAVING) && !(m_data.m_diameter / 2.0 > m_tip))
        messages += kfxLoadString(413) + QLatin1Char('\n');
    if (withTypeCheck && !m_allowedTypes.empty() &&
        std::find(m_allowedTypes.begin(), m_allowedTypes.end(), m_type) == m_allowedTypes.end())
        messages += m_invalidTypeMessage;
    auto refuse = [&](const QString& text) {
        utMessageBox(kfxLoadString(230) + QLatin1Char('\n') + text, MB_USERICON);
        return false;
    };
    if (!messages.isEmpty())
        return refuse(messages);
    m_data.m_clearStepover = std::max(m_data.m_clearStepover, m_data.m_stepover);
    QString name = m_name.trimmed();
    if (name.isEmpty())
        name = GenerateName();
    bool duplicate = false;
    if (!IsEditMode())
        for (size_t i = 0; i < m_tools.size(); ++i)
            if (int(i) != m_selected && m_tools[i]->GetName().compare(name, Qt::CaseInsensitive) == 0)
                duplicate = true;
    if (name.isEmpty() || duplicate)
        messages += kfxLoadString(248) + QLatin1Char('\n');
    if (m_type == -1)
        messages += kfxLoadString(249) + QLatin1Char('\n');
    if (!messages.isEmpty())
        return refuse(messages);
    std::unique_ptr<mcTool> tool = BuildTool(m_data, name);
    if (!tool)
        return false;
    if (!IsEditMode() || m_passDepthShown) {
        const bool own = tool->IsInMM();
        const double maxDepth = tool->GetMaxCuttingDepth(own);
        if (maxDepth > 0.0 && m_data.m_stepdown > maxDepth + 0.001) {
            const QString units = kfxLoadString(own ? 125 : 126);
            return refuse(mcToolKind::FillFormat(
                269, {utFormatDouble(m_data.m_stepdown, 5, 3, 1), units, utFormatDouble(maxDepth, 5, 3, 1), units}));
        }
    }
    if (isShiftAndControlDown && isShiftAndControlDown())
        tool->SetLocked(true);
    StoreLastGeometry();
    if (IsEditMode()) {
        m_edited = std::move(tool);
        ShowToolObject(m_edited.get());
    } else {
        if (m_selected < 0) {
            m_tools.push_back(std::move(tool));
            m_selected = int(m_tools.size()) - 1;
        } else {
            m_tools[size_t(m_selected)] = std::move(tool);
        }
        m_listSelection = m_selected;
        ShowTool(m_selected);
    }
    m_modified = false;
    UpdateApplyState();
    Changed();
    return true;
}

bool mcToolDbEditor::OnOK()
{
    if (!Apply(true))
        return false;
    if (!IsEditMode() && !m_databaseLocked)
        SaveToolDatabase(m_databasePath);
    return true;
}

void mcToolDbEditor::OnCancel() {}

// --- editing handlers -----------------------------------------------------------------------------------------------

void mcToolDbEditor::SetFieldText(Field field, const QString& text)
{
    m_fields[field] = text;
    switch (field) {
    case F_STEPOVER:
        OnStepoverEdited(false);
        break;
    case F_CLEAR:
        OnStepoverEdited(true);
        break;
    case F_STEPOVER_PERCENT:
        OnPercentEdited(false);
        break;
    case F_CLEAR_PERCENT:
        OnPercentEdited(true);
        break;
    case F_DIAMETER:
        OnDiameterOrTipEdited(false);
        break;
    case F_TIP:
        OnDiameterOrTipEdited(true);
        break;
    case F_ANGLE:
        UpdateAutomaticName();
        SetModified();
        break;
    case F_PASS_DEPTH:
        SetModified();
        UpdateAutomaticName();
        break;
    default:
        SetModified();
        break;
    }
}

void mcToolDbEditor::OnStepoverEdited(bool clear)
{
    const double value = FieldValue(clear ? F_CLEAR : F_STEPOVER);
    double& stored = clear ? m_data.m_clearStepover : m_data.m_stepover;
    if (value <= 0.0 || std::fabs(value - stored) < 0.001 || FieldValue(F_DIAMETER) <= 0.0)
        return;
    stored = value;
    m_writingPercentage = true;
    m_fields[clear ? F_CLEAR_PERCENT : F_STEPOVER_PERCENT] = PercentText(value);
    m_writingPercentage = false;
    SetModified();
}

void mcToolDbEditor::OnPercentEdited(bool clear)
{
    if (m_writingPercentage)
        return;
    const double percent = FieldValue(clear ? F_CLEAR_PERCENT : F_STEPOVER_PERCENT);
    if (percent <= 0.0 || FieldValue(F_DIAMETER) <= 0.0)
        return;
    const Field field = clear ? F_CLEAR : F_STEPOVER;
    m_fields[field] = Format(ReferenceWidth() * percent / 100.0);
    // Writing the field runs its own change handler, which shows the percentage of the rounded text.
    OnStepoverEdited(clear);
    (clear ? m_data.m_clearStepover : m_data.m_stepover) = FieldValue(field);
    SetModified();
}

void mcToolDbEditor::OnPercentStep(bool clear, bool up)
{
    if (FieldValue(F_DIAMETER) <= 0.0)
        return;
    const int percent = StepPercent(FieldValue(clear ? F_CLEAR_PERCENT : F_STEPOVER_PERCENT), up, clear);
    const Field field = clear ? F_CLEAR : F_STEPOVER;
    m_fields[field] = Format(ReferenceWidth() * percent / 100.0);
    OnStepoverEdited(clear);
}

int mcToolDbEditor::StepPercent(double percent, bool up, bool clear)
{
    const double step = percent > 10.0 ? 2.0 : 1.0;
    int result = int(up ? percent + step : percent - step);
    if (result < 0)
        result = 1;
    if (!clear && result > 99)
        result = 99;
    return result;
}

void mcToolDbEditor::RecomputeStepovers()
{
    const double reference = ReferenceWidth();
    const double stepoverPercent = FieldValue(F_STEPOVER_PERCENT);
    if (reference <= 0.0 || stepoverPercent <= 0.0)
        return;
    m_fields[F_STEPOVER] = Format(reference * stepoverPercent / 100.0);
    OnStepoverEdited(false);
    const double clearPercent = FieldValue(F_CLEAR_PERCENT);
    if (clearPercent > 0.0) {
        m_fields[F_CLEAR] = Format(reference * clearPercent / 100.0);
        OnStepoverEdited(true);
    }
}

void mcToolDbEditor::OnDiameterOrTipEdited(bool tip)
{
    if (tip && m_type == RADIUSED_END_MILL) {
        UpdateAutomaticName();
        SetModified();
        return;
    }
    UpdateAutomaticName();
    const bool tipBased = IsEngravingKind(m_type) && FieldValue(F_TIP) > 0.0;
    if (tip || !tipBased)
        RecomputeStepovers();
    SetModified();
}

void mcToolDbEditor::OnTypeChange(int kind)
{
    m_typeSelection = -1;
    for (const auto& [k, text] : m_typeEntries)
        if (k == kind)
            m_typeSelection = k;
    SetRowsForKind(m_typeSelection);
    m_profileCurve = nullptr;
    m_type = m_typeSelection;
    if (m_selected == -1) {
        if (m_type == FORM_TOOL) {
            m_profileContour = ProfileFromDrawing();
            if (!m_profileContour) {
                utMessageBoxId(331, MB_USERICON);
                OnNewTool();
                return;
            }
        } else {
            m_profileContour.reset();
        }
        LoadLastGeometry();
        WriteFields();
        m_typeSelection = m_type;
    }
    UpdateAutomaticName();
    ReadFields();
    if (IsEngravingKind(m_type) && m_angle > 89.99) {
        m_angle /= 2.0;
        if (m_angle > 89.99)
            m_angle = 45.0;
        m_fields[F_ANGLE] = utFormatDouble(m_angle, 0, 3, 1);
    }
    SetModified();
}

void mcToolDbEditor::OnUnitsChange(int index)
{
    m_unitsIndex = index == 0 ? 0 : 1;
    SetModified();
    UpdateAutomaticName();
}

void mcToolDbEditor::OnRateUnitsChange(int code)
{
    if (utGetProfileBool(QStringLiteral("AppDefaults"), QStringLiteral("RecalcFeedratesWhenChangeUnits"), false)) {
        m_fields[F_FEED] = utFormatDouble(ConvertRate(FieldValue(F_FEED), m_rateUnitsShown, code), 0, 2, 2);
        m_fields[F_PLUNGE] = utFormatDouble(ConvertRate(FieldValue(F_PLUNGE), m_rateUnitsShown, code), 0, 2, 2);
    }
    m_rateUnitsShown = code;
    SetModified();
}

double mcToolDbEditor::ConvertRate(double value, int from, int to)
{
    if (from == to || from < 0 || from > 5 || to < 0 || to > 5)
        return value;
    static const double toMMSec[] = {1.0, 1.0 / 60.0, 1000.0 / 60.0, 25.4, 25.4 / 60.0, 25.4 * 12.0 / 60.0};
    double v = value * toMMSec[from];
    switch (to) {
    case 1:
        return v * 60.0;
    case 2:
        return v / 1000.0 * 60.0;
    case 3:
        return v * 0.03937007874;
    case 4:
        return v * 0.03937007874 * 60.0;
    case 5:
        return v * 0.03937007874 / 12.0 * 60.0;
    default:
        return v;
    }
}

double mcToolDbEditor::StepAngle(double angle, int kind, bool up)
{
    const bool wide = IsWideAngleKind(kind);
    const double maximum = wide ? 179.0 : 89.0;
    const double smallest = wide ? 1.0 : 0.5;
    double step;
    if (up)
        step = angle >= 90.0 ? 10.0 : angle >= 45.0 ? 5.0 : angle >= 15.0 ? 1.0 : smallest;
    else
        step = angle > 90.0 ? 10.0 : angle > 45.0 ? 5.0 : angle > 15.0 ? 1.0 : smallest;
    double a = up ? angle + step : angle - step;
    if (a > 90.0)
        a = std::floor(a / 10.0) * 10.0;
    else if (int(a) > 45)
        a = std::floor(a / 5.0) * 5.0;
    return std::clamp(a, 1.0, maximum);
}

void mcToolDbEditor::OnAngleStep(bool up)
{
    m_fields[F_ANGLE] = utFormatDouble(StepAngle(FieldValue(F_ANGLE), m_type, up), 0, 3, 1);
    m_angle = FieldValue(F_ANGLE);
    UpdateAutomaticName();
    SetModified();
}

void mcToolDbEditor::OnToolNumberStep(bool up)
{
    const int number = ParseInt(m_fields[F_NUMBER]) + (up ? 1 : -1);
    if (number < 0)
        return;
    m_fields[F_NUMBER] = QString::number(number);
    m_data.m_toolNumber = number;
    SetModified();
}

// --- results and files ----------------------------------------------------------------------------------------------

mcTool* mcToolDbEditor::GetSelectedTool() const
{
    if (m_selected >= 0 && m_selected < int(m_tools.size()))
        return m_tools[size_t(m_selected)]->Clone(m_tools[size_t(m_selected)]->IsInMM());
    if (m_selected < 0 && m_edited)
        return m_edited->Clone(m_edited->IsInMM());
    return nullptr;
}

mcTool* mcToolDbEditor::FindToolByName(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& tool : m_tools)
        if (tool->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return tool->Clone(tool->IsInMM());
    return nullptr;
}

bool mcToolDbEditor::LoadToolDatabase(const QString& path)
{
    return mcToolDatabaseFile::LoadAndReport(path, m_tools) == mcToolDatabaseFile::LOAD_OK;
}

bool mcToolDbEditor::SaveToolDatabase(const QString& path)
{
    std::vector<const mcTool*> tools;
    for (const auto& tool : m_tools)
        tools.push_back(tool.get());
    return mcToolDatabaseFile::SaveAndReport(path, tools);
}
