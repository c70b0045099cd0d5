// The routines behind the functions of the Object constructor
// ("getPrototypeOf", "keys", "defineProperty", "freeze", ...), the Object
// prototype's methods ("toString", "hasOwnProperty", ...) and Object called
// and constructed. Wrong argument kinds throw the TypeError "NoMessage". A
// routine that runs script code returns at once when it answers 2 (an
// exception is pending). Built-in routine signature; main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

#define JS_OBJECT_ROUTINE(name) void name(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

JS_OBJECT_ROUTINE(F_JS_Object_getPrototypeOf);
JS_OBJECT_ROUTINE(F_JS_Object_getOwnPropertyDescriptor);
JS_OBJECT_ROUTINE(F_JS_Object_getOwnPropertyNames);
JS_OBJECT_ROUTINE(F_JS_Object_keys);
JS_OBJECT_ROUTINE(F_JS_Object_create);
JS_OBJECT_ROUTINE(F_JS_Object_defineProperty);
JS_OBJECT_ROUTINE(F_JS_Object_defineProperties);
JS_OBJECT_ROUTINE(F_JS_Object_seal);
JS_OBJECT_ROUTINE(F_JS_Object_freeze);
JS_OBJECT_ROUTINE(F_JS_Object_preventExtensions);
JS_OBJECT_ROUTINE(F_JS_Object_isSealed);
JS_OBJECT_ROUTINE(F_JS_Object_isFrozen);
JS_OBJECT_ROUTINE(F_JS_Object_isExtensible);

JS_OBJECT_ROUTINE(F_JS_ObjectPrototype_toString);
JS_OBJECT_ROUTINE(F_JS_ObjectPrototype_toLocaleString);
JS_OBJECT_ROUTINE(F_JS_ObjectPrototype_valueOf);
JS_OBJECT_ROUTINE(F_JS_ObjectPrototype_hasOwnProperty);
JS_OBJECT_ROUTINE(F_JS_ObjectPrototype_isPrototypeOf);
JS_OBJECT_ROUTINE(F_JS_ObjectPrototype_propertyIsEnumerable);

// Object called as a function and as a constructor.
JS_OBJECT_ROUTINE(F_JS_Object_Call);
JS_OBJECT_ROUTINE(F_JS_Object_Construct);

#undef JS_OBJECT_ROUTINE
