// Room switching, game start and game end. The room commands only write the
// pending room code; the frame loop acts on it after the present by calling
// SwitchRoom, Run_EndGame and Run_StartGame (restart) or
// Run_LoadGameRequest. A switch ends the current room (Room End, persistent
// instances carried over, the room dropped or kept asleep) and starts the
// next (built from its template or resumed, carried instances placed, new
// instances given Pre-Create, pre-create code, Create and creation code,
// Game Start in the first room, the room's creation code, Room Start).
// Run_ApplyDeferred applies the activation, object, depth and particle-depth
// changes that phases defer. The running rooms belong to the room tables;
// the carry list holds the instances between the two halves of a switch.
// Cameras, layers, the collision tree, particles and the window are called
// directly; the debugger, above this layer, through g_EngineHooks.runtime.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
struct CRoom;


// Ends the current room and starts room index ("SwitchRoom to %s").
void SwitchRoom(int32_t index);
// Starts the game (again after a restart): event lists, the first room of
// the order; a room requested during its start is switched to at once.
void Run_StartGame();
// Room end with the game ending, every running room cleared, the
// extensions finalised, the engine state reset.
void Run_EndGame();
void Run_EndRoom(bool gameEnding);
void Run_StartRoom(int32_t index, bool firstRoom);
// Pending code -300: the code back to -1, input cleared, the game loaded.
void Run_LoadGameRequest();
void Run_ApplyDeferred();
void Run_ProcessRoomActivations();
// The prepare step: game clock rate, lives, cursor sprite, step count and
// transition back to their start values.
bool Run_ResetFrameState();
// Shutdown: frees the instances left in the carry list.
void Run_FreePersistentList();
void Run_SetCurrentRoom(CRoom* room);
// Set at the end of every room start.
bool Run_RoomStarted();
const std::vector<CInstance*>& Run_GetCarryList();
