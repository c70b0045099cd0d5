#include "engine/world/layer_animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/sprite_table.h"
#include "engine/graphics/graphics_services.h"
#include "engine/world/game_clock.h"
#include "engine/world/layer.h"
#include "tests/engine/world/room_test_support.h"

namespace room_test {
namespace {

constexpr int32_t kFourFrames = 30;

class LayerAnimationTest : public RoomGameTest {
protected:
    void SetUp() override
    {
        RoomGameTest::SetUp();
        ASSERT_TRUE(Load(Game({}, {DataFileRoom{.name = "rm"}})));
        m_clock = g_GameClock;
        m_version2 = Game_Version2Flag;
        m_sprite.frameCount = 4;
        Sprite_Set(kFourFrames, &m_sprite);
        m_room = new CRoom();
        g_RunRoom = m_room;
    }
    void TearDown() override
    {
        g_RunRoom = nullptr;
        m_room->Reset();
        delete m_room;
        Sprite_Set(kFourFrames, nullptr);
        g_GameClock = m_clock;
        Game_Version2Flag = m_version2;
        RoomGameTest::TearDown();
    }

    CLayerSpriteElement* AddSprite(CLayer* layer, float speed, int32_t speedType)
    {
        auto* element = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
        element->spriteIndex = kFourFrames;
        element->imageSpeed = speed;
        element->speedType = speedType;
        Layer_AddElement(m_room, layer, element, false);
        return element;
    }

    CRoom* m_room = nullptr;
    CSprite m_sprite;
    CGameClock m_clock;
    bool m_version2 = false;
};

TEST_F(LayerAnimationTest, LayersMoveAndSpriteElementsWrapAtTheirFrameCount)
{
    Game_Version2Flag = true;
    GameClock_SetFPS(30);
    CLayer* layer = Layer_New(m_room, 100, "moving");
    layer->hSpeed = 2;
    layer->vSpeed = -1;
    CLayerSpriteElement* perStep = AddSprite(layer, 1.5f, 1);
    CLayerSpriteElement* perSecond = AddSprite(layer, 3, 0);
    CLayerSpriteElement* backwards = AddSprite(layer, -1, 1);

    const std::vector<float> steps = {1.5f, 3.0f, 0.5f, 2.0f};
    for (size_t i = 0; i < steps.size(); ++i) {
        Layer_UpdateAnimations();
        EXPECT_FLOAT_EQ(layer->xOffset, 2.0f * float(i + 1));
        EXPECT_FLOAT_EQ(layer->yOffset, -1.0f * float(i + 1));
        EXPECT_FLOAT_EQ(perStep->imageIndex, steps[i]) << "step " << i;
    }
    EXPECT_FLOAT_EQ(perSecond->imageIndex, 0.4f) << "3 frames a second at 30 steps a second";
    EXPECT_FLOAT_EQ(backwards->imageIndex, 0.0f) << "-1, 2, 1, 0: raised once by the count";

    // Games without layers: nothing moves.
    Game_Version2Flag = false;
    Layer_UpdateAnimations();
    EXPECT_FLOAT_EQ(layer->xOffset, 8.0f);
}

TEST(LayerImageIndexTest, AdvancesOnceAndSkipsWhatCannotAdvance)
{
    struct Case {
        const char* name;
        float index, speed;
        int32_t type, frames;
        double gameSpeed;
        float expected;
    };
    const Case cases[] = {
        {"per step", 0, 1, 1, 4, 30, 1},
        {"wraps once", 3.5f, 1, 1, 4, 30, 0.5f},
        {"a big jump is wrapped only once", 0, 9, 1, 4, 30, 5},
        {"per second", 0, 15, 0, 4, 30, 0.5f},
        {"game speed 0", 1, 15, 0, 4, 0, 1},
        {"no frames", 2, 1, 1, 0, 30, 2},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Layer_AdvanceImageIndex(c.index, c.speed, c.type, c.frames, c.gameSpeed), c.expected)
            << c.name;
    }
}

} // namespace
} // namespace room_test
