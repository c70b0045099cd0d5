// The registration tables of three built-in groups, each registered whole in
// its fixed order (the order decides the indices compiled code binds): the
// game group (Function_Game_Init, 99 rows), the miscellaneous group
// (Function_Misc_Init) and the resource group (InitResourceFunctions: 197
// rows with every run). The routines live with their modules; rows
// of modules not built yet report once when called. The gated runs read the
// header that the first chunk pass has just read. Main thread only.
#pragma once

void Function_Game_Init();
// external_define, external_call and external_free only without -steam and
// header info bit 12; gif_* and gc_* only with header major version 2 or
// later.
void Function_Misc_Init();
void InitResourceFunctions();
