// Layer animations: the frames of the running room's sprite and background
// layer elements, advanced once per step before the Begin Step events. Not
// built yet: elements keep the frame they were given, and the step's call
// reports once that it is not built. Main thread only.
#pragma once

// Every animated element of the running room's layers advances one step.
void Layer_UpdateAnimations();
