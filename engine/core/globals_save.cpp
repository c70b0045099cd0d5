// The saved-game stream of the global variables (declared in global_scope.h).
// Globals are keyed by their real ids, so a stream restores exactly the
// variables it saved; the reader takes the whole stream into temporaries and
// stores nothing until every count and id has matched the running game.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/global_scope.h"
#include "engine/core/rvalue.h"
#include "engine/core/value_buffer.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc.h"
#include "engine/object/object_base.h"

namespace {

constexpr const char* kFormatChanged = "Save game format has changed";

RValue Number(int32_t n)
{
    return RValue(n);
}

// A number of type "buffer_s32", read as QXGI32 reads argument 0.
int32_t ReadInt(IBuffer* buffer)
{
    RValue number;
    buffer->Read(eBuffer_S32, &number);
    return QXGI32(&number, 0);
}

bool ReadFlag(IBuffer* buffer)
{
    RValue number;
    buffer->Read(eBuffer_S32, &number);
    return QXGB(&number, 0);
}

int32_t GlobalId(int32_t n)
{
    return VARIABLE_USER_BASE + n;
}

// The slot of global n without creating it; an absent one reads unset.
const RValue* PeekSlot(QXObjectBase* global, int32_t n)
{
    static const RValue unset = [] {
        RValue value;
        RValue_SetUnset(&value);
        return value;
    }();
    const RValue* slot = global ? global->FindSlot(GlobalId(n)) : nullptr;
    return slot ? slot : &unset;
}

bool FormatChanged()
{
    Error_Raise("%s", kFormatChanged);
    return false;
}

} // namespace

bool Variable_Global_Serialize(IBuffer* buffer)
{
    QXObjectBase* global = Global_GetObject();
    const int32_t count = Variable_GetGlobalNameCount();
    buffer->Write(eBuffer_S32, Number(count));
    for (int32_t n = 0; n < count; ++n) {
        buffer->Write(eBuffer_S32, Number(GlobalId(n)));
        RValue_WriteToBuffer(*PeekSlot(global, n), buffer);
    }
    buffer->Write(eBuffer_S32, Number(count));
    for (int32_t n = 0; n < count; ++n) buffer->Write(eBuffer_S32, Number(Variable_Global_GetFlag(GlobalId(n))));
    return true;
}

bool Variable_Global_Deserialize(IBuffer* buffer)
{
    const int32_t count = Variable_GetGlobalNameCount();
    if (ReadInt(buffer) != count) return FormatChanged();
    std::vector<RValue> values(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) {
        if (ReadInt(buffer) != GlobalId(n)) return FormatChanged();
        RValue_ReadFromBuffer(&values[size_t(n)], buffer);
    }
    if (ReadInt(buffer) != count) return FormatChanged();
    std::vector<uint8_t> flags(static_cast<size_t>(count));
    for (uint8_t& flag : flags) flag = ReadFlag(buffer) ? 1 : 0;

    QXObjectBase* global = Global_GetObject();
    if (global && global->slotCount > 0) {
        GCContext_Push(global);
        for (int32_t n = 0; n < count; ++n) {
            RValue* slot = global->FindOrAddSlot(GlobalId(n));
            const bool wasUnset = slot->Kind() == VALUE_UNSET;
            const uint32_t attributes = slot->flags & GLOBAL_ATTRIBUTES_NEW;
            RValue& value = values[size_t(n)];
            const bool restoredSet = value.Kind() != VALUE_UNSET;
            *slot = std::move(value);
            slot->flags = (slot->flags & ~GLOBAL_ATTRIBUTES_NEW) |
                          (wasUnset ? (restoredSet ? GLOBAL_ATTRIBUTES_NEW : 0) : attributes);
        }
        GCContext_Pop(1);
    }
    Variable_Global_ReplaceFlags(count > 0 ? flags.data() : nullptr, count);
    return true;
}
