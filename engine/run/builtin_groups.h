// The registration tables of three built-in groups, each registered whole
// and in its fixed order, since the order decides the indices compiled code
// binds: the game group (Function_Game_Init: motion, collision, instance,
// room and game built-ins, 99 rows), the miscellaneous group
// (Function_Misc_Init: events, external calls, debug, GIF, alarms,
// variables, collector, clipboard, dates, game speed) and the resource
// group (InitResourceFunctions: for now the four script execution rows).
// The routines live with their modules; rows whose module is not built yet
// report once when called. The gated runs read the header that the first
// chunk pass has just read. The composition root adds the three to their
// groups. Main thread only.
#pragma once

void Function_Game_Init();
// external_define, external_call and external_free only without -steam and
// header info bit 12; gif_* and gc_* only with header major version 2 or
// later.
void Function_Misc_Init();
void InitResourceFunctions();
