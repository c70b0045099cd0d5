// Input recording and replay: with -record each step's frame copy is
// appended to a file as one 5086-byte record; with -playback the records
// replace the devices, one per step (replay wins when both are asked). The
// file is records in little-endian order, no header, opened under the
// command line's name as given. It is outside input: only whole records are
// read, the keyboard string is cut at its 1025th element and invalid code
// points become U+FFFD. The mode is fixed at IO_Init; the file stays open
// until IO_Shutdown. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/input/input_latch.h"

constexpr int32_t INPUT_RECORD_SIZE = 5086;

// The frame copy as one record holds it, field by field.
struct InputRecord {
    int32_t lastChar = 0;
    int32_t keyboardString[IO_KEYBOARD_STRING_SIZE] = {}; // code points, 0-terminated
    int32_t lastKey = 0;
    int32_t currentKey = 0;
    IOKeyArrays keys;
    int32_t mouseLastButton[IO_MOUSE_DEVICES] = {};
    int32_t mouseButton[IO_MOUSE_DEVICES] = {};
    IOButtonArrays buttons[IO_MOUSE_DEVICES];
    uint8_t wheelUp[IO_MOUSE_DEVICES] = {};
    uint8_t wheelDown[IO_MOUSE_DEVICES] = {};
    int32_t cursorX = 0, cursorY = 0;
    int32_t windowMouseX = 0, windowMouseY = 0;
};

// The record's bytes (INPUT_RECORD_SIZE) and back. Decoding reads exactly
// INPUT_RECORD_SIZE bytes, forces the string's last element to 0 and maps
// code points outside Unicode (and surrogates) to U+FFFD.
void InputRecord_Encode(const InputRecord& record, uint8_t* out);
void InputRecord_Decode(const uint8_t* bytes, InputRecord* record);

struct InputRecordingRequest {
    bool record = false;
    bool playback = false;
    std::string file;
};

// IO_Init: closes any open file, then opens the requested one ("w+b" to
// record, "rb" to replay). A file that cannot be opened stays closed: then
// nothing is written, and a replay reads nothing while still keeping the
// devices out.
void InputRecording_Open(const InputRecordingRequest& request);
void InputRecording_Close();
bool InputRecording_IsRecording();
bool InputRecording_IsReplaying();

// One record appended and flushed (nothing without an open file).
void InputRecording_Write(const InputRecord& record);
// The next whole record; false once the end (or a short tail) was met, after
// which no further read is made.
bool InputRecording_Read(InputRecord* record);
