#include "engine/object/script_objects.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "the script object runtime's built-in objects";

} // namespace

void Global_InitObject() { NotBuilt_Report(kModule, "Global_InitObject"); }
void String_InitPrototype() { NotBuilt_Report(kModule, "String_InitPrototype"); }
void Date_InitPrototype() { NotBuilt_Report(kModule, "Date_InitPrototype"); }
void RegExp_InitPrototype() { NotBuilt_Report(kModule, "RegExp_InitPrototype"); }
bool String_CreateWrapper(RValue*, const RValue&)
{
    NotBuilt_Report(kModule, "String_CreateWrapper");
    return false;
}

void JS_RegExpFree(void*) { NotBuilt_Report(kModule, "JS_RegExpFree"); }
