#pragma once
// How the text form made a text block (font, style, justification, box fitting or placing at a point, the
// fitting constraints, the size and the text), kept as "_txtAL_" parameters of the block so that the text
// can be reopened, rebuilt with new text or split into lines with the same settings.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

#include <QString>

class txtBlock;
class vcCadObject;

class txtAutoLayoutData
{
public:
    static constexpr int kVersion = 1;

    txtAutoLayoutData() = default;

    static bool Exists(const vcCadObject* object);
    // Writes every key in order; false for a null object.
    bool SaveToObject(vcCadObject* object, const QString& text) const;
    // Reads the keys with the present fields as defaults, adding missing keys; false without "_txtAL_Version".
    bool LoadFromObject(vcCadObject* object, QString* text);
    // A new block laid out from the settings, or null.
    txtBlock* CreateTextBlock(const QString& text) const;

    bool m_useTrueType = true;
    QString m_fontName;
    bool m_bold = false;
    bool m_italic = false;
    int m_justification = 0;
    bool m_autoLayout = false;
    geBox2 m_box;
    gePoint2 m_anchor;
    int m_marginSpacing = 1;
    int m_verticalConstraint = 0;
    int m_horizontalConstraint = 0;
    double m_width = 0.0;
    double m_height = 0.0;
};
