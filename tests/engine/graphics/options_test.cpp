#include "engine/graphics/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

struct OptionCase {
    const char* name;
    int64_t (*read)(const GameOptions&);
    int64_t expected;
};

#define OPTION(field, value) {#field, [](const GameOptions& o) { return int64_t(o.field); }, value}

const OptionCase kDefaults[] = {
    OPTION(fullScreen, 0),         OPTION(interpolate, 0),       OPTION(noBorder, 0),
    OPTION(showCursor, 1),         OPTION(scale, 100),           OPTION(sizeable, 0),
    OPTION(stayOnTop, 0),          OPTION(windowColour, 0xFFFFFF), OPTION(changeDisplayMode, 0),
    OPTION(colourDepthCode, 0),    OPTION(resolutionCode, 0),    OPTION(frequencyCode, 0),
    OPTION(noButtons, 0),          OPTION(vsync, 0),             OPTION(screenKey, 1),
    OPTION(helpKey, 1),            OPTION(quitKey, 1),           OPTION(saveKey, 1),
    OPTION(screenshotKey, 1),      OPTION(closeButton, 1),       OPTION(priority, 0),
    OPTION(freezeOnLostFocus, 0),  OPTION(showProgress, 1),      OPTION(loadBarTransparent, 0),
    OPTION(loadBarAlpha, 255),     OPTION(scaleProgress, 1),     OPTION(showErrorDialog, 1),
    OPTION(writeErrors, 0),        OPTION(abortOnErrors, 0),     OPTION(variableErrors, 0),
    OPTION(constantNames.size(), 0), OPTION(constantValues.size(), 0),
};

#undef OPTION

// Every field away from its default, as an OPTN chunk and "-noerrors" leave them.
GameOptions Scrambled()
{
    GameOptions o;
    o.fullScreen = o.interpolate = o.noBorder = o.sizeable = o.stayOnTop = true;
    o.showCursor = o.screenKey = o.helpKey = o.quitKey = o.saveKey = false;
    o.screenshotKey = o.closeButton = o.showProgress = o.scaleProgress = false;
    o.showErrorDialog = false;
    o.changeDisplayMode = o.noButtons = o.freezeOnLostFocus = o.loadBarTransparent = true;
    o.writeErrors = o.abortOnErrors = o.variableErrors = true;
    o.scale = 50;
    o.windowColour = 0x123456;
    o.colourDepthCode = 2;
    o.resolutionCode = 3;
    o.frequencyCode = 4;
    o.vsync = 1;
    o.priority = 2;
    o.loadBarAlpha = 1;
    o.constantNames = {"A", "B"};
    o.constantValues = {"1", "2"};
    return o;
}

TEST(OptionDefaults, SetDefaultsGivesEveryOptionItsDefault)
{
    g_GameOptions = Scrambled();
    for (const OptionCase& c : kDefaults) {
        EXPECT_NE(c.read(g_GameOptions), c.expected) << c.name << " (scramble misses it)";
    }
    Option_SetDefaults();
    for (const OptionCase& c : kDefaults) EXPECT_EQ(c.read(g_GameOptions), c.expected) << c.name;
}

TEST(OptionDefaults, BeforeTheFirstLoadOnlyTheWindowColourDiffers)
{
    const GameOptions start;
    for (const OptionCase& c : kDefaults) {
        const int64_t expected = std::string_view(c.name) == "windowColour" ? 0 : c.expected;
        EXPECT_EQ(c.read(start), expected) << c.name;
    }
}

} // namespace
