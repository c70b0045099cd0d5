#include "engine/world/instance_run_lists.h"

#include <algorithm>

InstanceRunLists g_InstanceRunLists;

namespace {

void Erase(std::vector<CInstance*>* list, CInstance* instance)
{
    list->erase(std::remove(list->begin(), list->end(), instance), list->end());
}

} // namespace

int32_t List_AddUnique(std::vector<CInstance*>* list, CInstance* instance)
{
    auto it = std::find(list->begin(), list->end(), instance);
    if (it != list->end()) return int32_t(it - list->begin());
    list->push_back(instance);
    return int32_t(list->size()) - 1;
}

void Instance_RemoveFromRunLists(CInstance* instance)
{
    InstanceRunLists& lists = g_InstanceRunLists;
    Erase(&lists.activationChanged, instance);
    Erase(&lists.depthChanged, instance);
    Erase(&lists.objectChanged, instance);
}
