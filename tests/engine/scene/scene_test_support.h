// Test support of the scene tests: real objects whose events run one
// compiled row that hands the instance to the test's recorder (so a test
// sees the order, target and depth of each Draw event from inside the
// event's own code), instances of those objects, and two scripts for layer
// begin and end scripts that report the layer they run for. SceneObjects
// saves and restores the code table, the script table, the object registry
// and the event lists; the instances it makes are freed with it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/event_context.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance.h"
#include "engine/world/layer.h"
#include "engine/world/object_def.h"
#include "engine/world/object_def_internal.h"
#include "tests/engine/core/script_test_support.h"

namespace scene_test {

// Called by every event made here with the instance running it; event_type
// and event_number tell which event it is.
using EventAction = void (*)(CInstance* self);
inline EventAction& OnEvent()
{
    static EventAction action = nullptr;
    return action;
}

// Called by the layer scripts (script 0 begin, script 1 end) with the id of
// the layer they run for.
using LayerScriptAction = void (*)(bool begin, int32_t layerId);
inline LayerScriptAction& OnLayerScript()
{
    static LayerScriptAction action = nullptr;
    return action;
}

inline CInstance* AsInstance(QXObjectBase* self)
{
    return self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

inline DKL_FUNCTION(RunEventAction)
{
    if (CInstance* instance = AsInstance(self); OnEvent() && instance) OnEvent()(instance);
    return result;
}

// Layer scripts run as the shared layer-script instance, its layer id set
// to the layer's for the run.
template <bool Begin>
DKL_FUNCTION(RunLayerScript)
{
    if (CInstance* instance = AsInstance(self); OnLayerScript() && instance) OnLayerScript()(Begin, instance->layerId);
    return result;
}

inline const CompiledFunctionEntry kEventRows[] = {{"dkl_Scene_Event", RunEventAction, nullptr},
                                                   {"dkl_Scene_LayerBegin", RunLayerScript<true>, nullptr},
                                                   {"dkl_Scene_LayerEnd", RunLayerScript<false>, nullptr}};
constexpr int32_t kLayerBeginScript = 0;
constexpr int32_t kLayerEndScript = 1;

class SceneObjects {
public:
    SceneObjects()
    {
        m_savedInfo = CompiledCode_GetInfo();
        Object_FreeEventLists();
        Object_FreeAll();
        m_info.functionCount = int32_t(std::size(kEventRows));
        m_info.table = kEventRows;
        CompiledCode_SetInfo(&m_info);
        OnEvent() = nullptr;
        OnLayerScript() = nullptr;
        m_scripts.Load();
        Script_Prepare(ScriptPrepareContext());
    }
    ~SceneObjects()
    {
        Layer_ReleaseScriptInstance();
        for (auto& instance : m_instances) instance.reset();
        Object_FreeEventLists();
        Object_FreeAll();
        CompiledCode_SetInfo(m_savedInfo);
        OnEvent() = nullptr;
        OnLayerScript() = nullptr;
        event_type = event_number = event_object = 0;
    }
    SceneObjects(const SceneObjects&) = delete;
    SceneObjects& operator=(const SceneObjects&) = delete;

    // Object `index` with a Draw event of each subtype; then Build.
    void Add(int32_t index, std::initializer_list<int32_t> drawSubtypes)
    {
        CObjectDef* def = Object_NewDefinition(index);
        char name[32];
        std::snprintf(name, sizeof name, "oScene%d", index);
        def->SetName(name);
        for (int32_t subtype : drawSubtypes) {
            CEvent* event = Event_Create(def->objectIndex);
            event->code = new CCode(0, false);
            def->events.Insert(Event_Key(EVENT_DRAW, subtype), event);
        }
    }

    // Parents linked and the event lists built, after the last Add.
    void Build()
    {
        int32_t cycle = -1;
        testing::internal::CaptureStdout();
        const bool linked = Object_LinkParents(&cycle);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(linked) << "cycle at " << cycle;
        Object_BuildEventLists();
    }

    // A visible instance of the object (in its object's lists, not in any
    // room), freed with this.
    CInstance* New(int32_t id, int32_t objectIndex, float depth = 0.0f)
    {
        m_instances.push_back(std::make_unique<CInstance>(0.0f, 0.0f, id, objectIndex, true));
        CInstance* instance = m_instances.back().get();
        instance->instanceFlags = INSTFLAG_VISIBLE;
        instance->depth = depth;
        return instance;
    }

private:
    const CompiledCodeInfo* m_savedInfo = nullptr;
    CompiledCodeInfo m_info;
    ScriptImage m_scripts{{"sLayerBegin", "sLayerEnd"}, {1, 2}};
    std::vector<std::unique_ptr<CInstance>> m_instances;
};

} // namespace scene_test
