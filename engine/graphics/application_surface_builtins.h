// The built-ins that switch the application surface and report where it is
// drawn in the window: application_surface_enable, _draw_enable,
// _is_enabled and application_get_position. They only read and write the
// switches of application_surface.h; the frame draw acts on them at its next
// frame. Registered into the graphics group; main thread only.
#pragma once

void AppSurface_RegisterFunctions();
