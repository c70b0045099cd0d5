#include "engine/object/struct_text.h"

#include "engine/core/string_builder.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "engine/object/js_calls.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"

namespace {

void AppendEntries(StringBuilder* text, QXObjectBase* object)
{
    if (!object->propertyMap) return;
    bool first = true;
    int index = 0;
    int32_t id = 0;
    while (PropertyMap::Entry* entry = object->propertyMap->NextEntry(index, &id)) {
        const RValue& value = *entry->value;
        if (value.Kind() == VALUE_UNSET) continue;
        if (!first) text->Append(", ");
        first = false;
        text->Append(Variable_GetName(id));
        text->Append(" : ");
        if (value.Kind() == VALUE_UNDEFINED) {
            text->Append("undefined");
        } else if (value.Kind() == VALUE_OBJECT && value.pObj && value.pObj->visitMark >= object->visitMark) {
            text->Append("\"Warning: recursive struct found\"");
        } else {
            RValue whole(value);
            text->AppendValue(whole);
        }
    }
}

} // namespace

void Struct_ToText(RValue* result, QXObjectBase* object)
{
    StringBuilder text;
    text.Append("{ ");
    AppendEntries(&text, object);
    for (QXObjectBase* current = object; current->prototype; current = current->prototype) {
        current->prototype->visitMark = current->visitMark;
        // Written even when the prototype contributes no entry.
        text.Append(", ");
        AppendEntries(&text, current->prototype);
    }
    text.Append(" }");
    RValue_SetString(result, text.text);
}

void Struct_DefaultToString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    StringBuilder text;
    text.Append("{ ");
    if (self) AppendEntries(&text, reinterpret_cast<QXObjectBase*>(self));
    text.Append(" }");
    RValue_SetString(result, text.text);
}

void Object_ToText(RValue* result, QXObjectBase* object)
{
    if (object->kind == OBJECT_KIND_METHOD) {
        Method_ToString(result, object);
        return;
    }
    // No object has a "toString" before the name has an id.
    const int32_t id = Variable_FindInstanceName("toString");
    RValue method;
    if (id >= 0 && Variable_GetValue(object, id, ARRAY_INDEX_NONE, &method, false, false) && JS_IsCallable(method)) {
        RValue_Release(result);
        JS_CallFunctionValue(object, result, method, 0, nullptr);
        return;
    }
    Struct_ToText(result, object);
}
