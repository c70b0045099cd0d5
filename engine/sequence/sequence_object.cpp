#include "engine/sequence/sequence_object.h"

#include <cstring>

#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/object_table.h"

namespace {

int64_t& Counter()
{
    static int64_t counter = 1;
    return counter;
}

std::vector<QXObjectBase*>& Stack()
{
    static std::vector<QXObjectBase*> stack;
    return stack;
}

} // namespace

int64_t SequenceStamp_Counter()
{
    return Counter();
}

bool Sequence_CollectorInUse()
{
    return GC_GetState().enabled;
}

CSequenceBaseClass::CSequenceBaseClass(int32_t objectKind) : QXObjectBase(0, VALUE_UNSET)
{
    tableSlot = GC_RegisterObject(this);
    GC_StampGeneration(this);
    changeStamp = Counter();
    refreshStamp = Counter();
    ++Counter();
    kind = objectKind;
}

CSequenceBaseClass::~CSequenceBaseClass() = default;

void CSequenceBaseClass::UpdateChangeStamp() {}

bool CSequenceBaseClass::HasChangedSince(int64_t stamp)
{
    if (refreshStamp < Counter()) {
        UpdateChangeStamp();
        refreshStamp = Counter();
    }
    return stamp < changeStamp;
}

void CSequenceBaseClass::MarkChanged()
{
    changeStamp = Counter();
    ++Counter();
}

void CSequenceBaseClass::Free(bool deferred)
{
    QXObjectBase::Free(deferred);
    delete this;
}

void CSequenceBaseClass::FreeDeferred(bool deferred, GC_DeferredList* list)
{
    QXObjectBase::FreeDeferred(deferred, list);
    delete this;
}

void SequenceObject_SetupClass(QXObjectBase* object, SequenceScriptClass* scriptClass)
{
    Object_SetupBuiltinClass(object, &scriptClass->prototype, scriptClass->className, scriptClass->prototypeName,
                             scriptClass->accessors, scriptClass->accessorCount);
}

void SequenceText::Set(const char* text)
{
    if (!text) {
        m_text.reset();
        return;
    }
    const size_t length = std::strlen(text);
    m_text = std::make_unique<char[]>(length + 1);
    std::memcpy(m_text.get(), text, length + 1);
}

float ColourComponent(uint32_t colour, int32_t n)
{
    int32_t shift = 0;
    switch (n) {
    case 0: shift = 24; break;
    case 1: shift = 0; break;
    case 2: shift = 8; break;
    case 3: shift = 16; break;
    default: return 0.0f;
    }
    return float((colour >> shift) & 0xFFu) / 255.0f;
}

uint32_t ColourByte(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
    return uint32_t(int32_t(value)) & 0xFFu;
}

void SequenceStack_Push(QXObjectBase* object)
{
    Stack().push_back(object);
}

void SequenceStack_Pop()
{
    if (!Stack().empty()) Stack().pop_back();
}

std::vector<QXObjectBase*> SequenceStack_GetPath()
{
    return Stack();
}

int32_t SequenceStack_Depth()
{
    return int32_t(Stack().size());
}
