#pragma once
// What an output (machine-file post-processor, simulation, projection, extents outline) is told about a toolpath
// before its moves: names, the job's units, copies of the material setup, the tool's cutting data and the material
// block. Built empty, filled, copied, freed with its owner.

#include "machining/mcMaterialBlock.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpathPosData.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class mcTool;

class mcToolpathOutputHeader
{
public:
    // Size set, no texts, millimetres (1), default setup and cutting data, zero box, unset block.
    mcToolpathOutputHeader();
    mcToolpathOutputHeader(const mcToolpathOutputHeader& other);
    mcToolpathOutputHeader& operator=(const mcToolpathOutputHeader& other);
    ~mcToolpathOutputHeader();

    // Duplicates the texts and copies the rest.
    void CopyFrom(const mcToolpathOutputHeader& other);

    // What mcToolpath's FillFromToolpath does with the toolpath's parts: narrow copies of the name and the notes
    // ("ToolpathNotes"), the job's units (InMM), a copy of the setup; false when there is no tool; else the tool's
    // cutting data in the tool's own units, a copy of the job's material block and its box; true.
    bool Fill(const QString& toolpathName, const QString& toolpathNotes, const mcToolpathPosData& setup,
              const mcTool* tool);

    // The output file name (set by the toolpath saver); null clears it.
    void SetOutputFileName(const char* name);
    const char* GetOutputFileName() const { return m_outputFileName ? m_outputFileName->c_str() : nullptr; }
    const char* GetToolpathName() const { return m_toolpathName.c_str(); }
    const char* GetToolpathNotes() const { return m_toolpathNotes.c_str(); }
    void SetToolpathName(const char* name) { m_toolpathName = name ? name : ""; }
    void SetToolpathNotes(const char* notes) { m_toolpathNotes = notes ? notes : ""; }

    bool IsInMM() const { return m_units != 0; }

    int32_t m_size;                               // the header's own size, set at construction
    std::optional<std::string> m_outputFileName;  // narrow (UTF-8), may be missing
    std::string m_toolpathName;                   // narrow (UTF-8)
    std::string m_toolpathNotes;                  // narrow (UTF-8)
    int32_t m_units = 1;                          // 1 millimetres, 0 inches
    mcToolpathPosData m_posData;                  // copy of the toolpath's material setup
    mcToolData m_toolData;                        // the tool's cutting data, in the tool's own units
    double m_materialBox[6] = {0, 0, 0, 0, 0, 0}; // min x, y, z, max x, y, z of the material block
    double m_reserved[2] = {0, 0};                // 0; copied with the header
    mcMaterialBlock m_materialBlock;              // copy of the job's block
};
