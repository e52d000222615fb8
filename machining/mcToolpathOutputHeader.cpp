/*
 * Fills and copies the description an output receives before the moves. Fill builds it from a
 * toolpath's parts and the job's units and block; the output file name comes separately through
 * SetOutputFileName, and Fill leaves it alone. The copy constructor and the assignment both go
 * through CopyFrom, so a new member must be added there or copies lose it.
 */
#include "machining/mcToolpathOutputHeader.h"

#include "machining/mcTool.h"
#include "util/utUnits.h"

mcToolpathOutputHeader::mcToolpathOutputHeader() : m_size(int32_t(sizeof(mcToolpathOutputHeader))) {}

mcToolpathOutputHeader::mcToolpathOutputHeader(const mcToolpathOutputHeader& other)
    : m_size(int32_t(sizeof(mcToolpathOutputHeader)))
{
    CopyFrom(other);
}

mcToolpathOutputHeader& mcToolpathOutputHeader::operator=(const mcToolpathOutputHeader& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

mcToolpathOutputHeader::~mcToolpathOutputHeader() = default;

void mcToolpathOutputHeader::CopyFrom(const mcToolpathOutputHeader& other)
{
    if (this == &other)
        return;
    m_size = other.m_size;
    m_outputFileName = other.m_outputFileName;
    m_toolpathName = other.m_toolpathName;
    m_toolpathNotes = other.m_toolpathNotes;
    m_units = other.m_units;
    m_posData.CopyFrom(other.m_posData);
    m_toolData.CopyFrom(other.m_toolData, other.m_toolData.m_inMM);
    for (int i = 0; i < 6; ++i)
        m_materialBox[i] = other.m_materialBox[i];
    m_reserved[0] = other.m_reserved[0];
    m_reserved[1] = other.m_reserved[1];
    m_materialBlock = other.m_materialBlock;
}

bool mcToolpathOutputHeader::Fill(const QString& toolpathName, const QString& toolpathNotes,
                                  const mcToolpathPosData& setup, const mcTool* tool)
{
    m_toolpathName = toolpathName.toUtf8().toStdString();
    m_toolpathNotes = toolpathNotes.toUtf8().toStdString();
    m_units = InMM() ? 1 : 0;
    m_posData.CopyFrom(setup);
    // Without a tool the name, notes, units and setup are already replaced, while the cutting
    // data, block and box keep their former values.
    if (!tool)
        return false;
    m_toolData.CopyFrom(tool->GetToolData(), tool->IsInMM());
    m_materialBlock = mcGetMaterialBlock();
    // The box is read from the copy just taken, so the two agree.
    const geBox3& box = m_materialBlock.GetBox();
    m_materialBox[0] = box.MinX();
    m_materialBox[1] = box.MinY();
    m_materialBox[2] = box.MinZ();
    m_materialBox[3] = box.MaxX();
    m_materialBox[4] = box.MaxY();
    m_materialBox[5] = box.MaxZ();
    return true;
}

void mcToolpathOutputHeader::SetOutputFileName(const char* name)
{
    // An empty name still counts as given; null makes GetOutputFileName return null.
    if (name)
        m_outputFileName = std::string(name);
    else
        m_outputFileName.reset();
}
