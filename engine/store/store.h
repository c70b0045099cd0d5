// The store: purchases and their receipts, whose answers reach the game as
// callbacks once per step. The store is not built yet: no purchase is ever
// made, so the step's callback pass and the shutdown have nothing to do;
// each reports once that it is not built. Main thread only.
#pragma once

// The step's pass over the store answers that arrived since the last step.
void Store_ProcessCallbacks();
// Shutdown: the store's connection closed.
void Store_Shutdown();
