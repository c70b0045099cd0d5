// The game's manifest: the text tables under game/data/ (objects, sprites,
// sounds, rooms, scripts, start-up entries, fonts, variables and built-ins)
// read into one value. The manifest is the single list that orders the
// compiled-function table: Manifest_CodeRows gives every code entry's name
// in code-index order, and both the data file and the generated table are
// made from it. Reading checks every cross reference and reports the first
// fault with its file and line. Plain values; no engine state, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ManifestEvent {
    std::string token; // the row name's suffix, e.g. "Step_1", "Collision_danger"
    int32_t type = 0;
    int32_t subtype = 0;
};

struct ManifestObject {
    int32_t index = 0;
    std::string name;
    std::string parent; // empty: none
    int32_t parentIndex = -1;
    int32_t depth = 0;
    int32_t depthRow = -1; // its row in the object depth table, -1 none
    bool persistent = false, visible = true, solid = false;
    int32_t sprite = -1, mask = -1;
    std::vector<ManifestEvent> events;
};

struct ManifestSprite {
    int32_t index = 0;
    std::string name;
    int32_t width = 1, height = 1, originX = 0, originY = 0, frames = 1;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    std::string style; // placeholder look: ship, enemy, glyphs, nohit, ...
    int32_t firstCharacter = 0; // glyphs: the character of frame 0
};

struct ManifestSound {
    int32_t index = 0;
    std::string name;
    bool music = false;
    bool looped = false;
};

struct ManifestInstance {
    std::string object;
    int32_t objectIndex = -1;
    int32_t x = 0, y = 0;
};

struct ManifestRoom {
    int32_t index = 0;
    std::string name;
    int32_t width = 480, height = 270, speed = 60;
    bool persistent = false;
    bool creationCode = false;
    std::vector<ManifestInstance> instances;
};

struct ManifestFont {
    int32_t index = 0;
    std::string name;
    int32_t size = 12;
    int32_t first = 32, last = 126;
};

struct ManifestGlob {
    std::string name; // the code entry's row name
    std::string runs; // the script it starts
};

struct GameManifest {
    std::vector<ManifestObject> objects; // by index, no gaps
    std::vector<ManifestSprite> sprites;
    std::vector<ManifestSound> sounds;
    std::vector<ManifestRoom> rooms;
    std::vector<std::string> scripts;
    std::vector<ManifestGlob> glob;
    std::vector<ManifestFont> fonts;
    std::vector<std::string> variables; // user variables in id order
    std::vector<std::string> builtins;  // built-ins the game calls by name
};

// Reads every table of folder; false with "file:line: what" in *error.
bool Manifest_Read(const std::string& folder, GameManifest* manifest, std::string* error);

// Every code entry's name, in code-index order: the start-up entries, each
// script's binder then the script, the rooms' creation code in room order,
// then every object's events in object order.
std::vector<std::string> Manifest_CodeRows(const GameManifest& manifest);

// The code names of the parts, as the rows above spell them.
std::string Manifest_ScriptRow(const std::string& script);
std::string Manifest_BinderRow(const std::string& script);
std::string Manifest_RoomRow(const ManifestRoom& room);
std::string Manifest_EventRow(const ManifestObject& object, const ManifestEvent& event);
