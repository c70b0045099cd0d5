// The operating-system layer: the platform hooks that the platform-service
// built-ins call (on this desktop nearly all do nothing or answer a fixed
// value: no achievements, ads, cloud or orientation), the system queries
// (kernel version, the user's language and region, screen DPI, network
// state) and the launch of a URL in the user's browser through xdg-open
// (argv, never a shell). No state of its own beyond the test launcher.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

// ---- Platform hooks ---------------------------------------------------------------
void OS_AchievementEvent(const char* name);
void OS_AchievementGetInfo(const char* name);
void OS_AchievementGetPic(const char* name);
void OS_AchievementLoadLeaderboard(const char* name, int32_t first, int32_t last, int32_t filter);
int32_t OS_AchievementLoginStatus(); // 0
void OS_AchievementSendChallenge(const char* to, const char* name, int32_t score, int32_t type, const char* message);
void OS_AchievementShow(int32_t type, const char* name, int32_t value);
void OS_AchievementShowChallengeNotifications(int32_t a, int32_t b, int32_t c);
void OS_AchievementPost(const char* name, float percent);
void OS_AchievementIncrement(const char* name, float amount);
void OS_AchievementPostScore(const char* name, int32_t score);
bool OS_PostCachedScore(int32_t kind, const char* name, int32_t score);         // false
bool OS_PostCachedAchievement(int32_t kind, const char* name, float percent);   // false
void OS_InitAchievements(); // achievements stay unavailable
const char* OS_GetUserName(); // "player"
void OS_MapAchievement(const char* a, const char* b);
void OS_MapLeaderboard(const char* a, const char* b, int32_t kind);
void OS_SendChallenge(const char* a, const char* b, const char* c);
void OS_SendChallengeResult(int32_t result, const char* text);
void OS_SendInvite(const char* text);
void OS_SendSocial(const char* a, const char* b, const char* c);
void OS_SetSocialURL(const char* url);
std::string OS_AcceptChallenge(); // ""
int32_t OS_AdsEnable(int32_t x, int32_t y, int32_t kind); // 0
int32_t OS_AdsDisable(int32_t slot);                      // 0
void OS_AdsEvent(const char* text);
void OS_AdsEventPreload(const char* text);
int32_t OS_AdsGetDisplayWidth(int32_t slot);  // 0
int32_t OS_AdsGetDisplayHeight(int32_t slot); // 0
void OS_AdsMove(int32_t x, int32_t y, int32_t slot);
void OS_AdsSetup(const char* text);
void OS_AnalyticsEvent(const char* name);
struct OSAnalyticsPair {
    const char* key;
    double value;
};
void OS_AnalyticsEventExt(const char* name, int32_t count, const OSAnalyticsPair* pairs);
using OSCloudCompletion = void (*)(int32_t status);
void OS_CloudSave(const char* data, const char* description, OSCloudCompletion completion);
void OS_CloudSynchronise(OSCloudCompletion completion);
int32_t OS_LeaveRating(const char* a, const char* b, const char* c, const char* d); // 0
void OS_PowerSaveEnable(bool enable);
void OS_SetAllowedOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
int32_t OS_GetOrientation(); // 0, landscape
int32_t OS_GetDevice();      // -1
int32_t OS_GetCPUDetails();  // 0
int32_t OS_GetPlatform();    // 0
void OS_RegisterConstants();
void OS_Update();

// ---- System queries ---------------------------------------------------------------
// major x 65536 + minor of the kernel release; -1 when unreadable.
double OS_GetVersion();
// The user's language as the code of the language table ("--" when the
// table lacks it, or for the C locale).
std::string OS_GetLanguage();
// The user's country (the locale's territory, e.g. "ES"); "" when the locale
// names none.
std::string OS_GetRegion();
// The screen's dots per inch; 96 when the display cannot tell.
double OS_GetDPIX();
double OS_GetDPIY();
// An interface other than loopback is up.
bool OS_IsNetworkConnected();

// A locale name ("ca_ES.UTF-8") read as the language table's code and the
// territory, as OS_GetLanguage and OS_GetRegion answer for it.
std::string OS_LanguageOfLocale(const std::string& locale);
std::string OS_RegionOfLocale(const std::string& locale);

// ---- Launching a URL -----------------------------------------------------------
// Sends url to the browser: backslashes become "/", runs of slashes become
// one except the two after a colon; answers 0. A missing launcher, a URL
// starting with "-" (an option to the launcher) and a failed launch write a
// line on the error console and raise "Could not launch openUrl".
int32_t OpenURL(const char* url);
// The URL as OpenURL sends it.
std::string OpenURL_Clean(const char* url);

// The launcher: answers false when the URL could not be handed on. It is
// given the launcher's path (xdg-open found on PATH).
using OSUrlLauncher = bool (*)(const std::string& launcher, const std::string& url);
#if defined(ENGINE_TESTING_HOOKS)
// Replaces the launcher and the launcher's path (null restores both; an
// empty path stands for a system without xdg-open).
void OpenURL_TestSetLauncher(OSUrlLauncher launcher, const char* launcherPath);
#endif
