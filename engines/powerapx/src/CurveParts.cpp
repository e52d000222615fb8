// The tolerance parts of a curve: a trapezoid on each side of every segment and a disc or ring sector on the outer
// side of every corner; and the clip of the neighbours of trapezoids that folded into triangles.

#include "engines/powerapx/src/Curve.h"
#include "engines/powerapx/src/TDisc.h"
#include "engines/powerapx/src/TRing.h"

#include <cassert>

namespace apx {

// Builds the parts of each vertex from the turn class and the position of the band. A band that
// contains the curve gets one part per side with a nonzero tolerance; a band wholly to one side
// gets a single part spanning both distances.
bool Curve::BuildParts()
{
    assert(m_dr < m_dl && "m_dr < m_dl");
    const double L = m_dl;
    const double R = m_dr;
    bool ok = true;
    for (CurveNode* b : EachVertex()) {
        b->ClearParts();
        CurveNode* n = NextVertex(b);
        if (!n || n == b)
            continue; // the last vertex of an open curve gets no parts
        CurveNode* r = PrevVertex(b);
        const Point nB = Unit(LeftNormal(n->point - b->point));
        // The first vertex of an open curve has no incoming segment, so the outgoing normal serves
        // for both.
        const Point nA = r && r != b ? Unit(LeftNormal(b->point - r->point)) : nB;
        const int cls = b->cornerClass;
        if (L >= 0.0 && R <= 0.0) {
            // Discs fill the gap on the outer side of a turn: a left turn opens on the right and
            // uses R, a right turn opens on the left and uses L.
            if (cls == 3 && R < 0.0)
                b->corner = std::make_unique<TDisc>(b, b->point, nA, nB, R);
            else if (cls == 4 && L > 0.0)
                b->corner = std::make_unique<TDisc>(b, b->point, nA, nB, L);
            if (L != 0.0)
                b->leftTrap = std::make_unique<TTrapez>(b, n, L);
            if (R != 0.0)
                b->rightTrap = std::make_unique<TTrapez>(b, n, R);
        } else {
            // With a band from 3 to 1, right turns get a ring and left turns get none, because the
            // trapezoids meet on the inner side there.
            if ((cls == 3 && L < 0.0) || (cls == 4 && L > 0.0))
                b->corner = std::make_unique<TRing>(b, b->point, nA, nB, L, R);
            if (L > 0.0)
                b->leftTrap = std::make_unique<TTrapez>(b, n, L, R, ok);
            else
                b->rightTrap = std::make_unique<TTrapez>(b, n, L, R, ok);
        }
    }
    return ok;
}

// Runs after BuildParts and passes the apex of each folded trapezoid to the parts next to it on
// the same side.
void Curve::FixTriangles()
{
    for (CurveNode* r : EachVertex()) {
        CurveNode* p = PrevVertex(r);
        CurveNode* n = NextVertex(r);
        // A vertex that is its own neighbour counts as having none, so a part is not clipped
        // against itself.
        if (p == r)
            p = nullptr;
        if (n == r)
            n = nullptr;
        if (r->leftTrap && r->leftTrap->Type() == TPart::Triangle) {
            const Point apex = r->leftTrap->Apex();
            // On the left, straight vertices and left turns have no corner part, so the previous
            // trapezoid adjoins directly and is clipped with flag 1. At a right turn the corner
            // part lies between and is clipped instead.
            if ((r->cornerClass == 1 || r->cornerClass == 3) && p) {
                if (p->leftTrap)
                    p->leftTrap->ClipTo(apex, 1);
            } else if (r->cornerClass == 4 && r->corner) {
                r->corner->ClipTo(apex, 0);
            }
            if (n) {
                if ((n->cornerClass == 1 || n->cornerClass == 3) && n->leftTrap)
                    n->leftTrap->ClipTo(apex, 0);
                else if (n->cornerClass == 4 && n->corner)
                    n->corner->ClipTo(apex, 0);
            }
        }
        if (r->rightTrap && r->rightTrap->Type() == TPart::Triangle) {
            const Point apex = r->rightTrap->Apex();
            // The right side mirrors the left, with turn classes 3 and 4 exchanged.
            if ((r->cornerClass == 1 || r->cornerClass == 4) && p) {
                if (p->rightTrap)
                    p->rightTrap->ClipTo(apex, 1);
            } else if (r->cornerClass == 3 && r->corner) {
                r->corner->ClipTo(apex, 0);
            }
            if (n) {
                if ((n->cornerClass == 1 || n->cornerClass == 4) && n->rightTrap)
                    n->rightTrap->ClipTo(apex, 0);
                else if (n->cornerClass == 3 && n->corner)
                    n->corner->ClipTo(apex, 0);
            }
        }
    }
}

} // namespace apx
