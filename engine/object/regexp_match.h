// Matching of the script runtime's regular expressions over the bytes of a
// UTF-8 text (PCRE without UTF-8 mode: every offset is a byte offset), the
// match loop that keeps a RegExp object's "lastIndex", and the expansion of
// replacement templates and replacement functions. Match vectors hold
// 3 x (groups + 1) ints, so every group of any pattern is reported. A search
// from byte i that finds nothing is final (PCRE already tried every later
// start). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QXObjectBase;
struct RValue;
struct StringBuilder;

// One match for "replace": count pairs as PCRE reported them (pair 0 the
// whole match); a group that took no part has start -1 and no text.
struct RegExpCapture {
    int32_t start = -1;
    int32_t end = -1;
    bool hasText = false;
    std::string text;
};
struct RegExpMatch {
    std::vector<RegExpCapture> captures;
};

// The number of capture groups of a RegExp object's compiled pattern (0
// without one).
int32_t RegExp_GroupCount(const QXObjectBase* regexp);
// A match vector that holds every group of regexp.
std::vector<int> RegExp_NewVector(const QXObjectBase* regexp);
// One PCRE search of subject[0, length) from byte start: the number of pairs
// set (at least 1), or -1 for no match. Any other PCRE answer writes its line
// to the output console ("PCRE_ERROR_NULL error\n" ... or unknownText) and
// counts as no match.
int32_t RegExp_Search(const QXObjectBase* regexp, const char* subject, int32_t length, int32_t start,
                      std::vector<int>& vector, const char* unknownText);
// The match loop: a search from start (0 <= start <= length, else none).
// A match puts "lastIndex" = its end (throw flag set), sets *pairs and
// answers the end; none puts "lastIndex" = 0 (throw flag clear) and answers
// -1.
int32_t RegExp_ExecAt(QXObjectBase* regexp, const char* subject, int32_t length, std::vector<int>& vector,
                      int32_t* pairs, int32_t start);
// The match record of a search that set pairs pairs of vector.
RegExpMatch RegExp_RecordMatch(const char* subject, const std::vector<int>& vector, int32_t pairs);

// Appends to out subject from start with every recorded match replaced: by
// the template text of replace ($$, $&, $`, $', $n and $nn) or, when
// isFunction, by the text of replace called (self the global object) with
// the match, its groups, its start and subject.
void RegExp_ExpandReplacement(StringBuilder& out, bool isFunction, const RValue& replace, const RValue& subject,
                              int32_t start, const std::vector<RegExpMatch>& matches);
