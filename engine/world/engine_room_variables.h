// The world's variables of the engine-wide group: the room order, the
// running room's instance list, size, caption, speed and persistence, its
// eight legacy backgrounds and eight views, argument_relative of the object
// action being run, and lives and health, whose running out performs the
// Other event on every instance. Without a running room a getter gives -1
// (background_width and background_height 0) and a setter does nothing and
// answers true, except that the view geometry setters still mark the cull
// rectangle stale. Main thread only.
#pragma once

// Attaches the world's accessors to their slots (after Variable_BuiltIn_Init).
void RoomVariables_Attach();
