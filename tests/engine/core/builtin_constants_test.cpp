#include "engine/core/builtin_constants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/rvalue.h"

namespace {

std::vector<std::string>& Shown()
{
    static std::vector<std::string> shown;
    return shown;
}

class ConstantTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        Shown().clear();
        Code_Constant_TestSetMessage([](const char* text, const char* caption) {
            Shown().push_back(std::string(caption) + ": " + text);
        });
    }
    void TearDown() override
    {
        Code_Constant_TestSetMessage(nullptr);
        Code_Constant_Free();
    }

    static void Build(bool major2, bool externalCalls = true)
    {
        ConstantTableOptions options;
        options.major2 = major2;
        options.externalCalls = externalCalls;
        options.caption = "Game";
        Code_Constant_Init(options);
    }

    static double Value(const char* name)
    {
        const RValue* value = Code_Constant_Find(name);
        EXPECT_NE(value, nullptr) << name;
        return value ? value->val : -99999;
    }
};

TEST_F(ConstantTableTest, EngineConstantsHaveTheirValues)
{
    Build(false);
    // Bit for bit the single-precision pi.
    EXPECT_EQ(Value("pi"), 3.1415927410125732);
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"VK_ENTER", 13},          {"vk_f12", 123},          {"vk_numpad9", 105},      {"noone", -4},
        {"local", -7},             {"c_silver", 12632256},   {"c_ltgray", 12632256},   {"c_orange", 4235519},
        {"gp_axisrv", 32788},      {"ev_user15", 25},        {"ev_outside_view7", 47}, {"ev_joystick2_button8", 43},
        {"ev_broadcast_message", 76}, {"ev_system_event", 75}, {"cr_beam", -4},       {"cr_size_nesw", -6},
        {"cr_size_all", -22},      {"os_tvos", 20},          {"os_uwp", 18},           {"phy_joint_angle", 8},
        {"phy_joint_frequency", 18}, {"buffer_text", 13},    {"buffer_seek_end", 2},   {"ef_snow", 11},
        {"ugc_match_ControllerBindings", 11}, {"bm_inv_dest_colour", 10}, {"mb_any", -1}, {"dll_stdcall", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(c.name), c.value) << c.name;
    EXPECT_EQ(Code_Constant_Find("bm_inv_dest_color"), nullptr);
}

TEST_F(ConstantTableTest, MajorVersionAndStoreSwitchGateFamilies)
{
    Build(false);
    EXPECT_EQ(Code_Constant_Count(), 511);
    std::set<std::string> names;
    for (int32_t i = 0; i < Code_Constant_Count(); ++i) names.insert(Code_Constant_GetName(i));
    EXPECT_EQ(names.size(), 494u);
    EXPECT_EQ(Value("os_psp"), 2);
    EXPECT_EQ(Value("ev_clean_up"), 12);
    for (const char* absent : {"ev_cleanup", "tf_linear", "ev_gesture_tap", "ev_global_gesture_rotate_end"}) {
        EXPECT_EQ(Code_Constant_Find(absent), nullptr) << absent;
    }

    Build(true);
    EXPECT_EQ(Code_Constant_Count(), 545);
    EXPECT_EQ(Code_Constant_Find("os_psp"), nullptr);
    EXPECT_EQ(Value("ev_cleanup"), 12);
    EXPECT_EQ(Value("ev_global_gesture_rotate_end"), 76);
    EXPECT_EQ(Value("mip_markedonly"), 2);

    Build(false, false);
    EXPECT_EQ(Code_Constant_Count(), 509);
    EXPECT_EQ(Code_Constant_Find("dll_cdecl"), nullptr);
}

TEST_F(ConstantTableTest, ExtensionAndOptionNamesAreTrimmedAndChecked)
{
    Build(false);
    const int32_t before = Code_Constant_Count();
    struct Case {
        const char* text;
        const char* added; // null: refused
    };
    const Case cases[] = {
        {"  spaced\t", "spaced"},
        {"\xC3\xA9tude_2", "tude_2"}, // the non-ASCII lead bytes are trimmed away
        {"9lives", nullptr},
        {"with-hyphen", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        Shown().clear();
        EXPECT_EQ(Code_Constant_AddExtension(c.text), c.added != nullptr) << c.text;
        if (c.added) {
            EXPECT_EQ(Value(c.added), 0) << c.text;
            EXPECT_TRUE(Shown().empty());
        } else {
            ASSERT_EQ(Shown().size(), 1u) << c.text;
        }
    }
    EXPECT_EQ(Code_Constant_Count(), before + 2);
    Shown().clear();
    Code_Constant_AddExtension("9lives");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Game: Constant name 9lives  is not valid."});

    // A later entry of the same name wins.
    Code_Constant_AddReal("noone", 5);
    EXPECT_EQ(Value("NOONE"), 5);
}

TEST_F(ConstantTableTest, PrepareStopsAtTheFirstInvalidOptionConstant)
{
    Build(false);
    const int32_t before = Code_Constant_Count();
    EXPECT_TRUE(Code_Constant_Prepare({"alpha", " beta "}));
    EXPECT_EQ(Code_Constant_Count(), before + 2);
    EXPECT_FALSE(Code_Constant_Prepare({"gamma", "a b", "delta"}));
    EXPECT_NE(Code_Constant_Find("gamma"), nullptr);
    EXPECT_EQ(Code_Constant_Find("delta"), nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Game: Constant name a b  is not valid."});
}

TEST_F(ConstantTableTest, FreeEmptiesTheTable)
{
    Build(true);
    Code_Constant_Free();
    EXPECT_EQ(Code_Constant_Count(), 0);
    EXPECT_EQ(Code_Constant_Find("pi"), nullptr);
    EXPECT_EQ(Code_Constant_GetName(0), nullptr);
}

} // namespace
