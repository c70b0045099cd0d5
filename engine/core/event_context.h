// The current event context and the names of events. Event dispatch sets
// event_type, event_number, event_object and event_action around the code it
// runs; the error report and the event_ built-in variables read them. Besides
// event kinds, event_type is EVENT_ROOM_CREATION while room creation code
// runs, EVENT_SHADER_COMPILE while a shader compiles and EVENT_TIMELINE while a
// timeline moment runs (then event_number is the moment and event_object the
// timeline). The name routines return a shared static buffer that the next
// call overwrites. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t EVENT_ROOM_CREATION = -2;
constexpr int32_t EVENT_SHADER_COMPILE = -1;
constexpr int32_t EVENT_TIMELINE = 100000;

extern int32_t event_type;
extern int32_t event_number; // subtype, or the timeline moment
extern int32_t event_object; // object or timeline index
extern int32_t event_action; // action index, 0 unless set

// "Create Event", " Step Event0", "Alarm Event for alarm 3", ... and
// "<Unknown Event>" for kinds without a name. Result valid until the next call.
const char* Event_GetName(int32_t type, int32_t subtype);
const char* Event_GetKeyName(int32_t key);
const char* Event_GetMouseName(int32_t subtype);
const char* Event_GetOtherName(int32_t subtype); // subtypes below 60
const char* Event_GetAsyncName(int32_t subtype); // subtypes 60 and up
