#include "engine/ds/ds_text.h"

#include <cstring>
#include <utility>

#include "engine/core/array.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/ds/ds_containers.h"
#include "engine/ds/ds_grid.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/stream.h"
#include "engine/object/gc.h"

namespace {

// --- Checked reads: nothing is read unless it lies wholly in the data. ---------

int64_t BytesLeft(const CStream& s)
{
    const int64_t position = s.GetPosition();
    return position >= 0 && position < s.GetSize() ? s.GetSize() - position : 0;
}

bool ReadInt32(CStream* s, int32_t* out)
{
    if (BytesLeft(*s) < 4) return false;
    *out = s->ReadInteger();
    return true;
}

bool ReadInt64(CStream* s, int64_t* out)
{
    if (BytesLeft(*s) < 8) return false;
    *out = s->ReadInteger64();
    return true;
}

bool ReadDouble(CStream* s, double* out)
{
    if (BytesLeft(*s) < 8) return false;
    *out = s->ReadReal();
    return true;
}

// Smallest image of one value: its kind word, or kind + double + length.
int64_t MinValueBytes(DS_ValueLayout layout)
{
    return layout == DS_ValueLayout::Legacy ? 16 : 4;
}

// count items of at least itemBytes each fit in what is left.
bool CountFits(const CStream& s, int64_t count, int64_t itemBytes)
{
    return count >= 0 && count * itemBytes <= BytesLeft(s);
}

// int32 byte length and the bytes, as a new string value ("" for none).
bool ReadStringValue(CStream* s, RValue* value)
{
    int32_t length = 0;
    if (!ReadInt32(s, &length) || !CountFits(*s, length, 1)) return false;
    char* text = static_cast<char*>(MemoryManager::Alloc(size_t(length) + 1, __FILE__, __LINE__, true));
    s->ReadBytes(text, length);
    RValue_NewString(value, text);
    MemoryManager::Free(text);
    return true;
}

// The new array's elements are stored with it on top of the GC context
// stack, so nested arrays pass the write barrier against it.
class ArrayStoreScope {
public:
    explicit ArrayStoreScope(RefDynamicArrayOfRValue* array) { GCContext_Push(array); }
    ~ArrayStoreScope() { GCContext_Pop(1); }
    ArrayStoreScope(const ArrayStoreScope&) = delete;
    ArrayStoreScope& operator=(const ArrayStoreScope&) = delete;
};

RefDynamicArrayOfRValue* NewArrayValue(RValue* value, int32_t length)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, length);
    value->pArray = array;
    value->flags = 0;
    value->kind = VALUE_ARRAY;
    return array;
}

bool ReadValueAt(RValue* value, CStream* s, DS_ValueLayout layout, int32_t depth);

// An array value of n elements read in layout.
bool ReadElements(RValue* value, CStream* s, int32_t n, DS_ValueLayout layout, int32_t depth)
{
    if (depth > DS_TEXT_MAX_DEPTH || !CountFits(*s, n, MinValueBytes(layout))) return false;
    RefDynamicArrayOfRValue* array = NewArrayValue(value, n);
    ArrayStoreScope scope(array);
    for (int32_t i = 0; i < n; ++i) {
        RValue element;
        if (!ReadValueAt(&element, s, layout, depth + 1)) return false;
        array->items[i] = std::move(element);
    }
    return true;
}

// An array of rows rows, each {int32 m, m values}, each row an array value.
bool ReadRows(RValue* value, CStream* s, int32_t rows, DS_ValueLayout layout, int32_t depth)
{
    if (depth > DS_TEXT_MAX_DEPTH || !CountFits(*s, rows, 4)) return false;
    RefDynamicArrayOfRValue* array = NewArrayValue(value, rows);
    ArrayStoreScope scope(array);
    for (int32_t i = 0; i < rows; ++i) {
        int32_t length = 0;
        RValue row;
        if (!ReadInt32(s, &length) || !ReadElements(&row, s, length, layout, depth + 1)) return false;
        array->items[i] = std::move(row);
    }
    return true;
}

// Kinds whose zero payload is a sound value: the oldest layout keeps them.
bool IsPayloadFreeKind(uint32_t kind)
{
    switch (kind) {
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL: return true;
    default: return false;
    }
}

bool ReadLegacyValue(RValue* value, CStream* s)
{
    int32_t kind = 0;
    double number = 0.0;
    RValue text;
    if (!ReadInt32(s, &kind) || !ReadDouble(s, &number) || !ReadStringValue(s, &text)) return false;
    if ((uint32_t(kind) & KIND_MASK) == VALUE_STRING) {
        *value = std::move(text);
    } else {
        value->val = number;
        value->kind = VALUE_REAL;
    }
    return true;
}

bool ReadValueAt(RValue* value, CStream* s, DS_ValueLayout layout, int32_t depth)
{
    RValue_Release(value);
    if (layout == DS_ValueLayout::Legacy) return ReadLegacyValue(value, s);

    int32_t kindWord = 0;
    if (!ReadInt32(s, &kindWord)) return false;
    const uint32_t kind = uint32_t(kindWord);

    if (layout == DS_ValueLayout::X01) {
        switch (kind) {
        case VALUE_REAL:
            value->kind = VALUE_REAL;
            return ReadDouble(s, &value->val);
        case VALUE_STRING: return ReadStringValue(s, value);
        case VALUE_ARRAY: {
            int32_t rows = 0;
            return ReadInt32(s, &rows) && ReadRows(value, s, rows, layout, depth);
        }
        default:
            // No payload. Marks and kinds that would need a payload to be
            // sound (objects, accessors, vectors) are not trusted.
            if (IsPayloadFreeKind(kind)) value->kind = kind;
            return true;
        }
    }

    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        value->kind = kind;
        return ReadDouble(s, &value->val);
    case VALUE_STRING: return ReadStringValue(s, value);
    case VALUE_ARRAY: {
        int32_t n = 0;
        if (!ReadInt32(s, &n)) return false;
        if (layout == DS_ValueLayout::Current) return ReadElements(value, s, n, layout, depth);
        if (n != 1) return ReadRows(value, s, n, layout, depth);
        int32_t length = 0;
        return ReadInt32(s, &length) && ReadElements(value, s, length, layout, depth);
    }
    case VALUE_PTR:
    case VALUE_INT64:
        value->kind = kind;
        return ReadInt64(s, &value->v64);
    case VALUE_UNDEFINED: return true;
    case VALUE_INT32: {
        int32_t number = 0;
        if (!ReadInt32(s, &number)) return false;
        value->v32 = number;
        value->kind = VALUE_INT32;
        return true;
    }
    default:
        g_ErrorConsole.Output("Attempting to ReadValue for unsupported type %d\n", kindWord);
        return true;
    }
}

void WriteValueAt(CStream* s, const RValue& value, int32_t depth)
{
    const uint32_t kind = value.kind & KIND_MASK;
    s->WriteInteger(int32_t(kind));
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL: s->WriteReal(value.val); break;
    case VALUE_STRING: {
        const RefString* text = value.pRefString;
        const int32_t length = text && text->text ? text->length : 0;
        s->WriteInteger(length);
        if (length > 0) s->WriteBytes(text->text, length);
        break;
    }
    case VALUE_ARRAY: {
        RefDynamicArrayOfRValue* array = value.pArray;
        const int32_t length = array && depth < DS_TEXT_MAX_DEPTH ? array->length : 0;
        s->WriteInteger(length);
        for (int32_t i = 0; i < length; ++i) WriteValueAt(s, array->items[i], depth + 1);
        break;
    }
    // Pointers are 8 bytes here: all of them is kept.
    case VALUE_PTR:
    case VALUE_INT64: s->WriteInteger64(value.v64); break;
    case VALUE_UNDEFINED: break;
    case VALUE_INT32: s->WriteInteger(value.v32); break;
    default:
        g_ErrorConsole.Output("Attempting to WriteValue for unsupported type %d\n", int32_t(value.kind));
        break;
    }
}

// --- Framing ---------------------------------------------------------------------

char* HandOut(CStream* s, char** text)
{
    char* hex = s->ToHexString();
    if (text) *text = hex;
    return hex;
}

DS_ValueLayout LayoutOf(int32_t version, bool legacy)
{
    if (legacy) return DS_ValueLayout::Legacy;
    switch (version % 10) {
    case 1: return DS_ValueLayout::X01;
    case 2: return DS_ValueLayout::X02;
    default: return DS_ValueLayout::Current;
    }
}

// Loads text into s and reads a version of the class (current - 2 ..
// current); false for anything else.
bool OpenText(CStream* s, const char* text, int32_t currentVersion, bool legacy, DS_ValueLayout* layout)
{
    s->FromHexString(text);
    int32_t version = 0;
    if (!ReadInt32(s, &version) || version < currentVersion - 2 || version > currentVersion) return false;
    *layout = LayoutOf(version, legacy);
    return true;
}

// count values, each checked against the bytes left.
bool ReadValues(CStream* s, int64_t count, DS_ValueLayout layout, std::vector<RValue>* values)
{
    if (!CountFits(*s, count, MinValueBytes(layout))) return false;
    values->resize(size_t(count));
    for (RValue& value : *values) {
        if (!ReadValue(&value, s, layout)) return false;
    }
    return true;
}

// An int32 count, then that many values.
bool ReadCountedValues(CStream* s, DS_ValueLayout layout, int32_t* count, std::vector<RValue>* values)
{
    return ReadInt32(s, count) && ReadValues(s, *count, layout, values);
}

// The old map text: entries "T:key:value" separated by ','; (T - '0') bit 0
// makes the key a string field, bit 1 the value. An entry cut off before its
// value field is dropped.
void ReadOldMapText(CDS_Map* map, const char* text)
{
    const char* p = text;
    while (*p) {
        const int32_t type = *p - '0';
        if (!*++p) break;
        ++p;
        RValue fields[2];
        for (int32_t f = 0; f < 2; ++f) {
            if (f == 1) {
                if (!*p) return;
                ++p;
            }
            if (type & (1 << f)) {
                char* field = DS_ReadHexString(&p);
                RValue_NewString(&fields[f], field);
                MemoryManager::Free(field);
            } else {
                fields[f].val = DS_ReadHexReal(&p);
                fields[f].kind = VALUE_REAL;
            }
        }
        map->Insert(fields[0], fields[1]);
        if (!*p) break;
        ++p;
    }
}

int32_t HexNibble(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

size_t FieldLength(const char* p)
{
    size_t n = 0;
    while (p[n] && p[n] != ':' && p[n] != ',') ++n;
    return n;
}

uint8_t HexByte(const char* pair)
{
    return uint8_t(HexNibble(pair[0]) << 4 | HexNibble(pair[1]));
}

} // namespace

void WriteValue(CStream* stream, const RValue& value)
{
    WriteValueAt(stream, value, 0);
}

bool ReadValue(RValue* value, CStream* stream, DS_ValueLayout layout)
{
    if (ReadValueAt(value, stream, layout, 0)) return true;
    RValue_Release(value);
    return false;
}

double DS_ReadHexReal(const char** cursor)
{
    const size_t length = FieldLength(*cursor);
    const size_t pairs = length / 2 < 8 ? length / 2 : 8;
    uint8_t bytes[8] = {};
    for (size_t i = 0; i < pairs; ++i) bytes[7 - i] = HexByte(*cursor + 2 * i);
    *cursor += length;
    double number = 0.0;
    std::memcpy(&number, bytes, sizeof number);
    return number;
}

char* DS_ReadHexString(const char** cursor)
{
    const size_t length = FieldLength(*cursor);
    char* text = static_cast<char*>(MemoryManager::Alloc(length / 2 + 1, __FILE__, __LINE__, true));
    for (size_t i = 0; i < length / 2; ++i) text[i] = char(HexByte(*cursor + 2 * i));
    *cursor += length;
    return text;
}

namespace {

// The text of a list or a stack: version, count, entries 0 .. count-1.
template <class Container>
char* WriteCountedText(const Container& container, int32_t version, char** text)
{
    CStream s;
    s.WriteInteger(version);
    s.WriteInteger(container.count);
    for (int32_t i = 0; i < container.count; ++i) WriteValue(&s, container.items[i]);
    return HandOut(&s, text);
}

template <class Container>
bool ReadCountedText(Container* container, const char* text, bool legacy, int32_t version)
{
    CStream s;
    DS_ValueLayout layout;
    int32_t n = 0;
    std::vector<RValue> read;
    if (!OpenText(&s, text, version, legacy, &layout) || !ReadCountedValues(&s, layout, &n, &read)) return false;
    container->Clear();
    container->Reserve(n);
    for (int32_t i = 0; i < n; ++i) container->Store(&container->items[i], read[size_t(i)]);
    container->count = n;
    return true;
}

} // namespace

// --- Writers ------------------------------------------------------------------------

char* CDS_Stack::WriteText(char** text) const
{
    return WriteCountedText(*this, DS_TEXT_VERSION_STACK, text);
}

char* CDS_Queue::WriteText(char** text) const
{
    CStream s;
    s.WriteInteger(DS_TEXT_VERSION_QUEUE);
    s.WriteInteger(tail);
    s.WriteInteger(head);
    s.WriteInteger(capacity);
    for (int32_t i = 0; i < capacity; ++i) WriteValue(&s, items[i]);
    return HandOut(&s, text);
}

char* CDS_List::WriteText(char** text) const
{
    return WriteCountedText(*this, DS_TEXT_VERSION_LIST, text);
}

char* CDS_Map::WriteText(char** text) const
{
    CStream s;
    s.WriteInteger(DS_TEXT_VERSION_MAP);
    s.WriteInteger(Size());
    ForEach([&](const CDS_MapPair* entry) {
        WriteValue(&s, entry->key);
        WriteValue(&s, entry->value);
    });
    return HandOut(&s, text);
}

char* CDS_Priority::WriteText(char** text) const
{
    CStream s;
    s.WriteInteger(DS_TEXT_VERSION_PRIORITY);
    s.WriteInteger(count);
    for (int32_t i = 0; i < count; ++i) WriteValue(&s, priorities[i]);
    for (int32_t i = 0; i < count; ++i) WriteValue(&s, values[i]);
    return HandOut(&s, text);
}

char* DS_WriteGridText(int32_t width, int32_t height, const RValue* cells)
{
    CStream s;
    s.WriteInteger(DS_TEXT_VERSION_GRID);
    s.WriteInteger(width);
    s.WriteInteger(height);
    if (cells) {
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y = 0; y < height; ++y) WriteValue(&s, cells[x + int64_t(y) * width]);
        }
    }
    return s.ToHexString();
}

// --- Readers: every value is read into temporaries before the container
// changes, so a refused text leaves it as it was. ------------------------------

bool CDS_Stack::ReadText(const char* text, bool legacy)
{
    return ReadCountedText(this, text, legacy, DS_TEXT_VERSION_STACK);
}

bool CDS_Queue::ReadText(const char* text, bool legacy)
{
    CStream s;
    DS_ValueLayout layout;
    int32_t newTail = 0;
    int32_t newHead = 0;
    int32_t newCapacity = 0;
    std::vector<RValue> read;
    if (!OpenText(&s, text, DS_TEXT_VERSION_QUEUE, legacy, &layout) || !ReadInt32(&s, &newTail) ||
        !ReadInt32(&s, &newHead) || !ReadInt32(&s, &newCapacity)) {
        return false;
    }
    // The queue's own invariant: live entries head .. tail-1 inside the slots.
    if (newHead < 0 || newHead > newTail || newTail > newCapacity) return false;
    if (!ReadValues(&s, newCapacity, layout, &read)) return false;
    Clear();
    Reserve(newCapacity);
    for (int32_t i = 0; i < newCapacity; ++i) Store(&items[i], read[size_t(i)]);
    tail = newTail;
    head = newHead;
    return true;
}

bool CDS_List::ReadText(const char* text, bool legacy)
{
    return ReadCountedText(this, text, legacy, DS_TEXT_VERSION_LIST);
}

bool CDS_Priority::ReadText(const char* text, bool legacy)
{
    CStream s;
    DS_ValueLayout layout;
    int32_t n = 0;
    std::vector<RValue> readPriorities;
    std::vector<RValue> readValues;
    if (!OpenText(&s, text, DS_TEXT_VERSION_PRIORITY, legacy, &layout) ||
        !ReadCountedValues(&s, layout, &n, &readPriorities) || !ReadValues(&s, n, layout, &readValues)) {
        return false;
    }
    Clear();
    Reserve(n);
    for (int32_t i = 0; i < n; ++i) {
        Store(&priorities[i], readPriorities[size_t(i)]);
        Store(&values[i], readValues[size_t(i)]);
    }
    count = n;
    return true;
}

bool CDS_Map::ReadText(const char* text, bool legacy)
{
    Clear();
    if (!text || !text[0] || !text[1]) return false;
    if (text[1] == ':') {
        ReadOldMapText(this, text);
        return true;
    }
    CStream s;
    DS_ValueLayout layout;
    int32_t n = 0;
    std::vector<RValue> read;
    if (!OpenText(&s, text, DS_TEXT_VERSION_MAP, false, &layout) || !ReadInt32(&s, &n) ||
        !ReadValues(&s, 2 * int64_t(n), layout, &read)) {
        return false;
    }
    for (int32_t i = 0; i < n; ++i) Add(read[2 * size_t(i)], read[2 * size_t(i) + 1]);
    return true;
}

bool DS_ReadGridText(const char* text, bool legacy, int32_t* width, int32_t* height, std::vector<RValue>* cells,
                     bool* oversized)
{
    cells->clear();
    CStream s;
    DS_ValueLayout layout;
    int32_t w = 0;
    int32_t h = 0;
    std::vector<RValue> columns;
    if (!OpenText(&s, text, DS_TEXT_VERSION_GRID, legacy, &layout) || !ReadInt32(&s, &w) || !ReadInt32(&s, &h)) {
        return false;
    }
    const int64_t n = w > 0 && h > 0 ? int64_t(w) * h : 0;
    if (n > DS_GRID_MAX_CELLS) {
        // Refused before the values are read; the caller names the size.
        if (oversized) {
            *oversized = true;
            *width = w;
            *height = h;
        }
        return false;
    }
    if (!ReadValues(&s, n, layout, &columns)) return false;
    cells->resize(size_t(n));
    for (int64_t x = 0; x < (n > 0 ? w : 0); ++x) {
        for (int64_t y = 0; y < h; ++y) (*cells)[size_t(x + y * w)] = std::move(columns[size_t(x * h + y)]);
    }
    *width = w;
    *height = h;
    return true;
}
