#include <cstdio>
#include <cstring>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/variable_names.h"
#include "engine/object/object_base.h"
#include "engine/object/runtime_hooks.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_errors.h"
#include "engine/object/property_hooks.h"

// The for/in hooks and the property-name walker behind them.

namespace {

constexpr const char* kIteratorImbalance =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";

const RValue* Arg(int32_t argc, const RValue* args, int32_t i)
{
    return i >= 0 && i < argc ? &args[i] : &g_UndefinedValue;
}

bool IsObjectValue(const RValue& value) { return value.Kind() == VALUE_OBJECT; }

PropertyNameIterator* IteratorOf(const RValue& value)
{
    return static_cast<PropertyNameIterator*>(value.ptr);
}

} // namespace

// ---- PropertyNameIterator ---------------------------------------------------

PropertyNameIterator::PropertyNameIterator(QXObjectBase* object, bool enumerableOnly, bool walkPrototypes,
                                           QXObjectBase* startObject)
    : m_object(object),
      m_state(kMapEntries),
      m_position(0),
      m_enumerableOnly(enumerableOnly),
      m_walkPrototypes(walkPrototypes),
      m_startObject(startObject)
{
    // Nothing to walk in either state.
    if (!object || (!object->propertyMap && object->slotCount < 2)) m_state = kDone;
}

PropertyNameIterator::~PropertyNameIterator() { delete m_prototypeIterator; }

bool PropertyNameIterator::RawStep(RValue* name, RValue* value)
{
    RValue_SetUnset(value);
    if (m_state == kMapEntries) {
        int32_t id = 0;
        int index = m_position;
        PropertyMap::Entry* entry = m_object->propertyMap ? m_object->propertyMap->NextEntry(index, &id) : nullptr;
        if (entry) {
            m_position = index;
            RValue_SetString(name, Variable_GetName(id));
            std::memcpy(static_cast<void*>(value), static_cast<const void*>(entry->value), sizeof(RValue));
            return true;
        }
        m_state = m_object->slotCount < 2 ? kDone : kElements;
        m_position = 0;
        return false;
    }
    if (m_state == kElements) {
        const RValue* storeValue = m_object->GetSlotDirect(1);
        QXObjectBase* store = storeValue && IsObjectValue(*storeValue) ? storeValue->pObj : nullptr;
        if (store && int32_t(store->slotCount) > 0 && m_position < int32_t(store->slotCount)) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", m_position);
            RValue_SetString(name, digits);
            if (const RValue* element = store->GetSlotDirect(m_position)) {
                std::memcpy(static_cast<void*>(value), static_cast<const void*>(element), sizeof(RValue));
            }
            if (++m_position >= int32_t(store->slotCount)) m_state = kDone;
            return true;
        }
        RValue_SetString(name, "");
        m_state = kDone;
        return true;
    }
    return false;
}

bool PropertyNameIterator::Next(RValue* name)
{
    // The raw step's value is an uncounted view: it must never be released.
    struct View {
        RValue value;
        ~View() { RValue_SetUnset(&value); }
    } view;
    RValue& value = view.value;
    RValue candidate;
    while (m_state != kDone) {
        if (!RawStep(&candidate, &value)) continue;
        const char* text = RValue_GetString(candidate);
        if (!text) continue;
        if (std::strlen(text) > 2 && text[0] == '[' && text[1] == '[') continue;
        if (value.Kind() == VALUE_UNSET) continue;
        if (m_enumerableOnly && !(value.flags & RVFLAG_ENUMERABLE)) continue;
        if (m_startObject) {
            // Borrowed views: compared, never released.
            RValue nearest;
            RValue own;
            JS_GetPropertyRaw(m_startObject, &nearest, text);
            JS_GetPropertyRaw(m_object, &own, text);
            const bool same = nearest.Kind() == own.Kind() && nearest.v64 == own.v64;
            RValue_SetUnset(&nearest);
            RValue_SetUnset(&own);
            if (!same) continue;
        }
        RValue_Release(name);
        std::memcpy(static_cast<void*>(name), static_cast<const void*>(&candidate), sizeof(RValue));
        RValue_SetUnset(&candidate); // ownership moved to name
        return true;
    }
    if (!m_walkPrototypes || m_prototypesDone) return false;
    if (!m_prototypeIterator) {
        if (!m_object || !m_object->prototype) {
            m_prototypesDone = true;
            return false;
        }
        m_prototypeIterator = new PropertyNameIterator(m_object->prototype, m_enumerableOnly, true,
                                                       m_startObject ? m_startObject : m_object);
    }
    if (m_prototypeIterator->Next(name)) return true;
    delete m_prototypeIterator;
    m_prototypeIterator = nullptr;
    m_prototypesDone = true;
    return false;
}

// ---- for/in ---------------------------------------------------------------------------

void F_JS_ForInIterator(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RValue& subject = *Arg(argc, args, 0);
    RValue_Release(result);
    const uint32_t kind = subject.Kind();
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL || kind == VALUE_UNSET) return;
    RValue object;
    if (F_JS_ToObject(&object, subject) != 0) {
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    // An object value holding no object loops over nothing.
    if (!IsObjectValue(object) || !object.pObj) return;
    result->ptr = new PropertyNameIterator(object.pObj, true, true);
    result->flags = 0;
    result->kind = VALUE_ITERATOR;
}

void F_JS_ForInIteratorGetNext(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RValue& iterator = *Arg(argc, args, 0);
    if (iterator.Kind() != VALUE_ITERATOR || !iterator.ptr) {
        Error_RaiseText(kIteratorImbalance);
        return;
    }
    if (IteratorOf(iterator)->Next(result)) return;
    RValue_Release(result);
}

void F_JS_ForInIteratorDelete(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || args[0].Kind() == VALUE_UNDEFINED) return;
    if (args[0].Kind() != VALUE_ITERATOR) {
        Error_RaiseText(kIteratorImbalance);
        return;
    }
    delete IteratorOf(args[0]);
    // The caller's view of it must not be used again.
    args[0].ptr = nullptr;
    args[0].kind = VALUE_UNDEFINED;
}

