// The script runtime's side of the global object (the struct of the game's
// global variables): "undefined", "NaN", "Infinity", the global functions
// (isNaN, isFinite, parseInt, parseFloat and the four URI functions, which
// are unimplemented), "global" (itself) and "dk", the engine-function object
// exposing every built-in function, constant and global built-in variable by
// name as the tables stood when it was made. The global object's outer link
// leads to "dk", so name lookups continue there. Made once per global
// object; main thread only.
#pragma once

class QXObjectBase;

// Fills the current global object (nothing without one, nothing when it
// already has "dk").
void Global_InitObject();
// The engine-function object of the current global object, or null.
QXObjectBase* Global_EngineFunctionObject();
