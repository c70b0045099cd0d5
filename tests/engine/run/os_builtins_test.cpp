#include "engine/run/os_builtins.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/builtin_constants.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/rvalue.h"
#include "tests/engine/core/direct_call.h"
#include "engine/data/gen8.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/files/machine_id.h"
#include "engine/run/game_window.h"

namespace {

using direct_call::Call;
using direct_call::Number;
using direct_call::Text;
using direct_call::TextOf;




const RValue* MapValue(int32_t map, const char* key)
{
    const CDS_Map* m = DS_GetMap(map);
    RValue k = Text(key);
    const CDS_MapPair* pair = m ? m->Find(k) : nullptr;
    RValue_Release(&k);
    return pair ? &pair->value : nullptr;
}

TEST(OsBuiltins, InfoHoldsTheAdapterPointersTheIdentifierAnd64Bit)
{
    const int32_t map = int32_t(Call(F_os_get_info).val);
    ASSERT_NE(DS_GetMap(map), nullptr);
    for (const char* key : {"video_d3d11_device", "video_d3d11_context", "video_d3d11_swapchain"}) {
        const RValue* v = MapValue(map, key);
        ASSERT_NE(v, nullptr) << key;
        EXPECT_EQ(v->Kind(), uint32_t(VALUE_PTR)) << key << ": a pointer value, not a number";
    }
    ASSERT_NE(MapValue(map, "udid"), nullptr);
    EXPECT_EQ(TextOf(*MapValue(map, "udid")), OS_GetMachineGuid());
    ASSERT_NE(MapValue(map, "is64bit"), nullptr);
    EXPECT_EQ(MapValue(map, "is64bit")->val, 1.0);
    ASSERT_NE(MapValue(map, "video_adapter_description"), nullptr);
    EXPECT_EQ(MapValue(map, "video_adapter_description")->Kind(), uint32_t(VALUE_STRING));
    DS_DestroyMap(map);
}

TEST(OsBuiltins, FixedAnswersOfThisPlatform)
{
    EXPECT_EQ(Call(F_Tessu_GetPlatform).val, 0.0);
    EXPECT_EQ(Call(F_Tessu_GetDevice).val, -1.0);
    RValue flag{};
    RValue_SetReal(&flag, 1.0);
    EXPECT_EQ(Call(F_os_lock_orientation, {flag}).val, 0.0);
    EXPECT_EQ(Call(F_os_is_paused).val, 0.0);
    EXPECT_EQ(TextOf(Call(F_os_get_config)), g_GameHeader.configName);
}

TEST(OsBuiltins, PlatformVariablesAreReadOnlyAndAnswerThePlatform)
{
    Variable_BuiltIn_Init();
    Platform_RegisterVariables();
    const struct {
        const char* name;
        double value;
    } cases[] = {{"os_type", 0.0}, {"os_device", -1.0}, {"os_browser", -1.0}};
    for (const auto& c : cases) {
        const int32_t slot = Variable_BuiltIn_Find(c.name);
        ASSERT_GE(slot, 0) << c.name;
        const BuiltinVariable* variable = Variable_BuiltIn_Get(slot);
        EXPECT_EQ(variable->setter, nullptr) << c.name;
        RValue value{};
        ASSERT_TRUE(variable->getter(nullptr, 0, &value)) << c.name;
        EXPECT_EQ(value.val, c.value) << c.name;
    }
    for (const char* name : {"os_version", "browser_width", "browser_height"}) {
        EXPECT_GE(Variable_BuiltIn_Find(name), 0) << name;
    }
}

TEST(OsBuiltins, PlatformConstantsFollowTheHeaderFlag)
{
    const int32_t saved = g_GameHeader.majorVersion;
    for (int32_t major : {1, 2}) {
        g_GameHeader.majorVersion = major;
        Code_Constant_Free();
        Platform_RegisterConstants();
        EXPECT_EQ(Code_Constant_Find("os_psp") != nullptr, major < 2) << major;
        EXPECT_EQ(Code_Constant_Find("kbv_returnkey_emergency") != nullptr, major >= 2) << major;
        ASSERT_NE(Code_Constant_Find("os_llvm_winphone"), nullptr);
        EXPECT_EQ(Code_Constant_Find("os_llvm_winphone")->val, 65543.0);
        EXPECT_EQ(Code_Constant_Find("achievement_stat_event")->val, 1015.0);
        EXPECT_EQ(Code_Constant_Find("ds_type_priority")->val, 6.0);
        EXPECT_EQ(Code_Constant_Find("device_tablet")->val, 2.0);
    }
    g_GameHeader.majorVersion = saved;
    Code_Constant_Free();
}

class ClipboardTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(ClipboardTest, TextRoundTripsAndTheEmptyTextClears)
{
    const char* text = "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80";
    Call(F_clipboard_set_text, {Text(text)});
    EXPECT_EQ(Call(F_clipboard_has_text).val, 1.0);
    EXPECT_EQ(TextOf(Call(F_clipboard_get_text)), text);
    Call(F_clipboard_set_text, {Text("")});
    EXPECT_EQ(Call(F_clipboard_has_text).val, 0.0);
    EXPECT_EQ(TextOf(Call(F_clipboard_get_text)), "");
}

TEST(WindowHandle, IsTheGameWindowAsAPointer)
{
    SDL_Window* saved = g_GameWindow.window;
    g_GameWindow.window = reinterpret_cast<SDL_Window*>(0x1234);
    const RValue handle = Call(F_window_handle);
    EXPECT_EQ(handle.Kind(), uint32_t(VALUE_PTR));
    EXPECT_EQ(handle.ptr, reinterpret_cast<void*>(0x1234));
    g_GameWindow.window = saved;
}

} // namespace
