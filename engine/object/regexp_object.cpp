#include "engine/object/regexp_object.h"

#include <pcre.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/object/array_objects.h"
#include "engine/object/gc.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/regexp_match.h"
#include "engine/object/script_ref.h"

namespace {

constexpr int32_t kMethodAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr int32_t kElementAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr const char* kPatternError = "Could not convert pattern argument to a string in new RegExp";

const JSMethodRow kMethods[] = {
    {"toString", F_JS_RegExpPrototype_toString, 0},
    {"exec", F_JS_RegExpPrototype_exec, 1},
    {"test", F_JS_RegExpPrototype_test, 1},
};

const RValue& Arg(int32_t argc, const RValue* args, int32_t i) { return i < argc ? args[i] : g_UndefinedValue; }

bool IsRegExp(const QXObjectBase* object)
{
    return object && object->className && std::strcmp(object->className, "RegExp") == 0;
}


// "g", "i", "m" for the flags that are true, in that order.
std::string FlagsOf(QXObjectBase* regexp)
{
    std::string flags;
    if (RegExp_Flag(regexp, "global")) flags += 'g';
    if (RegExp_Flag(regexp, "ignoreCase")) flags += 'i';
    if (RegExp_Flag(regexp, "multiline")) flags += 'm';
    return flags;
}

// value as text into *text; false after the TypeError message (or with an
// exception pending).
bool TextOf(const RValue& value, std::string* text, const char* message)
{
    RValue converted;
    const int32_t answer = JS_ToString(&converted, value);
    if (answer == 1) JS_ThrowTypeError(message);
    if (answer != 0) return false;
    const char* chars = RValue_GetString(converted);
    text->assign(chars ? chars : "");
    return true;
}

// What exec and test share: the class check, the subject and the search
// from "lastIndex" (global) or 0. Answers the pairs found (-1 none, -2
// when the method must stop).
int32_t Search(CInstance* self, int32_t argc, RValue* args, RValue* subject, std::vector<int>* vector)
{
    QXObjectBase* regexp = Builtin_AsObject(self);
    if (!IsRegExp(regexp)) {
        JS_ThrowTypeError("NoMessage");
        return -2;
    }
    const int32_t answer = JS_ToString(subject, Arg(argc, args, 0));
    if (answer == 1) JS_ThrowTypeError(kPatternError);
    if (answer != 0) return -2;
    const char* text = RValue_GetString(*subject);
    const int32_t length = text ? int32_t(std::strlen(text)) : 0;
    const int32_t start = RegExp_Flag(regexp, "global") ? RegExp_LastIndex(regexp) : 0;
    *vector = RegExp_NewVector(regexp);
    if (start < 0 || start > length) return -1;
    return RegExp_Search(regexp, text ? text : "", length, start, *vector, "unkown error\n");
}

void PutLastIndex(QXObjectBase* regexp, double value, bool throwFlag)
{
    RValue index;
    RValue_SetReal(&index, value);
    JS_PutProperty(regexp, index, "lastIndex", throwFlag);
}

} // namespace

bool RegExp_Flag(QXObjectBase* regexp, const char* name)
{
    RValue value;
    JS_GetProperty(regexp, &value, name);
    return value.Kind() != VALUE_UNSET && RValue_ToBool(value);
}

int32_t RegExp_LastIndex(QXObjectBase* regexp)
{
    RValue value;
    JS_GetProperty(regexp, &value, "lastIndex");
    return value.Kind() == VALUE_UNSET ? 0 : RValue_ToInt32(value);
}

bool RegExp_IsObject(const RValue& value)
{
    return value.Kind() == VALUE_OBJECT && IsRegExp(value.pObj);
}

void JS_RegExpFree(void* compiled)
{
    if (compiled) pcre_free(compiled);
}

void RegExp_InitPrototype()
{
    if (g_JSRegExpPrototype) return;
    QXObjectBase* prototype = JS_NewPrototype("RegExp", g_JSObjectPrototype);
    JS_AddMethods(prototype, kMethods, kMethodAttributes);
    g_JSRegExpPrototype = prototype;
    CScriptRef* constructor =
        JS_CreateConstructor(RegExp_Construct, RegExp_Construct, 2, prototype, kMethodAttributes, 0);
    JS_AddGlobal("RegExp", constructor);
}

void RegExp_Construct(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RValue& pattern = Arg(argc, args, 0);
    const RValue& flagsArgument = Arg(argc, args, 1);
    std::string source;
    std::string flags;
    if (RegExp_IsObject(pattern)) {
        if (flagsArgument.Kind() != VALUE_UNDEFINED) {
            JS_ThrowTypeError("flags is not undefined at RegExp construction");
            return;
        }
        RValue patternSource;
        JS_GetProperty(pattern.pObj, &patternSource, "source");
        if (!TextOf(patternSource, &source, kPatternError)) return;
        flags = FlagsOf(pattern.pObj);
    } else {
        if (pattern.Kind() != VALUE_UNDEFINED && !TextOf(pattern, &source, kPatternError)) return;
        if (flagsArgument.Kind() != VALUE_UNDEFINED &&
            !TextOf(flagsArgument, &flags, "Could not convert flags argument to a string in new RegExp")) {
            return;
        }
    }
    bool global = false, ignoreCase = false, multiline = false;
    bool malformed = false;
    for (const char flag : flags) {
        bool* seen = flag == 'g' ? &global : flag == 'i' ? &ignoreCase : flag == 'm' ? &multiline : nullptr;
        if (!seen || *seen) malformed = true;
        else *seen = true;
    }
    QXObjectBase* regexp = JS_CreateObject(result);
    GCContextScope keep(regexp);
    regexp->className = "RegExp";
    regexp->prototype = g_JSRegExpPrototype;
    GC_WriteBarrier(regexp, g_JSRegExpPrototype);
    if (malformed) JS_ThrowSyntaxError("malformed flags in RegExp");
    const int options = PCRE_JAVASCRIPT_COMPAT | (ignoreCase ? PCRE_CASELESS : 0) | (multiline ? PCRE_MULTILINE : 0);
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* code = pcre_compile(source.c_str(), options, &error, &errorOffset, nullptr);
    if (!code) {
        JS_ThrowSyntaxError(error ? error : "NoMessage");
        return;
    }
    regexp->regexCode = code;
    regexp->regexExtra = pcre_study(code, 0, &error);
    regexp->AddString("source", source.c_str(), 0);
    regexp->AddBool("global", global, 0);
    regexp->AddBool("ignoreCase", ignoreCase, 0);
    regexp->AddBool("multiline", multiline, 0);
    regexp->AddReal("lastIndex", 0, RVFLAG_WRITABLE);
}

void F_JS_RegExpPrototype_exec(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue subject;
    std::vector<int> vector;
    const int32_t pairs = Search(self, argc, args, &subject, &vector);
    if (pairs == -2) return;
    QXObjectBase* regexp = Builtin_AsObject(self);
    if (pairs < 0) {
        PutLastIndex(regexp, 0, false);
        RValue_Release(result);
        result->kind = VALUE_NULL;
        return;
    }
    PutLastIndex(regexp, vector[1], true);
    const char* text = RValue_GetString(subject);
    const int32_t groups = RegExp_GroupCount(regexp);
    if (!JS_CreateArray(result, groups + 1)) return;
    QXObjectBase* array = result->pObj;
    GCContextScope keep(array);
    RValue index;
    RValue_SetReal(&index, vector[0]);
    array->AddValue("index", index, kElementAttributes);
    array->AddValue("input", subject, kElementAttributes);
    QXObjectBase* store = Array_GetStore(array);
    for (int32_t i = 0; i <= groups; ++i) {
        RValue element;
        const int start = i < pairs ? vector[size_t(2 * i)] : -1;
        if (start >= 0) {
            const std::string part(text + start, size_t(vector[size_t(2 * i + 1)] - start));
            RValue_NewString(&element, part.c_str());
        }
        JS_ArrayStoreElement(store, i, element);
        store->slots[i].flags = kElementAttributes;
    }
}

void F_JS_RegExpPrototype_test(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue subject;
    std::vector<int> vector;
    const int32_t pairs = Search(self, argc, args, &subject, &vector);
    if (pairs == -2) return;
    RValue_SetBool(result, pairs >= 0);
}

void F_JS_RegExpPrototype_toString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    QXObjectBase* regexp = Builtin_AsObject(self);
    if (!IsRegExp(regexp)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    RValue source;
    JS_GetProperty(regexp, &source, "source");
    std::string text;
    if (!TextOf(source, &text, "NoMessage")) return;
    RValue_SetString(result, ("/" + text + "/" + FlagsOf(regexp)).c_str());
}
