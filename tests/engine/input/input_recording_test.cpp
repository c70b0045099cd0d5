// Input recording and replay through the step's input update: the file's
// size, a replay that reproduces the recorded frame state (the mouse's
// window position included), both modes at once, the state after the last
// record, and record files that are cut short or hold values no keyboard
// makes.
#include "engine/input/input_recording.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/input_latch.h"
#include "engine/input/input_state.h"

namespace {

namespace fs = std::filesystem;

// What a step's frame copy shows, for comparing runs.
struct Seen {
    std::string keys; // "k:DPR" per key with a flag
    std::string text;
    int32_t lastKey, currentKey, lastChar, mouseX, mouseY, button;
    bool wheelUp;
    bool operator==(const Seen&) const = default;
};

Seen Observe()
{
    Seen s{};
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) {
        if (!IO_KeyDown(k) && !IO_KeyPressed(k) && !IO_KeyReleased(k)) continue;
        s.keys += std::to_string(k) + ":" + (IO_KeyDown(k) ? "D" : "") + (IO_KeyPressed(k) ? "P" : "") +
                  (IO_KeyReleased(k) ? "R" : "") + " ";
    }
    s.text = IO_GetKeyboardString();
    s.lastKey = IO_GetLastKey();
    s.currentKey = IO_GetKeyboardKey();
    s.lastChar = IO_GetLastChar();
    s.mouseX = IO_GetFrameState().deviceX[0];
    s.mouseY = IO_GetFrameState().deviceY[0];
    s.button = IO_GetMouseButton(0) * 10 + (IO_ButtonPressed(1, 0) ? 1 : 0);
    s.wheelUp = IO_WheelUp(0);
    return s;
}

class InputRecordingTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_file = (fs::temp_directory_path() / ("input_recording_" + std::to_string(getpid()) + ".rec")).string();
        IO_ClearSystemKeys();
    }
    void TearDown() override
    {
        IO_Shutdown();
        IO_Init();
        fs::remove(m_file);
    }

    void Start(bool record, bool playback)
    {
        InputRecordingRequest request;
        request.record = record;
        request.playback = playback;
        request.file = m_file;
        IO_Init(request);
    }

    // Messages before each step: key A held over two steps, typed text, a
    // click with a mouse move, the wheel.
    static std::vector<Seen> RunScript()
    {
        std::vector<Seen> seen;
        const auto step = [&] {
            IO_UpdateFrame();
            seen.push_back(Observe());
        };
        step(); // the first poll starts the pending copy from the frame
        IO_OnKeyDown('A', 0, false);
        IO_OnChar('a');
        step();
        IO_OnChar(0x00E9);
        IO_OnMouseMove(33, 44);
        IO_OnMouseDown(1, 33, 44);
        step();
        IO_OnKeyUp('A', 0);
        IO_OnMouseUp(1, 33, 44);
        bool handled = false;
        IO_OnWheelUp(0, 33, 44, &handled);
        step();
        step();
        return seen;
    }

    uintmax_t FileSize() const { return fs::exists(m_file) ? fs::file_size(m_file) : 0; }

    std::string m_file;
};

TEST_F(InputRecordingTest, RecordingHoldsOneRecordPerStepAndReplaysThem)
{
    Start(true, false);
    const std::vector<Seen> recorded = RunScript();
    IO_Shutdown();
    EXPECT_EQ(FileSize(), recorded.size() * INPUT_RECORD_SIZE);

    Start(false, true);
    // Live messages do not reach a replay.
    IO_OnKeyDown('Q', 0, false);
    std::vector<Seen> replayed;
    for (size_t i = 0; i < recorded.size(); ++i) {
        IO_UpdateFrame();
        replayed.push_back(Observe());
    }
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(replayed[i].keys, recorded[i].keys) << "step " << i;
        EXPECT_EQ(replayed[i].text, recorded[i].text) << "step " << i;
        EXPECT_TRUE(replayed[i] == recorded[i]) << "step " << i;
    }
    EXPECT_EQ(recorded[1].keys, "65:DP ");
    EXPECT_EQ(recorded[2].text, "a\xC3\xA9");
    EXPECT_EQ(recorded[2].mouseX, 33) << "the replayed mouse position is the recorded one";
    EXPECT_EQ(IO_GetWindowTouchPoints()[0].x, 33);
}

TEST_F(InputRecordingTest, BothModesReplayAndWriteNothing)
{
    Start(true, false);
    RunScript();
    IO_Shutdown();
    const uintmax_t size = FileSize();
    Start(true, true);
    EXPECT_TRUE(InputRecording_IsReplaying());
    EXPECT_FALSE(InputRecording_IsRecording());
    for (int i = 0; i < 6; ++i) IO_UpdateFrame();
    IO_Shutdown();
    EXPECT_EQ(FileSize(), size);
}

TEST_F(InputRecordingTest, AfterTheLastRecordHeldKeysStayAndNothingRepeats)
{
    Start(true, false);
    IO_UpdateFrame(); // the first poll starts the pending copy from the frame
    IO_OnKeyDown('K', 0, false);
    IO_UpdateFrame();
    IO_Shutdown();

    Start(false, true);
    IO_UpdateFrame();
    IO_UpdateFrame();
    EXPECT_TRUE(IO_KeyPressed('K'));
    for (int i = 0; i < 3; ++i) {
        IO_UpdateFrame();
        EXPECT_TRUE(IO_KeyDown('K')) << i;
        EXPECT_FALSE(IO_KeyPressed('K')) << i;
    }
}

TEST_F(InputRecordingTest, ShortTailIsTheEndAndOddValuesAreTamed)
{
    InputRecord record;
    record.keys.down['X'] = 1;
    for (int32_t i = 0; i < IO_KEYBOARD_STRING_SIZE; ++i) record.keyboardString[i] = 'z';
    record.keyboardString[0] = 0x110000;
    record.keyboardString[1] = 0xD800;
    std::vector<uint8_t> bytes(INPUT_RECORD_SIZE);
    InputRecord_Encode(record, bytes.data());
    bytes[4112 + 'Y'] = 7; // a flag byte that is not 0 or 1
    std::vector<uint8_t> file = bytes;
    file.insert(file.end(), bytes.begin(), bytes.begin() + 100); // a record cut short
    std::ofstream(m_file, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    InputRecord decoded;
    InputRecord_Decode(bytes.data(), &decoded);
    EXPECT_EQ(decoded.keyboardString[0], 0xFFFD);
    EXPECT_EQ(decoded.keyboardString[1], 0xFFFD);
    EXPECT_EQ(decoded.keyboardString[IO_KEYBOARD_STRING_SIZE - 1], 0);
    EXPECT_EQ(decoded.keys.down['Y'], 1);

    Start(false, true);
    IO_UpdateFrame();
    EXPECT_TRUE(IO_KeyDown('X'));
    EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 2 * 3 + 1022u) << "two U+FFFD and 1022 z";
    IO_OnKeyDown('Z', 0, false);
    IO_UpdateFrame();
    EXPECT_TRUE(IO_KeyDown('X')) << "the short tail is not read";
    EXPECT_FALSE(IO_KeyDown('Z'));
}

TEST_F(InputRecordingTest, AReplayFileThatCannotBeOpenedLeavesTheGameWithoutInput)
{
    InputRecordingRequest request;
    request.playback = true;
    request.file = (fs::path(m_file) / "missing" / "x.rec").string();
    testing::internal::CaptureStdout();
    IO_Init(request);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Input playback: cannot open"), std::string::npos) << out;
    IO_OnKeyDown('A', 0, false);
    IO_UpdateFrame();
    EXPECT_FALSE(IO_KeyDown('A'));
}

} // namespace
