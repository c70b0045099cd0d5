#include "engine/input/input_recording.h"

#include <cstdio>

#include "engine/core/console.h"

namespace {

constexpr int32_t kReplacement = 0xFFFD;

struct Recording {
    bool record = false;
    bool replay = false;
    bool ended = false; // replay met the end: no more reads
    bool writeFailed = false;
    std::string file;
    std::FILE* handle = nullptr;
};

Recording g_recording;

class Writer {
public:
    explicit Writer(uint8_t* out) : m_at(out) {}
    void Int(int32_t value)
    {
        const uint32_t v = uint32_t(value);
        for (int shift = 0; shift < 32; shift += 8) *m_at++ = uint8_t(v >> shift);
    }
    void Ints(const int32_t* values, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) Int(values[i]);
    }
    void Bytes(const uint8_t* values, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) *m_at++ = values[i] ? 1 : 0;
    }

private:
    uint8_t* m_at;
};

class Reader {
public:
    explicit Reader(const uint8_t* bytes) : m_at(bytes) {}
    int32_t Int()
    {
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) v |= uint32_t(*m_at++) << shift;
        return int32_t(v);
    }
    void Ints(int32_t* values, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) values[i] = Int();
    }
    // Flags are 0 or 1 whatever byte the file holds.
    void Bytes(uint8_t* values, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) values[i] = *m_at++ ? 1 : 0;
    }

private:
    const uint8_t* m_at;
};

// Device-major button flags: device d, button b at d x 3 + b - 1.
template <typename Io, typename Field>
void ButtonBlock(Io& io, Field field, IOButtonArrays* buttons)
{
    for (int32_t d = 0; d < IO_MOUSE_DEVICES; ++d) io.Bytes(field(buttons[d]), IO_MOUSE_BUTTONS);
}

int32_t ValidCodePoint(int32_t c)
{
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    return (c < 0 || c > 0x10FFFF || surrogate) ? kReplacement : c;
}

void CloseFile()
{
    if (g_recording.handle) std::fclose(g_recording.handle);
    g_recording.handle = nullptr;
}

} // namespace

void InputRecord_Encode(const InputRecord& record, uint8_t* out)
{
    InputRecord r = record; // the block helpers take mutable arrays
    Writer w(out);
    w.Int(r.lastChar);
    w.Ints(r.keyboardString, IO_KEYBOARD_STRING_SIZE);
    w.Int(r.lastKey);
    w.Int(r.currentKey);
    w.Bytes(r.keys.down, IO_KEY_COUNT);
    w.Bytes(r.keys.released, IO_KEY_COUNT);
    w.Bytes(r.keys.pressed, IO_KEY_COUNT);
    w.Ints(r.mouseLastButton, IO_MOUSE_DEVICES);
    w.Ints(r.mouseButton, IO_MOUSE_DEVICES);
    ButtonBlock(w, [](IOButtonArrays& b) { return b.down; }, r.buttons);
    ButtonBlock(w, [](IOButtonArrays& b) { return b.released; }, r.buttons);
    ButtonBlock(w, [](IOButtonArrays& b) { return b.pressed; }, r.buttons);
    w.Bytes(r.wheelUp, IO_MOUSE_DEVICES);
    w.Bytes(r.wheelDown, IO_MOUSE_DEVICES);
    w.Int(r.cursorX);
    w.Int(r.cursorY);
    w.Int(r.windowMouseX);
    w.Int(r.windowMouseY);
}

void InputRecord_Decode(const uint8_t* bytes, InputRecord* record)
{
    InputRecord& r = *record;
    Reader in(bytes);
    r.lastChar = in.Int();
    in.Ints(r.keyboardString, IO_KEYBOARD_STRING_SIZE);
    r.keyboardString[IO_KEYBOARD_STRING_SIZE - 1] = 0;
    for (int32_t& c : r.keyboardString) c = ValidCodePoint(c);
    r.lastKey = in.Int();
    r.currentKey = in.Int();
    in.Bytes(r.keys.down, IO_KEY_COUNT);
    in.Bytes(r.keys.released, IO_KEY_COUNT);
    in.Bytes(r.keys.pressed, IO_KEY_COUNT);
    in.Ints(r.mouseLastButton, IO_MOUSE_DEVICES);
    in.Ints(r.mouseButton, IO_MOUSE_DEVICES);
    ButtonBlock(in, [](IOButtonArrays& b) { return b.down; }, r.buttons);
    ButtonBlock(in, [](IOButtonArrays& b) { return b.released; }, r.buttons);
    ButtonBlock(in, [](IOButtonArrays& b) { return b.pressed; }, r.buttons);
    in.Bytes(r.wheelUp, IO_MOUSE_DEVICES);
    in.Bytes(r.wheelDown, IO_MOUSE_DEVICES);
    r.cursorX = in.Int();
    r.cursorY = in.Int();
    r.windowMouseX = in.Int();
    r.windowMouseY = in.Int();
}

void InputRecording_Open(const InputRecordingRequest& request)
{
    Recording& r = g_recording;
    r.replay = request.playback;
    r.record = request.record && !request.playback;
    r.ended = false;
    r.writeFailed = false;
    r.file = request.file;
    CloseFile();
    if (!(r.record || r.replay) || r.file.empty()) return;
    r.handle = std::fopen(r.file.c_str(), r.replay ? "rb" : "w+b");
    if (!r.handle) {
        g_ErrorConsole.Output("Input %s: cannot open %s\n", r.replay ? "playback" : "recording", r.file.c_str());
        return;
    }
    std::setvbuf(r.handle, nullptr, _IONBF, 0);
}

void InputRecording_Close()
{
    CloseFile();
    g_recording = Recording{};
}

bool InputRecording_IsRecording() { return g_recording.record; }

bool InputRecording_IsReplaying() { return g_recording.replay; }

void InputRecording_Write(const InputRecord& record)
{
    Recording& r = g_recording;
    if (!r.handle) return;
    uint8_t bytes[INPUT_RECORD_SIZE];
    InputRecord_Encode(record, bytes);
    const bool written = std::fwrite(bytes, 1, sizeof bytes, r.handle) == sizeof bytes && std::fflush(r.handle) == 0;
    if (!written && !r.writeFailed) {
        r.writeFailed = true;
        g_ErrorConsole.Output("Input recording: writing %s failed\n", r.file.c_str());
    }
}

bool InputRecording_Read(InputRecord* record)
{
    Recording& r = g_recording;
    if (!r.handle || r.ended) return false;
    uint8_t bytes[INPUT_RECORD_SIZE];
    if (std::fread(bytes, 1, sizeof bytes, r.handle) != sizeof bytes) {
        r.ended = true;
        return false;
    }
    InputRecord_Decode(bytes, record);
    return true;
}
