#pragma once
// A multileader as both front ends read it (its content and its leaders, in world coordinates) and the entities
// of the drawing model that draw it.

#include "platform/dwg/odaDrawing.h"

#include <string>
#include <vector>

struct odaMultileader
{
    struct Leader
    {
        std::vector<std::vector<odaPoint2>> lines; // each from its arrow tip on, without the leader's last point
        bool hasLastPoint = false;
        odaPoint2 lastPoint;          // where every line of the leader ends and its landing starts
        odaPoint2 doglegVector{1, 0}; // the landing's direction, towards the content
        double doglegLength = 0.0;
        int attachment = -1; // the leader's own attachment direction (0 horizontal, 1 vertical); -1 when not given
    };
    std::vector<Leader> leaders;
    int leaderType = 1; // 0 invisible, 1 straight lines, 2 spline
    bool dogleg = true; // the landing is drawn (horizontal attachment only)
    int attachment = 0; // the multileader's attachment direction: 0 horizontal, 1 vertical
    double arrowSize = 0.0;
    // The block drawn at each arrow tip: by name (DXF) or by its record's handle (DWG, resolved with the other
    // references); both empty for the default arrowhead, a filled area.
    std::string arrowBlock, arrowHandle;

    bool hasBlock = false; // block content: a reference of the block at its place
    std::string block, blockHandle;
    odaPoint2 blockAt;
    double blockScaleX = 1.0, blockScaleY = 1.0, blockRotation = 0.0; // rotation in radians

    bool hasText = false; // text content, drawn as an MTEXT
    std::string text;     // with its MTEXT codes
    odaPoint2 textAt;
    double textHeight = 0.0, textAngle = 0.0, lineSpacing = 1.0; // angle in radians
    int attachmentPoint = 1;
};

// The entities that draw `m`, on `layer`: the content (a block reference or a text), then for each leader line
// an open chain through its tip, its vertices and the leader's last point (with a horizontal attachment and the
// landing on, on to the landing's end; a spline leader is a curve through the same points without landing) and
// the arrowhead block at its tip, turned along the first segment and scaled by the arrow size. Sets
// `filledArrowhead` when a drawn line has the default arrowhead, a filled area that is not drawn. Nothing for a
// multileader without content or visible line.
std::vector<odaEntity> odaMultileaderEntities(const odaMultileader& m, const std::string& layer,
                                              std::pmr::memory_resource* resource, bool& filledArrowhead);
