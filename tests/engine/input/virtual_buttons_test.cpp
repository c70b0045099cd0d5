// Virtual buttons: reading them from an "options.ini" text (key and button
// names through the constant table), and touches of the mouse's left button
// pressing, holding and releasing their keys step by step. The window-to-GUI
// hook is the identity here; each step copies the window touch block as the
// main loop does.
#include "engine/input/virtual_buttons.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/buffer/buffer_object.h"
#include "engine/core/builtin_constants.h"
#include "engine/core/engine_hooks.h"
#include "engine/files/ini_file.h"
#include "engine/input/input_latch.h"
#include "engine/input/keycodes.h"

namespace {

class VirtualButtonsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_hooks = g_EngineHooks;
        g_EngineHooks.input.windowToGui = [](int32_t x, int32_t y, int32_t* gx, int32_t* gy) {
            *gx = x;
            *gy = y;
        };
        Code_Constant_Init({});
        IO_ClearSystemKeys();
        IO_Init();
        IO_UpdateFrame();
    }
    void TearDown() override
    {
        IO_Init();
        IO_FreeVirtualButtons();
        Code_Constant_Free();
        g_EngineHooks = m_hooks;
    }

    static void Load(const std::string& text)
    {
        IniFile ini;
        ini.OpenFromString(text.c_str());
        IO_LoadVirtualButtons(ini);
    }

    static void Step()
    {
        IO_CopyTouchPoints();
        IO_UpdateFrame();
    }

    // One key's frame flags as "DPR", '-' for a clear flag.
    static std::string Flags(int32_t key)
    {
        std::string s = "---";
        if (IO_KeyDown(key)) s[0] = 'D';
        if (IO_KeyPressed(key)) s[1] = 'P';
        if (IO_KeyReleased(key)) s[2] = 'R';
        return s;
    }

    // Button i: a 100 x 50 rectangle at (100 i, 0) driving key.
    static void Place(int32_t index, int32_t key)
    {
        VirtualButton* b = IO_GetVirtualButton(index);
        ASSERT_NE(b, nullptr);
        b->flags = VIRTUAL_BUTTON_IN_USE;
        b->x = 100 * (index % 10);
        b->y = 0;
        b->width = 100;
        b->height = 50;
        b->right = b->x + b->width;
        b->bottom = 50;
        b->key = key;
    }

private:
    EngineHooks m_hooks;
};

TEST_F(VirtualButtonsTest, OptionsFileNamesKeysAndButtons)
{
    Load("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=6\nTEXTURE=pad\n"
         "[IO_BUTTON_0]\nX=10\nY=20\nW=30\nH=40\nU=5\nV=6\nKEY=VK_SPACE\n"
         "[IO_BUTTON_1]\nKEY=a\n"
         "[IO_BUTTON_2]\nKEY=\" a\"\n"
         "[IO_BUTTON_3]\nBUTTON=MB_RIGHT\n"
         "[IO_BUTTON_4]\nKEY=MB_LEFT\nBUTTON=right\n"
         "[IO_BUTTON_5]\nKEY=VK_NOSUCHKEY\n");
    const struct {
        int32_t key, button;
    } expected[] = {{32, 0}, {97, 0}, {0, 0}, {0, 2}, {0, 0}, {0, 0}};
    for (int32_t i = 0; i < 6; ++i) {
        const VirtualButton* b = IO_GetVirtualButton(i);
        EXPECT_EQ(b->flags, VIRTUAL_BUTTON_IN_USE) << "in use, not visible: " << i;
        EXPECT_EQ(b->index, i);
        EXPECT_EQ(b->key, expected[i].key) << i;
        EXPECT_EQ(b->button, expected[i].button) << i;
    }
    const VirtualButton* first = IO_GetVirtualButton(0);
    EXPECT_EQ(first->right, 40);
    EXPECT_EQ(first->bottom, 60);
    EXPECT_EQ(first->u, 5);
    EXPECT_EQ(first->v, 6);
    EXPECT_EQ(IO_GetVirtualButton(6)->flags, 0);
    EXPECT_EQ(IO_GetVirtualButtonTexture(), "pad");
}

TEST_F(VirtualButtonsTest, EntriesBeyondAFullTableAreSkipped)
{
    for (int32_t i = 0; i < IO_VIRTUAL_BUTTON_COUNT - 1; ++i) IO_GetVirtualButton(i)->flags = VIRTUAL_BUTTON_IN_USE;
    Load("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=3\n[IO_BUTTON_0]\nKEY=a\n[IO_BUTTON_1]\nKEY=b\n");
    EXPECT_EQ(IO_GetVirtualButton(IO_VIRTUAL_BUTTON_COUNT - 1)->key, 'a');
    EXPECT_EQ(IO_FindFreeVirtualButton(), nullptr);
    IO_ResetVirtualButton(5);
    EXPECT_EQ(IO_FindFreeVirtualButton(), IO_GetVirtualButton(5));
}

TEST_F(VirtualButtonsTest, TouchPressesThenHoldsThenReleases)
{
    Place(0, VK_SPACE);
    IO_OnMouseDown(1, 10, 10);
    Step();
    EXPECT_EQ(Flags(VK_SPACE), "-P-") << "first step: pressed, not down";
    Step();
    EXPECT_EQ(Flags(VK_SPACE), "D--");
    Step();
    EXPECT_EQ(Flags(VK_SPACE), "D--");
    IO_OnMouseUp(1, 10, 10);
    Step();
    EXPECT_EQ(Flags(VK_SPACE), "--R");
    Step();
    EXPECT_EQ(Flags(VK_SPACE), "---");
}

TEST_F(VirtualButtonsTest, SlidingOntoAnotherButtonSwapsThemInOneStep)
{
    Place(0, 'A');
    Place(1, 'B');
    IO_OnMouseMove(10, 10);
    IO_OnMouseDown(1, 10, 10);
    Step();
    Step();
    ASSERT_EQ(Flags('A'), "D--");
    IO_OnMouseMove(150, 10);
    // The poll moves the window block's point; the next copy carries it.
    Step();
    Step();
    EXPECT_EQ(Flags('A'), "--R");
    EXPECT_EQ(Flags('B'), "-P-");
}

TEST_F(VirtualButtonsTest, OnlyTheFirst32RecordsReact)
{
    Place(31, 'C');
    Place(40, 'D');
    VirtualButton* late = IO_GetVirtualButton(40);
    late->x = 100; // under the same touch
    late->right = 200;
    IO_OnMouseDown(1, 110, 10);
    Step();
    EXPECT_EQ(Flags('C'), "-P-");
    EXPECT_EQ(Flags('D'), "---") << "position 40";
}

TEST_F(VirtualButtonsTest, MouseButtonRecordsDriveDeviceZero)
{
    Place(0, 0);
    IO_GetVirtualButton(0)->button = 2;
    IO_OnMouseDown(1, 10, 10);
    Step();
    EXPECT_TRUE(IO_ButtonPressed(2, 0));
    EXPECT_FALSE(IO_ButtonDown(2, 0));
}

} // namespace

namespace {

TEST_F(VirtualButtonsTest, TheSavedGameRecordRoundTripsAndRefusesBadRecords)
{
    VirtualButton* b = IO_FindFreeVirtualButton();
    ASSERT_NE(b, nullptr);
    *b = VirtualButton{VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_VISIBLE, b->index, 1, 2, 11, 22, 10, 20, 3, 4, 65, 0};
    Buffer_Standard saved(1, eBufferKind_Grow, 1);
    IO_WriteVirtualButtons(&saved);
    EXPECT_EQ(saved.usedSize, 8 + IO_VIRTUAL_BUTTON_COUNT * 44);

    IO_ResetVirtualButtons();
    saved.Seek(eBufferSeek_Start, 0);
    ASSERT_TRUE(IO_ReadVirtualButtons(&saved));
    const VirtualButton* back = IO_GetVirtualButton(b->index);
    EXPECT_EQ(back->flags, VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_VISIBLE);
    EXPECT_EQ(back->right, 11);
    EXPECT_EQ(back->key, 65);

    // Each bad record leaves the table as it was.
    const struct {
        const char* name;
        int32_t version, count, bytes; // bytes: how much of the record is kept
    } bad[] = {
        {"another version", 851, 1, -1},
        {"more than 128 records", 852, 129, -1},
        {"a negative count", 852, -1, -1},
        {"cut inside the first record", 852, 1, 8 + 20},
    };
    for (const auto& row : bad) {
        Buffer_Standard record(1, eBufferKind_Grow, 1);
        record.Write(eBuffer_S32, RValue(row.version));
        record.Write(eBuffer_S32, RValue(row.count));
        for (int i = 0; i < 2; ++i) record.Write(4, RValue(0));
        for (int i = 0; i < 10; ++i) record.Write(eBuffer_S32, RValue(0));
        if (row.bytes >= 0) record.Resize(row.bytes);
        record.Seek(eBufferSeek_Start, 0);
        EXPECT_FALSE(IO_ReadVirtualButtons(&record)) << row.name;
        EXPECT_EQ(IO_GetVirtualButton(b->index)->key, 65) << row.name;
    }
}

} // namespace
