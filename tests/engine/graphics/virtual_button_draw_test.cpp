// The visible virtual buttons drawn over the frame, read back from the
// window: GUI rectangles scaled into the window, visible records drawn
// whether or not they are in use, hidden ones never.
#include "engine/graphics/virtual_button_draw.h"

#include "tests/engine/graphics/game_window_fixture.h"

#include "engine/graphics/gui_view.h"
#include "engine/input/input_latch.h"
#include "engine/input/virtual_buttons.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class VirtualButtonDrawTest : public GameWindowTest {
protected:
    static constexpr int kSize = 8;

    void SetUp() override
    {
        ASSERT_TRUE(StartDisplay(kSize));
        m_gui = g_GuiSettings;
        IO_Init();
    }

    void TearDown() override
    {
        g_GuiSettings = m_gui;
        IO_Init();
        GameWindowTest::TearDown();
    }

    static void Place(int32_t index, int16_t flags, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        VirtualButton& b = *IO_GetVirtualButton(index);
        b.flags = flags;
        b.x = x;
        b.y = y;
        b.width = w;
        b.height = h;
        b.right = x + w;
        b.bottom = y + h;
    }

    // One frame: black, then the buttons; the window's pixels, top row first.
    std::vector<uint32_t> Frame()
    {
        EXPECT_TRUE(GR_BeginScene());
        Draw_Clear(kBlack);
        IO_DrawVirtualButtons();
        GR_D3D_EndFrame();
        GR_D3D_DrawScreenTexture();
        return BackBufferPixels(kSize);
    }

    GuiSettings m_gui;
};

TEST_F(VirtualButtonDrawTest, VisibleButtonsAreWhiteRectanglesScaledFromTheGui)
{
    g_GuiSettings.width = 16; // a GUI twice the window's size
    g_GuiSettings.height = 16;
    Place(0, VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_VISIBLE, 0, 0, 8, 4);
    Place(5, VIRTUAL_BUTTON_VISIBLE, 12, 8, 4, 8);  // visible but free: drawn too
    Place(9, VIRTUAL_BUTTON_IN_USE, 0, 12, 16, 4); // in use, hidden: never drawn
    EXPECT_EQ(Picture(Frame(), kSize), "\nWWWWKKKK\nWWWWKKKK\nKKKKKKKK\nKKKKKKKK"
                                       "\nKKKKKKWW\nKKKKKKWW\nKKKKKKWW\nKKKKKKWW");
}

TEST_F(VirtualButtonDrawTest, WithoutAGuiSizeTheWindowSizeIsTheGui)
{
    Place(3, VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_VISIBLE, 2, 6, 3, 1);
    EXPECT_EQ(Picture(Frame(), kSize), "\nKKKKKKKK\nKKKKKKKK\nKKKKKKKK\nKKKKKKKK"
                                       "\nKKKKKKKK\nKKKKKKKK\nKKWWWKKK\nKKKKKKKK");
}

} // namespace
