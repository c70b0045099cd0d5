// The debugger link: a connection to an external debugger that receives the
// game's messages and state and can pause the game, set breakpoints and
// restart it. Modules below this layer reach it through g_EngineHooks; the
// frame loop calls it directly. The link is not built yet: no debugger ever
// connects, so the game never waits for one or pauses, and messages have
// nowhere to go; each routine reports once that it is not built. Main
// thread only.
#pragma once

#include <cstdint>

// Message types of Debug_QueueMessage.
constexpr int32_t DEBUG_MESSAGE_GAME_FLOW = 2;

// Queues a text message of a type for the connected debugger.
void Debug_QueueMessage(int32_t type, const char* text);
// The per-frame service of the link, after the frame.
void Debug_ServiceFrame();
// The link's part of a game restart.
void Debugger_Restart();
// True while the game waits for a debugger to connect (no room starts).
bool Debugger_IsWaiting();
// True while a connected debugger holds the game.
bool Debugger_IsPaused();
// True while a debugger is connected.
bool Debugger_IsConnected();
// Sends an error report and serves the link until the debugger answers.
void Debugger_SendError(const char* text);
// "VM Init": the watches of an earlier run forgotten.
void Debugger_ResetWatches();
