// Set-up of engine objects that scripts see as structs: generic "Object"s
// (weak references and other engine records) and built-in classes with a
// shared prototype of native accessors (nine-slice data, animation curves,
// sequence objects). Shared prototypes are made on first use, rooted in the
// root container, and live for one game: the run's shutdown forgets every
// remembered one before its final collection frees them, so the next game
// of the process makes its own. Main thread only.
#pragma once

#include <cstdint>

#include "engine/object/object_base.h"

struct ObjectAccessorEntry {
    const char* name;
    PropertyRoutine getter;
    PropertyRoutine setter; // may be null
};

// Makes object an extensible "Object" with the standard hooks and the shared
// "[[Object]]" prototype.
void JS_InitGenericObject(QXObjectBase* object);

// Makes object an extensible instance of className with the standard hooks.
// The shared prototype in *sharedPrototype (class prototypeClassName, one
// static accessor per entry) is made when the variable is null.
void Object_SetupBuiltinClass(QXObjectBase* object, QXObjectBase** sharedPrototype, const char* className,
                              const char* prototypeClassName, const ObjectAccessorEntry* accessors,
                              int32_t accessorCount);

// Remembers a variable holding a shared object made for one game (a
// prototype, a shared accessor); SharedObjects_Forget sets every remembered
// variable null (the objects are the collector's).
void SharedObject_Remember(QXObjectBase** variable);
void SharedObjects_Forget();
