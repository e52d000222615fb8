#pragma once
// The 3D view to assistive tools: the view window with the buttons of its view strip as named push buttons,
// placed where they are drawn and pressed as a click on them would be.

// Installs the view's accessibility factory once; every 3D view window calls it.
void y3dInstallViewAccessibility();
