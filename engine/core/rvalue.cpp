#include "engine/core/rvalue.h"

#include "engine/core/array.h"
#include "engine/core/memory_manager.h"
#include "engine/object/gc.h"

#include <cstring>

constinit const RValue g_UndefinedValue;
const char* const EmptyString = "";

namespace {

QXObjectBase* AsObject(RefDynamicArrayOfRValue* array)
{
    return static_cast<QXObjectBase*>(array);
}

// Bit copy of 16 bytes that leaves src untouched (no counts change).
void CopyBits(RValue* dst, const RValue* src)
{
    std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(RValue));
}

} // namespace

void RefString::Release()
{
    MemoryManager_Lock();
    if (--refCount == 0) {
        MemoryManager::Free(text);
        text = nullptr;
        length = 0;
        MemoryManager::Free(this);
    }
    MemoryManager_Unlock();
}

RefString* RefString::Create(const char* text)
{
    auto* s = static_cast<RefString*>(MemoryManager::Alloc(sizeof(RefString), __FILE__, __LINE__, false));
    s->refCount = 1;
    if (text) {
        size_t length = std::strlen(text);
        s->text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
        std::memcpy(s->text, text, length + 1);
        s->length = int32_t(length);
    } else {
        s->text = nullptr;
        s->length = 0;
    }
    return s;
}

// All 16 bytes are copied for every kind, so fresh storage never keeps stale
// payload bytes; only strings, arrays, objects and owned pointers need more.
void RValue::CopyConstructReference(RValue* dst)
{
    switch (dst->kind & KIND_MASK) {
    case VALUE_STRING:
        if (dst->pRefString) dst->pRefString->Inc();
        break;
    case VALUE_ARRAY:
        if (dst->pArray) {
            Array_IncRef(dst->pArray);
            Array_StampOwner(dst->pArray);
            GC_WriteBarrier(GCContext_Top(), AsObject(dst->pArray));
        }
        break;
    case VALUE_OBJECT:
        if (dst->pObj) GC_WriteBarrier(GCContext_Top(), dst->pObj);
        break;
    case VALUE_PTR:
        // One owner only: the copy would otherwise delete the object again.
        dst->flags &= ~RVFLAG_OWNED;
        break;
    default:
        break;
    }
}

// The payload of a released string, array or owned pointer is cleared, so
// releasing twice does no harm.
void RValue::ReleaseReference()
{
    switch (kind & KIND_MASK) {
    case VALUE_STRING:
        if (pRefString) pRefString->Release();
        pRefString = nullptr;
        break;
    case VALUE_ARRAY:
        if (RefDynamicArrayOfRValue* array = pArray) {
            pArray = nullptr;
            Array_DecRef(array);
            Array_StampOwner(array);
        }
        break;
    case VALUE_PTR:
        if ((flags & RVFLAG_OWNED) && ptr) {
            auto* owned = static_cast<OwnedObject*>(ptr);
            ptr = nullptr;
            delete owned;
        }
        break;
    default:
        break;
    }
}

// The new content takes its references before the old content is released:
// src may be reachable only through the old content (an element of an owned
// object, the same string or array), and must not die first.
void RValue::AssignReference(const RValue& src)
{
    if (&src == this) return;
    alignas(RValue) unsigned char storage[sizeof(RValue)];
    auto* copy = reinterpret_cast<RValue*>(storage);
    CopyConstruct(copy, &src);
    ReleaseContent();
    CopyBits(this, copy);
}

RValue& RValue::MoveAssignReference(RValue& src) noexcept
{
    if (&src == this) return *this;
    alignas(RValue) unsigned char storage[sizeof(RValue)];
    CopyBits(reinterpret_cast<RValue*>(storage), &src);
    src.v64 = 0;
    src.flags = 0;
    src.kind = VALUE_UNDEFINED;
    ReleaseContent();
    CopyBits(this, reinterpret_cast<RValue*>(storage));
    uint32_t k = Kind();
    if ((k == VALUE_ARRAY || k == VALUE_OBJECT) && ptr) BarrierAfterMove();
    return *this;
}

void RValue::BarrierAfterMove()
{
    GC_WriteBarrier(GCContext_Top(), Kind() == VALUE_ARRAY ? AsObject(pArray) : pObj);
}

RValue& RValue::operator=(const char* text)
{
    RValue_SetString(this, text);
    return *this;
}

void RValue_SetUnset(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNSET;
}

void RValue_NewString(RValue* v, const char* text)
{
    v->pRefString = RefString::Create(text);
    v->flags = 0;
    v->kind = VALUE_STRING;
}

void RValue_SetString(RValue* v, const char* text)
{
    // The text may belong to the old content: copy it first.
    RefString* s = RefString::Create(text);
    RValue_Release(v);
    v->pRefString = s;
    v->kind = VALUE_STRING;
}

char* String_Duplicate(const char* text)
{
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

char* String_Concat(const char* a, const char* b)
{
    if (!a && !b) return nullptr;
    size_t la = a ? std::strlen(a) : 0;
    size_t lb = b ? std::strlen(b) : 0;
    auto* text = static_cast<char*>(MemoryManager::Alloc(la + lb + 1, __FILE__, __LINE__, false));
    if (la) std::memcpy(text, a, la);
    if (lb) std::memcpy(text + la, b, lb);
    text[la + lb] = '\0';
    return text;
}

void String_Release(RefString* s)
{
    if (s) s->Release();
}
