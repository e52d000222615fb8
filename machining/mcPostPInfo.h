#pragma once
// One entry of the process-wide post-processor list that the save-toolpath forms offer: what the start-up scan
// learnt of a definition file. Entries are copied field by field.

#include <QString>

struct mcPostPInfo
{
    QString m_description; // POST_NAME
    QString m_extension;   // FILE_EXTENSION
    QString m_baseName;    // the file's name without folder and extension
    QString m_path;        // the file's full path
    bool m_supportsToolChange = false;
    bool m_supportsArcs = false;
    bool m_printsDirect = false;
    bool m_wrapsX = false;
    bool m_wrapsY = false;
    bool m_hasDirectOutput = false;
    QString m_directOutputText; // when it has direct output
    bool m_hasRunExeAfter = false;
    QString m_runExeAfterText; // when it has a program after
};
