#pragma once
// Texts of a drawing as outlines of a TrueType face through the program's text service (FreeType and
// fontconfig): the face "Arial" (or what fontconfig gives for it), kerned as the text tools kern. The face is
// opened at the first text, so that a drawing without texts costs no font look-up.

#include "platform/dwg/odaDrawing.h"

#include <QString>

#include <memory>

class txtTtfFont;

class odaTrueTypeOutliner : public odaTextOutliner
{
public:
    explicit odaTrueTypeOutliner(const QString& faceName = QStringLiteral("Arial"));
    ~odaTrueTypeOutliner() override;

    // False when the face cannot be opened (no text service) or no glyph of the line has an outline.
    bool Outline(const std::string& utf8, double height, double deviation, std::vector<std::vector<odaPoint2>>& loops,
                 double& advance) override;

private:
    QString m_faceName;
    bool m_opened = false;
    std::unique_ptr<txtTtfFont> m_font;
    double m_capitalRatio = 0.0; // font height per capital height; -1 when the face has no "H"
};
