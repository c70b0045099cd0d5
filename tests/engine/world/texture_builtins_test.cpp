// The texture built-ins over real device textures (offscreen GL): a
// group is ready when every texture is uploaded (an empty group always),
// flushing one makes it not ready, sprite_prefetch and sprite_flush reach
// the textures of a sprite's frames, and a missing group writes its line.
#include "engine/world/sprite_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/sprite_table.h"
#include "engine/core/error.h"
#include "engine/data/gen8.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/run/builtin_groups.h"
#include "tests/engine/world/builtin_runner.h"
#include "tests/platform/gpu/gpu_test_rig.h"

namespace {

using world_test::R;
using world_test::Text;

constexpr int32_t kSprite = 44;

class TextureBuiltinsTest : public GpuTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        Texture_AttachDevice(m_device.get(), 0);
        m_major = g_GameHeader.majorVersion;
        g_GameHeader.majorVersion = 2;
        const uint32_t pixel = 0xFF0000FFu;
        for (int32_t& slot : m_slots) slot = Texture_AddFromPixels(1, 1, &pixel, 4);
        TextureGroup_Add("level", {m_slots[0], m_slots[1]}, {kSprite}, {}, {3}, {});
        TextureGroup_Add("empty", {}, {}, {}, {}, {});
        m_entry.texture = int16_t(m_slots[1]);
        m_sprite.frameCount = 1;
        m_sprite.width = m_sprite.height = 1;
        m_sprite.frameEntries = {&m_entry};
        Sprite_Set(kSprite, &m_sprite);
    }
    void TearDown() override
    {
        Sprite_Set(kSprite, nullptr);
        g_GameHeader.majorVersion = m_major;
        g_ErrorState = ErrorState();
        Texture_FreeAll();
        TextureGroup_Clear();
        Texture_AttachDevice(nullptr, 0);
        GpuTest::TearDown();
    }
    static world_test::BuiltinOutcome Run(const char* name, std::vector<RValue> args)
    {
        return world_test::RunBuiltin(name, std::move(args), InitResourceFunctions);
    }

    int32_t m_slots[2] = {-1, -1};
    TPageEntry m_entry{};
    CSprite m_sprite;
    int32_t m_major = 0;
};

TEST_F(TextureBuiltinsTest, AGroupIsReadyWhenEveryTextureIsUploaded)
{
    EXPECT_EQ(Run("texture_prefetch", {Text("level")}).result.val, -1);
    EXPECT_EQ(Run("texture_is_ready", {Text("level")}).result.val, 1);
    EXPECT_EQ(Run("texture_is_ready", {R(m_slots[0])}).result.val, 1);
    Run("texture_flush", {R(m_slots[0])});
    EXPECT_EQ(Run("texture_is_ready", {Text("level")}).result.val, 0);
    EXPECT_EQ(Run("texture_is_ready", {Text("empty")}).result.val, 1);

    const world_test::BuiltinOutcome missing = Run("texture_is_ready", {Text("gone")});
    EXPECT_EQ(missing.result.val, 0);
    EXPECT_EQ(missing.console, "texture_is_ready(): Texture group gone not found\n");
    EXPECT_EQ(Run("texture_flush", {Text("gone")}).console, "texture_flush(): Texture group gone not found\n");
}

TEST_F(TextureBuiltinsTest, SpritePrefetchAndFlushReachTheFramesTextures)
{
    const CTexture* frame = Texture_GetRecord(m_slots[1]);
    EXPECT_EQ(Run("sprite_prefetch", {R(kSprite)}).result.val, 0);
    EXPECT_NE(frame->device, nullptr);
    EXPECT_EQ(Run("sprite_flush", {R(kSprite)}).result.val, 0);
    EXPECT_EQ(frame->device, nullptr);
    EXPECT_EQ(Texture_GetRecord(m_slots[0])->device, nullptr) << "not the sprite's";
}

TEST_F(TextureBuiltinsTest, GroupListsAndTheDebugLevel)
{
    const world_test::BuiltinOutcome sprites = Run("texturegroup_get_sprites", {Text("level")});
    ASSERT_EQ(sprites.result.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(sprites.result.pArray->length, 1);
    EXPECT_EQ(sprites.result.pArray->items[0].val, kSprite);
    const world_test::BuiltinOutcome textures = Run("texturegroup_get_textures", {Text("level")});
    ASSERT_EQ(textures.result.pArray->length, 2);
    EXPECT_EQ(textures.result.pArray->items[1].val, m_slots[1]);

    Run("texture_debug_messages", {R(1)});
    Run("texture_prefetch", {R(m_slots[0])});
    const std::string flushed = Run("texture_flush", {R(m_slots[0])}).console;
    Run("texture_debug_messages", {R(0)});
    EXPECT_EQ(flushed, "Texture flushed - Group: \"level\", Texture ID: " + std::to_string(m_slots[0]) +
                           ", Width: 1, Height 1\n");
}

} // namespace
