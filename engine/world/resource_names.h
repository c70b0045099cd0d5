// The script runtime's "resource" object: one property per existing
// resource, its name mapping to its index (a real, attributes 1), kinds in
// the order objects, sprites, sounds, backgrounds, paths, fonts, timelines,
// scripts, rooms, shaders (a later resource of the same name wins). Made
// once at the end of loading, when the header's script-objects option is
// set; resources made later are not added. Main thread only.
#pragma once

// Builds the object and stores it on the global object as "resource"
// (nothing without a global object).
void Resource_CreateNameObject();
// The loader's end-of-load step: Resource_CreateNameObject when the header
// has the script-objects option.
void Resource_CreateNameObjectIfEnabled();
