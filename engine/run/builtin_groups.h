// The registration tables of four built-in groups, each registered whole in
// its fixed order (the order decides the indices compiled code binds): the
// game group (Function_Game_Init, 99 rows), the miscellaneous group
// (Function_Misc_Init), the resource group (InitResourceFunctions: 197
// rows with every run) and the buffer group (Buffer_InitFunctions, 40 rows,
// the vertex-buffer conversions not built yet). The routines live with
// their modules; rows
// of modules not built yet report once when called. The gated runs read the
// header that the first chunk pass has just read. Main thread only.
#pragma once

#include <span>

#include "engine/core/function_table.h"

void Function_Game_Init();
// external_define, external_call and external_free only without -steam and
// header info bit 12; gif_* and gc_* only with header major version 2 or
// later.
void Function_Misc_Init();
void InitResourceFunctions();
// The buffer group's rows, in their order.
std::span<const BuiltinTableRow> Buffer_BuiltinRows();
void Buffer_InitFunctions();
