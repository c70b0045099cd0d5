#include "engine/object/gc_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/function_table.h"
#include "engine/object/gc.h"
#include "engine/object/gc_collector.h"
#include "engine/object/object_base.h"

void F_gc_collect(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    GC_RequestCollection();
}

void F_gc_enable(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GC_SetAutomatic(argc > 0 && QXGB(args, 0));
}

void F_gc_is_enabled(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, GC_IsAutomatic() ? 1.0 : 0.0);
}

void F_gc_target_frame_time(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GC_SetTargetFrameTime(argc > 0 ? RValue_ToInt64(args[0]) : 0);
}

void F_gc_get_target_frame_time(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_Release(result);
    result->v64 = GC_GetTargetFrameTime();
    result->kind = VALUE_INT64;
}

void F_gc_get_stats(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    const GCStats stats = GC_GetStats();
    Struct_Create(result);
    QXObjectBase* object = result->pObj;
    object->AddReal("objects_touched", stats.objectsTouched, 0);
    object->AddReal("objects_collected", stats.objectsCollected, 0);
    object->AddReal("traversal_time", double(stats.traversalTime), 0);
    object->AddReal("collection_time", double(stats.collectionTime), 0);
    object->AddReal("gc_frame", stats.gcFrame, 0);
    object->AddReal("generation_collected", stats.generationCollected, 0);
    object->AddReal("num_generations", stats.numGenerations, 0);

    RValue counts;
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, GC_GENERATION_COUNT);
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) array->items[g] = RValue(stats.objectsInGeneration[g]);
    counts.pArray = array;
    counts.kind = VALUE_ARRAY;
    object->AddValue("num_objects_in_generation", counts, 0);
}
