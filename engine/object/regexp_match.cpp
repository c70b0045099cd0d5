#include "engine/object/regexp_match.h"

#include <pcre.h>

#include <cstring>

#include "engine/core/console.h"
#include "engine/core/conversions.h"
#include "engine/core/global_scope.h"
#include "engine/core/string_builder.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/object_base.h"
#include "engine/object/runtime_hooks.h"

namespace {

const char* ErrorText(int32_t code, const char* unknownText)
{
    switch (code) {
    case PCRE_ERROR_NULL: return "PCRE_ERROR_NULL error\n";
    case PCRE_ERROR_BADOPTION: return "PCRE_ERROR_BADOPTION error\n";
    case PCRE_ERROR_BADMAGIC: return "PCRE_ERROR_BADMAGIC error\n";
    case PCRE_ERROR_UNKNOWN_NODE: return "PCRE_ERROR_UNKNOWN_NODE error\n";
    case PCRE_ERROR_NOMEMORY: return "PCRE_ERROR_NOMEMORY error\n";
    default: return unknownText;
    }
}

void PutLastIndex(QXObjectBase* regexp, double value, bool throwFlag)
{
    RValue index;
    RValue_SetReal(&index, value);
    JS_PutProperty(regexp, index, "lastIndex", throwFlag);
}

// The subject bytes [from, to) (nothing for an empty or inverted range).
void AppendRange(StringBuilder& out, const char* subject, int32_t from, int32_t to)
{
    if (to > from) out.AppendBytes(subject + from, to - from);
}

// Template text for one match; s is the subject, pos the replacement's start.
void AppendTemplate(StringBuilder& out, const char* pattern, const char* s, int32_t pos, const RegExpMatch& match)
{
    const int32_t count = int32_t(match.captures.size());
    const RegExpCapture& whole = match.captures[0];
    const auto capture = [&](int32_t n) {
        if (n < count && match.captures[size_t(n)].hasText) out.Append(match.captures[size_t(n)].text.c_str());
    };
    for (const char* p = pattern; *p; ++p) {
        if (*p != '$') {
            out.AppendBytes(p, 1);
            continue;
        }
        const char next = p[1];
        if (next == 0) {
            out.Append("$");
            break;
        }
        ++p;
        if (next == '$') {
            out.Append("$");
        } else if (next == '&') {
            capture(0);
        } else if (next == '`') {
            AppendRange(out, s, pos, whole.start);
        } else if (next == '\'') {
            out.Append(s + whole.end);
        } else if (next >= '0' && next <= '9') {
            int32_t n = next - '0';
            if (count >= 10 && p[1] >= '0' && p[1] <= '9') {
                n = n * 10 + (p[1] - '0');
                ++p;
            }
            capture(n);
        } else {
            out.AppendBytes(p - 1, 2);
        }
    }
}

} // namespace

int32_t RegExp_GroupCount(const QXObjectBase* regexp)
{
    int groups = 0;
    if (!regexp || !regexp->regexCode) return 0;
    if (pcre_fullinfo(static_cast<const pcre*>(regexp->regexCode), static_cast<const pcre_extra*>(regexp->regexExtra),
                      PCRE_INFO_CAPTURECOUNT, &groups) != 0) {
        return 0;
    }
    return groups;
}

std::vector<int> RegExp_NewVector(const QXObjectBase* regexp)
{
    return std::vector<int>(size_t(3 * (RegExp_GroupCount(regexp) + 1)), -1);
}

int32_t RegExp_Search(const QXObjectBase* regexp, const char* subject, int32_t length, int32_t start,
                      std::vector<int>& vector, const char* unknownText)
{
    const int32_t answer = pcre_exec(static_cast<const pcre*>(regexp ? regexp->regexCode : nullptr),
                                     static_cast<const pcre_extra*>(regexp ? regexp->regexExtra : nullptr),
                                     subject, length, start, 0, vector.data(), int(vector.size()));
    if (answer >= 0) return answer == 0 ? int32_t(vector.size() / 3) : answer;
    if (answer != PCRE_ERROR_NOMATCH) g_OutputConsole.Output("%s", ErrorText(answer, unknownText));
    return -1;
}

int32_t RegExp_ExecAt(QXObjectBase* regexp, const char* subject, int32_t length, std::vector<int>& vector,
                      int32_t* pairs, int32_t start)
{
    if (start >= 0 && start <= length) {
        const int32_t found = RegExp_Search(regexp, subject, length, start, vector, "unkown error\n");
        if (found > 0) {
            *pairs = found;
            PutLastIndex(regexp, vector[1], true);
            return vector[1];
        }
    }
    PutLastIndex(regexp, 0, false);
    return -1;
}

RegExpMatch RegExp_RecordMatch(const char* subject, const std::vector<int>& vector, int32_t pairs)
{
    RegExpMatch match;
    match.captures.resize(size_t(pairs));
    for (int32_t i = 0; i < pairs; ++i) {
        RegExpCapture& capture = match.captures[size_t(i)];
        capture.start = vector[size_t(2 * i)];
        capture.end = vector[size_t(2 * i + 1)];
        if (capture.start < 0) continue;
        capture.hasText = true;
        capture.text.assign(subject + capture.start, size_t(capture.end - capture.start));
    }
    return match;
}

void RegExp_ExpandReplacement(StringBuilder& out, bool isFunction, const RValue& replace, const RValue& subject,
                              int32_t start, const std::vector<RegExpMatch>& matches)
{
    const char* s = subject.Kind() == VALUE_STRING ? RValue_GetString(subject) : nullptr;
    if (!s) s = "";
    const int32_t length = int32_t(std::strlen(s));
    // The template is copied: a replace function could change what the
    // replace value's text is.
    const std::string pattern = !isFunction && replace.Kind() == VALUE_STRING && RValue_GetString(replace)
                                    ? RValue_GetString(replace)
                                    : "";
    QXObjectBase* global = Global_GetObject();
    for (size_t k = 0; k < matches.size(); ++k) {
        const RegExpMatch& match = matches[k];
        const int32_t matchStart = match.captures[0].start;
        const int32_t matchEnd = match.captures[0].end;
        const int32_t next = k + 1 < matches.size() ? matches[k + 1].captures[0].start : length;
        if (k == 0) AppendRange(out, s, start, matchStart);
        if (isFunction) {
            const int32_t count = int32_t(match.captures.size());
            std::vector<RValue> args(size_t(count + 2));
            for (int32_t i = 0; i < count; ++i) {
                const RegExpCapture& capture = match.captures[size_t(i)];
                RValue_NewString(&args[size_t(i)], capture.hasText ? capture.text.c_str() : "");
            }
            RValue_SetReal(&args[size_t(count)], matchStart);
            args[size_t(count + 1)] = subject;
            RValue called;
            if (replace.Kind() == VALUE_OBJECT && replace.pObj && JS_IsCallable(replace)) {
                JS_CallFunction(global, global, &called, replace.pObj, count + 2, args.data());
            }
            // A throwing function leaves its exception pending; the text goes on
            // without its result.
            if (!JS_GetExceptionState().unwinding) out.AppendValue(called);
        } else {
            AppendTemplate(out, pattern.c_str(), s, start, match);
        }
        AppendRange(out, s, matchEnd, next);
    }
}
