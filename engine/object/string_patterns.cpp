#include "engine/object/string_patterns.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/global_scope.h"
#include "engine/core/string_builder.h"
#include "engine/object/array_objects.h"
#include "engine/object/gc.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/object_base.h"
#include "engine/object/regexp_match.h"
#include "engine/object/regexp_object.h"
#include "engine/object/runtime_hooks.h"
#include "engine/object/string_object.h"

namespace {

constexpr size_t kMaxReplaceMatches = 100;
constexpr uint32_t kMatchAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

const RValue& Arg(int32_t argc, const RValue* args, int32_t i) { return i < argc ? args[i] : g_UndefinedValue; }

// Self as text: its bytes and byte length.
struct Subject {
    RValue value;
    const char* text = "";
    int32_t length = 0;

    bool Read(CInstance* self)
    {
        if (!String_SelfText(self, &value)) return false;
        const char* chars = RValue_GetString(value);
        text = chars ? chars : "";
        length = int32_t(std::strlen(text));
        return true;
    }
};

const char* Chars(const RValue& text)
{
    const char* chars = RValue_GetString(text);
    return chars ? chars : "";
}

// The RegExp object of a pattern argument: itself, or one made from it with
// no flags; null when construction raised.
QXObjectBase* ExpressionOf(const RValue& pattern, RValue* holder)
{
    if (RegExp_IsObject(pattern)) {
        *holder = pattern;
    } else {
        RValue argument(pattern);
        RegExp_Construct(holder, nullptr, nullptr, 1, &argument);
    }
    return RegExp_IsObject(*holder) ? holder->pObj : nullptr;
}


void PutLastIndex(QXObjectBase* regexp, double value)
{
    RValue index;
    RValue_SetReal(&index, value);
    JS_PutProperty(regexp, index, "lastIndex", false);
}

// Appends value as element *count of array.
void Append(QXObjectBase* array, int32_t* count, const RValue& value, uint32_t attributes)
{
    QXObjectBase* store = Array_GetStore(array);
    if (!store || !JS_ArrayStoreElement(store, *count, value)) return;
    store->slots[*count].flags = attributes;
    ++*count;
}

void AppendBytes(QXObjectBase* array, int32_t* count, const char* from, int32_t length)
{
    RValue piece;
    RValue_NewString(&piece, std::string(from, size_t(length > 0 ? length : 0)).c_str());
    Append(array, count, piece, RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
}

// The plain-text template of a replace: $$, $&, $` and $'; any other "$x" is
// copied, a final "$" stays.
void AppendPlainTemplate(StringBuilder& out, const char* pattern, const Subject& s, int32_t at, int32_t end)
{
    for (const char* p = pattern; *p; ++p) {
        if (*p != '$' || p[1] == 0) {
            out.AppendBytes(p, 1);
            continue;
        }
        const char next = *++p;
        if (next == '$') out.Append("$");
        else if (next == '&') out.AppendBytes(s.text + at, end - at);
        else if (next == '`') out.AppendBytes(s.text, at);
        else if (next == '\'') out.AppendBytes(s.text + end, s.length - end);
        else out.AppendBytes(p - 1, 2);
    }
}

void ReplaceText(RValue* result, const Subject& s, const RValue& pattern, const RValue& replacement)
{
    RValue search;
    if (!String_ArgumentText(pattern, &search)) return;
    const char* needle = Chars(search);
    const char* found = std::strstr(s.text, needle);
    if (!found) {
        result->AssignValue(s.value);
        return;
    }
    const int32_t at = int32_t(found - s.text);
    const int32_t end = at + int32_t(std::strlen(needle));
    StringBuilder out;
    out.AppendBytes(s.text, at);
    if (JS_IsCallable(replacement)) {
        RValue args[3];
        args[0] = search;
        RValue_SetReal(&args[1], at);
        args[2] = s.value;
        RValue called;
        QXObjectBase* global = Global_GetObject();
        JS_CallFunctionValue(global, &called, replacement, 3, args);
        if (JS_GetExceptionState().unwinding) return;
        RValue text;
        if (!String_ArgumentText(called, &text)) return;
        out.Append(Chars(text));
    } else {
        RValue text;
        if (!String_ArgumentText(replacement, &text)) return;
        AppendPlainTemplate(out, Chars(text), s, at, end);
    }
    out.AppendBytes(s.text + end, s.length - end);
    RValue_SetString(result, out.Text());
}

void ReplaceExpression(RValue* result, const Subject& s, QXObjectBase* regexp, const RValue& replacement)
{
    const bool global = RegExp_Flag(regexp, "global");
    const bool isFunction = JS_IsCallable(replacement);
    RValue replaceText;
    if (!isFunction && !String_ArgumentText(replacement, &replaceText)) return;
    std::vector<int> vector = RegExp_NewVector(regexp);
    std::vector<RegExpMatch> matches;
    int32_t pairs = 0;
    if (global) {
        PutLastIndex(regexp, 0);
        for (int32_t start = 0;;) {
            const int32_t end = RegExp_ExecAt(regexp, s.text, s.length, vector, &pairs, start);
            if (end < 0) break;
            if (matches.size() < kMaxReplaceMatches) matches.push_back(RegExp_RecordMatch(s.text, vector, pairs));
            // An empty match moves on one byte, so no match is found twice.
            start = end == vector[0] ? end + 1 : end;
        }
    } else if (RegExp_ExecAt(regexp, s.text, s.length, vector, &pairs, 0) >= 0) {
        matches.push_back(RegExp_RecordMatch(s.text, vector, pairs));
    }
    if (matches.empty()) {
        result->AssignValue(s.value);
        return;
    }
    StringBuilder out;
    RegExp_ExpandReplacement(out, isFunction, isFunction ? replacement : replaceText, s.value, 0, matches);
    RValue_SetString(result, out.Text());
}

// The limit of split: -1 for none (no argument, undefined, or a negative
// number, which as uint32 lies past any element count); -2 when the
// conversion raised.
double SplitLimit(int32_t argc, RValue* args)
{
    const RValue& limit = Arg(argc, args, 1);
    if (argc < 2 || limit.Kind() == VALUE_UNDEFINED) return -1;
    RValue number;
    const int32_t answer = JS_ToUint32(&number, limit);
    if (answer == 1) JS_ThrowTypeError("NoMessage");
    if (answer != 0) return -2;
    return number.val < 0 ? -1 : number.val;
}

void SplitText(QXObjectBase* array, const Subject& s, const char* separator, double limit)
{
    int32_t count = 0;
    const int32_t separatorLength = int32_t(std::strlen(separator));
    if (s.length == 0) {
        if (separatorLength != 0) AppendBytes(array, &count, s.text, 0);
        return;
    }
    int32_t piece = 0;
    for (int32_t i = 0; i < s.length;) {
        int32_t end = 0;
        if (Text_FindAt(s.text, s.length, i, separator, separatorLength, &end) && end != piece) {
            AppendBytes(array, &count, s.text + piece, i - piece);
            if (count == limit) return;
            piece = i = end;
        } else {
            ++i;
        }
    }
    AppendBytes(array, &count, s.text + piece, s.length - piece);
}

void SplitExpression(QXObjectBase* array, const Subject& s, QXObjectBase* regexp, double limit)
{
    int32_t count = 0;
    std::vector<int> vector = RegExp_NewVector(regexp);
    if (s.length == 0) {
        if (RegExp_Search(regexp, s.text, 0, 0, vector, "unkown error\n") < 0) AppendBytes(array, &count, s.text, 0);
        return;
    }
    const int32_t groups = RegExp_GroupCount(regexp);
    int32_t piece = 0;
    for (int32_t i = 0; i < s.length;) {
        const int32_t pairs = RegExp_Search(regexp, s.text, s.length, i, vector, "unkown error\n");
        ++i;
        // No match from i means none later either: the rest is the last piece.
        if (pairs < 0) break;
        const int32_t begin = vector[0];
        const int32_t end = vector[1];
        if (end == piece) continue;
        AppendBytes(array, &count, s.text + piece, begin - piece);
        if (count == limit) return;
        i = end;
        for (int32_t g = 1; g <= groups; ++g) {
            const int start = g < pairs ? vector[size_t(2 * g)] : -1;
            AppendBytes(array, &count, s.text + (start < 0 ? 0 : start),
                        start < 0 ? 0 : vector[size_t(2 * g + 1)] - start);
            if (count == limit) return;
        }
        piece = end;
    }
    AppendBytes(array, &count, s.text + piece, s.length - piece);
}

} // namespace

bool Text_FindAt(const char* text, int32_t length, int32_t position, const char* needle, int32_t needleLength,
                 int32_t* end)
{
    if (position < 0 || needleLength > length - position) return false;
    if (std::memcmp(text + position, needle, size_t(needleLength)) != 0) return false;
    *end = position + needleLength;
    return true;
}

void F_JS_StringPrototype_match(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    Subject s;
    if (!s.Read(self)) return;
    RValue holder;
    QXObjectBase* regexp = ExpressionOf(Arg(argc, args, 0), &holder);
    if (!regexp) return;
    if (!RegExp_Flag(regexp, "global")) {
        F_JS_RegExpPrototype_exec(result, reinterpret_cast<CInstance*>(regexp), nullptr, 1, &s.value);
        return;
    }
    PutLastIndex(regexp, 0);
    if (!JS_CreateArray(result, 0)) return;
    QXObjectBase* array = result->pObj;
    GCContextScope keep(array);
    int32_t count = 0;
    int32_t noted = 0;
    for (;;) {
        RValue found;
        F_JS_RegExpPrototype_exec(&found, reinterpret_cast<CInstance*>(regexp), nullptr, 1, &s.value);
        if (found.Kind() != VALUE_OBJECT) break;
        int32_t index = RegExp_LastIndex(regexp);
        // An empty match leaves lastIndex where it was: move on one byte.
        if (index == noted) PutLastIndex(regexp, ++index);
        noted = index;
        RValue element;
        RValue key;
        RValue_SetReal(&key, 0);
        JS_ArrayGetElement(&element, found, key);
        Append(array, &count, element, kMatchAttributes);
    }
    if (count == 0) {
        RValue_Release(result);
        result->kind = VALUE_NULL;
    }
}

void F_JS_StringPrototype_replace(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    Subject s;
    if (!s.Read(self)) return;
    const RValue& pattern = Arg(argc, args, 0);
    const RValue& replacement = Arg(argc, args, 1);
    if (RegExp_IsObject(pattern)) ReplaceExpression(result, s, pattern.pObj, replacement);
    else ReplaceText(result, s, pattern, replacement);
}

void F_JS_StringPrototype_search(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    Subject s;
    if (!s.Read(self)) return;
    RValue holder;
    QXObjectBase* regexp = ExpressionOf(Arg(argc, args, 0), &holder);
    if (!regexp) return;
    std::vector<int> vector = RegExp_NewVector(regexp);
    const int32_t pairs = RegExp_Search(regexp, s.text, s.length, 0, vector, "unknown error\n");
    RValue_SetReal(result, pairs > 0 ? vector[0] : -1);
}

void F_JS_StringPrototype_split(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    Subject s;
    if (!s.Read(self)) return;
    const double limit = SplitLimit(argc, args);
    if (limit == -2) return;
    if (!JS_CreateArray(result, 0)) return;
    QXObjectBase* array = result->pObj;
    GCContextScope keep(array);
    const RValue& separator = Arg(argc, args, 0);
    if (argc == 0 || separator.Kind() == VALUE_UNDEFINED) {
        int32_t count = 0;
        Append(array, &count, s.value, RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
        return;
    }
    if (RegExp_IsObject(separator)) {
        if (limit != 0) SplitExpression(array, s, separator.pObj, limit);
        return;
    }
    RValue text;
    if (!String_ArgumentText(separator, &text)) return;
    if (limit != 0) SplitText(array, s, Chars(text), limit);
}
