// The model matrix of the triangle models.

#include "geometry/geMatrix4.h"
#include "view3d/ui/y3dGraphicsWidget.h"

#include <GL/gl.h>

void y3dGraphicsWidget::PushTransform(const geMatrix4& m)
{
    double columns[16];
    m.GetTransposedElements(columns);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixd(columns);
    // The view's matrix scales world units to the screen: the lighting needs the normals made unit again.
    glEnable(GL_NORMALIZE);
}

void y3dGraphicsWidget::PopTransform()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDisable(GL_NORMALIZE);
}
