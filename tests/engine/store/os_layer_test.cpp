#include "engine/store/os_layer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/data/gen8.h"
#include "engine/files/machine_id.h"
#include "platform/system/os_info.h"
#include "tests/engine/core/object_cleanup.h"
#include "tests/platform/system/scoped_env.h"

namespace {

TEST(OSLanguage, LocalesMapThroughThePrimaryLanguageTable)
{
    const struct {
        const char* locale;
        const char* language;
        const char* region;
    } cases[] = {
        {"ca_ES.UTF-8", "ca", "ES"},   {"hsb_DE.UTF-8", "dsb", "DE"}, {"dsb_DE", "dsb", "DE"},
        {"nb_NO.UTF-8", "no", "NO"},   {"nn_NO", "no", "NO"},         {"sr_RS@latin", "hr", "RS"},
        {"bs_BA", "hr", "BA"},         {"km_KH", "kh", "KH"},         {"en_GB.UTF-8@euro", "en", "GB"},
        {"fil_PH", "fil", "PH"},       {"de", "de", ""},              {"C", "--", ""},
        {"POSIX", "--", ""},           {"xx_YY", "--", "YY"},         {"C.UTF-8", "--", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OS_LanguageOfLocale(c.locale), c.language) << c.locale;
        EXPECT_EQ(OS_RegionOfLocale(c.locale), c.region) << c.locale;
    }
}

TEST(OSLanguage, TheEnvironmentPicksTheLocale)
{
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", "");
    ScopedEnv lang("LANG", "ca_ES.UTF-8");
    EXPECT_EQ(OS_GetLanguage(), "ca");
    EXPECT_EQ(OS_GetRegion(), "ES");
    ScopedEnv c("LC_ALL", "C");
    EXPECT_EQ(OS_GetLanguage(), "--") << "LC_ALL wins";
}

TEST(OSQueries, FixedAnswersOfThisPlatform)
{
    EXPECT_EQ(OS_GetPlatform(), 0);
    EXPECT_EQ(OS_GetDevice(), -1);
    EXPECT_EQ(OS_GetOrientation(), 0);
    EXPECT_STREQ(OS_GetUserName(), "player");
    EXPECT_FALSE(OS_PostCachedScore(1, "board", 5));
    // Without video the screen answers the default.
    EXPECT_EQ(OS_GetDPIX(), 96.0);
    EXPECT_EQ(OS_GetDPIY(), 96.0);
    const double version = OS_GetVersion();
    EXPECT_GE(version, 2 * 65536.0) << "a 2.x kernel or later";
}

class OpenURLTest : public testing::Test {
protected:
    static std::vector<std::string>& Sent()
    {
        static std::vector<std::string> sent;
        return sent;
    }
    static bool Record(const std::string& launcher, const std::string& url)
    {
        EXPECT_EQ(launcher, "/test/xdg-open");
        Sent().push_back(url);
        return url != "http://fail";
    }
    void SetUp() override
    {
        Sent().clear();
        OpenURL_TestSetLauncher(Record, "/test/xdg-open");
    }
    void TearDown() override { OpenURL_TestSetLauncher(nullptr, nullptr); }
};

TEST_F(OpenURLTest, SlashRunsCollapseExceptTheTwoAfterAColon)
{
    const struct {
        const char* url;
        const char* sent;
    } cases[] = {
        {"http://a//b///c", "http://a/b/c"},
        {"https:///x", "https://x"},
        {"http:\\\\host\\path", "http://host/path"},
        {"//start", "/start"},
        {"mailto:someone@example.invalid", "mailto:someone@example.invalid"},
    };
    for (const auto& c : cases) {
        Sent().clear();
        EXPECT_EQ(object_cleanup::RaisedBy([&] { EXPECT_EQ(OpenURL(c.url), 0); }), "<nothing raised>") << c.url;
        ASSERT_EQ(Sent().size(), 1u) << c.url;
        EXPECT_EQ(Sent()[0], c.sent) << c.url;
    }
}

TEST_F(OpenURLTest, RefusalsAndFailuresRaiseTheLaunchError)
{
    EXPECT_EQ(object_cleanup::RaisedBy([] { OpenURL("-x"); }), "Could not launch openUrl");
    EXPECT_TRUE(Sent().empty()) << "an option-like URL never reaches the launcher";
    EXPECT_EQ(object_cleanup::RaisedBy([] { OpenURL("http://fail"); }), "Could not launch openUrl");
    EXPECT_EQ(Sent().size(), 1u);
    OpenURL_TestSetLauncher(Record, "");
    EXPECT_EQ(object_cleanup::RaisedBy([] { OpenURL("http://a"); }), "Could not launch openUrl")
        << "no launcher on the system";
    EXPECT_EQ(Sent().size(), 1u);
}

TEST(MachineId, AStableDigestNeverTheFileText)
{
    std::string text;
    if (!Platform_ReadMachineId(&text)) {
        EXPECT_STREQ(OS_GetMachineGuid(), "NOT SUPPORTED");
        return;
    }
    const std::string first = OS_GetMachineGuid();
    EXPECT_EQ(OS_GetMachineGuid(), first);
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << first;
    EXPECT_EQ(first.find(text), std::string::npos);
    // Another game sees another identifier.
    const char* savedName = g_GameHeader.gameName;
    g_GameHeader.gameName = "another game";
    EXPECT_NE(OS_GetMachineGuid(), first);
    g_GameHeader.gameName = savedName;
    EXPECT_EQ(OS_GetMachineGuid(), first);
}

} // namespace
