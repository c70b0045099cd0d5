// The event, alarm and game-speed built-ins of the miscellaneous group:
// running another event of self (event_perform, event_user,
// event_perform_object, event_inherited), self's alarms, and the game
// clock's target rate. Events run through the dispatch of
// event_dispatch.h with self and other as given; a self that is not an
// instance runs nothing. The Direct_ forms are what compiled event code
// calls instead of the table. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

class QXObjectBase;

void Direct_event_perform(QXObjectBase* self, QXObjectBase* other, int32_t type, int32_t number);
// The running event's object's parent's event, without testing first that
// the running object exists.
void Direct_event_inherited(QXObjectBase* self, QXObjectBase* other);

ENGINE_BUILTIN(event_inherited);
ENGINE_BUILTIN(event_perform);
// (n): the other event of subtype n + 10.
ENGINE_BUILTIN(event_user);
ENGINE_BUILTIN(event_perform_object);
ENGINE_BUILTIN(alarm_set);
ENGINE_BUILTIN(alarm_get);
// (value, type): type 0 frames per second, type 1 microseconds per frame;
// 0 runs free; a negative value raises "game_set_speed() - game time can't
// run backwards".
ENGINE_BUILTIN(game_set_speed);
// (type): 0 while free running; type 0 the rate, any other type
// microseconds per frame.
ENGINE_BUILTIN(game_get_speed);
