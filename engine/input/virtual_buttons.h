// Virtual buttons: on-screen key areas that touches and the mouse press,
// polled with the keys each step, dropped at every room end and drawn over
// the frame before the present. They are not built yet: no button is ever
// made, so every call has nothing to do after reporting once that it is not
// built. Main thread only.
#pragma once

// The step's input update: the keys the buttons press.
void VirtualButtons_Update();
// Room end: every button removed.
void VirtualButtons_RoomReset();
// After the step, before the present: the visible buttons drawn.
void VirtualButtons_Draw();
