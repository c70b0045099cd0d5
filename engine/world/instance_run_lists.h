// The step's pending instance lists: instances whose activation, depth or
// object changed during the step, and the two flags that report changed
// room lists. The lists name instances they do not own; an instance leaves
// them when it is freed (Instance_RemoveFromRunLists). The run loop applies
// and clears them once per step. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

struct InstanceRunLists {
    std::vector<CInstance*> activationChanged;
    std::vector<CInstance*> depthChanged;
    std::vector<CInstance*> objectChanged;
    bool instanceListsChanged = false; // the deactivated list changed
    bool activeListsChanged = false;
    // Instances marked destroyed and not yet deleted.
    int32_t markedForDeletion = 0;
};
extern InstanceRunLists g_InstanceRunLists;

// Appends instance unless listed; answers its position.
int32_t List_AddUnique(std::vector<CInstance*>* list, CInstance* instance);
// Takes the instance off the three pending lists.
void Instance_RemoveFromRunLists(CInstance* instance);
