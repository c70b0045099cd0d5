// The engine's dynamic value. Every datum a script sees is an RValue: an
// 8-byte payload, a flags word and a kind word (kind in the low 24 bits;
// readers mask with KIND_MASK). Only strings, arrays and owned pointers need
// work on release; arrays and objects are collected, so copying them records
// a write barrier against the top of the GC context stack.
//
// Values are created, copied and assigned on the main thread. A RefString's
// count is decremented (and the string freed) under "MemoryManagerMutex";
// increments take no lock.
#pragma once

#include <cstddef>
#include <cstdint>

class QXObjectBase;
class RefDynamicArrayOfRValue;

enum RValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_UNSET = 0x00FFFFFF,
};
constexpr uint32_t KIND_MASK = 0x00FFFFFF;

// Flags word: property attributes when the value is stored as a property, and
// the owned-pointer bit for pointer values.
constexpr uint32_t RVFLAG_ENUMERABLE = 1;
constexpr uint32_t RVFLAG_CONFIGURABLE = 2;
constexpr uint32_t RVFLAG_WRITABLE = 4;
constexpr uint32_t RVFLAG_OWNED = 8;

// Shared, reference-counted UTF-8 text. Operations that change text make a
// new RefString; a shared one is never modified.
struct RefString {
    char* text;    // memory-manager block, zero-terminated; may be null
    int32_t refCount;
    int32_t length; // bytes, without the terminator

    const char* Get() const { return text; }
    void Inc() { ++refCount; }
    void Release();

    static RefString* Create(const char* text);
};

// A pointer value with the owned bit is destroyed through this base's
// virtual deleting destructor when the value is released.
struct OwnedObject {
    virtual ~OwnedObject() = default;
};

struct RValue {
    union {
        double val;
        int32_t v32;
        int64_t v64;
        void* ptr;
        RefString* pRefString;
        RefDynamicArrayOfRValue* pArray;
        QXObjectBase* pObj;
    };
    uint32_t flags;
    uint32_t kind;

    // constexpr so that g_UndefinedValue is constant-initialised.
    constexpr RValue() : v64(0), flags(0), kind(VALUE_UNDEFINED) {}
    RValue(int i) : val(i), flags(0), kind(VALUE_REAL) {}
    // A real number value with the given flags word.
    static RValue MakeReal(double value, uint32_t flagsWord = 0) { return RValue(value, flagsWord); }
    RValue(const RValue& src) { CopyConstruct(this, &src); }
    RValue(RValue&& src) noexcept : v64(src.v64), flags(src.flags), kind(src.kind)
    {
        src.v64 = 0;
        src.flags = 0;
        src.kind = VALUE_UNDEFINED;
        uint32_t k = kind & KIND_MASK;
        if ((k == VALUE_ARRAY || k == VALUE_OBJECT) && ptr) BarrierAfterMove();
    }
    ~RValue() { ReleaseContent(); }

    RValue& operator=(const RValue& src)
    {
        AssignValue(src);
        return *this;
    }
    RValue& operator=(RValue&& src) noexcept
    {
        if (HoldsReference(kind) || HoldsReference(src.kind)) return MoveAssignReference(src);
        // The payload moves through its double member whatever the kind (a
        // bit-exact copy), so a real stays in a floating-point register
        // across a loop of arithmetic.
        val = src.val;
        flags = src.flags;
        kind = src.kind;
        if (&src != this) {
            src.val = 0.0;
            src.flags = 0;
            src.kind = VALUE_UNDEFINED;
        }
        return *this;
    }
    RValue& operator=(int i)
    {
        ReleaseContent();
        val = i;
        flags = 0;
        kind = VALUE_REAL;
        return *this;
    }
    RValue& operator=(const char* text);

    // Fills uninitialised storage from src (counts, owner stamps, barriers).
    // Kinds that hold no reference are a plain 16-byte copy, inline.
    static void CopyConstruct(RValue* dst, const RValue* src)
    {
        dst->v64 = src->v64;
        dst->flags = src->flags;
        dst->kind = src->kind;
        if (HoldsReference(src->kind)) CopyConstructReference(dst);
    }
    // Assignment over a live value; assigning a value to itself does nothing.
    void AssignValue(const RValue& src)
    {
        if (HoldsReference(kind) || HoldsReference(src.kind)) {
            AssignReference(src);
            return;
        }
        v64 = src.v64;
        flags = src.flags;
        kind = src.kind;
    }
    // Drops what the value holds; the kind is left as it was (destructor form).
    void ReleaseContent()
    {
        if (NeedsRelease(kind)) ReleaseReference();
    }

    // The kinds whose copy or release does more than move bits: strings,
    // arrays and owned pointers are counted or owned, objects record a
    // write barrier when copied. Every other kind is plain data.
    static constexpr bool HoldsReference(uint32_t kindWord)
    {
        const uint32_t k = kindWord & KIND_MASK;
        return k == VALUE_STRING || k == VALUE_ARRAY || k == VALUE_PTR || k == VALUE_OBJECT;
    }
    static constexpr bool NeedsRelease(uint32_t kindWord)
    {
        const uint32_t k = kindWord & KIND_MASK;
        return k == VALUE_STRING || k == VALUE_ARRAY || k == VALUE_PTR;
    }

    uint32_t Kind() const { return kind & KIND_MASK; }

    // Element index of an array value, for a read (array.cpp). Raises for a
    // value that holds no array or an index out of bounds, answering null
    // when errors are silenced. Stamps an unowned array.
    RValue* operator[](int32_t index) const;

private:
    constexpr RValue(double value, uint32_t flagsWord) : val(value), flags(flagsWord), kind(VALUE_REAL) {}
    // A moved collected reference may now live in another container: record
    // the barrier against the top of the GC context stack, as a copy does.
    void BarrierAfterMove();
    // The out-of-line halves of the forms above, for the referencing kinds.
    static void CopyConstructReference(RValue* dst);
    void AssignReference(const RValue& src);
    RValue& MoveAssignReference(RValue& src) noexcept;
    void ReleaseReference();
};
static_assert(sizeof(RValue) == 16, "RValue is 16 bytes");
static_assert(offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12, "RValue layout");

// The shared undefined value handed out for missing arguments. Never written.
extern const RValue g_UndefinedValue;

// The engine's shared empty text "".
extern const char* const EmptyString;

// Release, then leave undefined (flags 0, kind undefined, payload 0): the form
// every in-place writer uses before storing a new value.
inline void RValue_Release(RValue* v)
{
    v->ReleaseContent();
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNDEFINED;
}
// Payload 0, flags 0, kind unset. Does not release.
void RValue_SetUnset(RValue* v);
// Makes fresh storage a string value holding a copy of text (null text gives
// a string with no text and length 0).
void RValue_NewString(RValue* v, const char* text);
// Release-to-undefined, then RValue_NewString.
void RValue_SetString(RValue* v, const char* text);
// Release-to-undefined, then a real (or a bool: 1 or 0 of kind bool); the
// forms every built-in's result takes.
inline void RValue_SetReal(RValue* v, double value)
{
    RValue_Release(v);
    v->val = value;
    v->kind = VALUE_REAL;
}
inline void RValue_SetBool(RValue* v, bool value)
{
    RValue_Release(v);
    v->val = value ? 1.0 : 0.0;
    v->kind = VALUE_BOOL;
}

// A new memory-manager copy of a zero-terminated text, or null for null.
char* String_Duplicate(const char* text);
// A new memory-manager text of a followed by b; a null side counts as empty;
// both null gives null.
char* String_Concat(const char* a, const char* b);
// Drops one reference; null is ignored.
void String_Release(RefString* s);
