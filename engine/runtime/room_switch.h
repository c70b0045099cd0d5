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
// Services built later come in through g_RoomSwitchHooks (unset: nothing).
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
struct CRoom;

struct RoomSwitchHooks {
    // Debugger link: waiting for a connection (no room starts), and a queued
    // message of a type (2: game flow).
    bool (*debuggerWaiting)() = nullptr;
    void (*debugQueueMessage)(int32_t type, const char* text) = nullptr;
    // Render state restored and saved again at game start.
    void (*restoreRenderState)() = nullptr;
    // Extensions: false stops the game start (or the game end's last steps).
    bool (*extensionsInit)() = nullptr;
    bool (*extensionsFinal)() = nullptr;
    // Cameras: a view's camera takes the room's keep flag; the manager's
    // room end (drops unkept cameras) and room start.
    void (*cameraSetKeep)(int32_t camera, bool keep) = nullptr;
    void (*cameraRoomEnd)() = nullptr;
    void (*cameraRoomStart)(CRoom* room) = nullptr;
    // Layers: the name of the non-dynamic layer an instance is on (null:
    // none), the placement of a carried instance on the layer of that name
    // (made at its depth when missing; null: none), binding and unbinding
    // of a room's layer elements, and a changed depth.
    const char* (*layerNameOf)(CRoom* room, CInstance* instance) = nullptr;
    void (*layerPlaceCarried)(CRoom* room, CInstance* instance, const char* layerName) = nullptr;
    void (*bindLayers)(CRoom* room) = nullptr;
    void (*cleanupLayerElements)(CRoom* room) = nullptr;
    void (*layerUpdateInstanceDepth)(CInstance* instance) = nullptr;
    // Collision tree rebuilt from the running room.
    void (*collisionRebuildTree)() = nullptr;
    // Particle systems, effects, virtual buttons, the window.
    void (*particlesRoomEnd)() = nullptr;
    void (*particlesRoomStart)() = nullptr;
    void (*applyParticleDepths)() = nullptr;
    void (*effectClearAll)() = nullptr;
    void (*resetVirtualButtons)() = nullptr;
    void (*windowResizeForRoom)(CRoom* room) = nullptr;
    // Game end: cursor, sounds, text and graphics state back to their
    // start, then a full collection.
    void (*endGameReset)() = nullptr;
    void (*fullCollection)() = nullptr;
    // The frame state the graphics layer keeps (draw colour, cursor,
    // texture interpolation), reset by Run_ResetFrameState.
    void (*resetFrameGraphics)() = nullptr;
    // Loads the requested saved game.
    void (*loadGame)() = nullptr;
};
extern RoomSwitchHooks g_RoomSwitchHooks;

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

// Installs the game start and end, the reset and shutdown steps, and the
// frame loop's and step's room hooks (switch, load request, deferred
// changes, deletion pass, background scroll).
void RoomSwitch_Install();
