// Drawing the visible virtual buttons (engine/input/virtual_buttons.h) over
// the frame, after the step's draw and before the present: each visible
// record, in use or not, becomes an opaque white rectangle, its GUI
// rectangle (the GUI size, else the window size) mapped into the application
// surface's rectangle in the window. Drawn in window space with the render
// states and matrices restored afterwards; nothing without a device or a
// visible button. Main thread only.
#pragma once

void IO_DrawVirtualButtons();
