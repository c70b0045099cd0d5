#include "engine/store/os_layer.h"

#include <cctype>
#include <cstring>
#include <iterator>

#include "engine/core/console.h"
#include "engine/core/error.h"
#include "platform/system/os_info.h"

// ---- Platform hooks: nothing on this platform offers these services ------------------

void OS_AchievementEvent(const char*) {}
void OS_AchievementGetInfo(const char*) {}
void OS_AchievementGetPic(const char*) {}
void OS_AchievementLoadLeaderboard(const char*, int32_t, int32_t, int32_t) {}
int32_t OS_AchievementLoginStatus() { return 0; }
void OS_AchievementSendChallenge(const char*, const char*, int32_t, int32_t, const char*) {}
void OS_AchievementShow(int32_t, const char*, int32_t) {}
void OS_AchievementShowChallengeNotifications(int32_t, int32_t, int32_t) {}
void OS_AchievementPost(const char*, float) {}
void OS_AchievementIncrement(const char*, float) {}
void OS_AchievementPostScore(const char*, int32_t) {}
bool OS_PostCachedScore(int32_t, const char*, int32_t) { return false; }
bool OS_PostCachedAchievement(int32_t, const char*, float) { return false; }
void OS_InitAchievements() {}
const char* OS_GetUserName() { return "player"; }
void OS_MapAchievement(const char*, const char*) {}
void OS_MapLeaderboard(const char*, const char*, int32_t) {}
void OS_SendChallenge(const char*, const char*, const char*) {}
void OS_SendChallengeResult(int32_t, const char*) {}
void OS_SendInvite(const char*) {}
void OS_SendSocial(const char*, const char*, const char*) {}
void OS_SetSocialURL(const char*) {}
std::string OS_AcceptChallenge() { return ""; }
int32_t OS_AdsEnable(int32_t, int32_t, int32_t) { return 0; }
int32_t OS_AdsDisable(int32_t) { return 0; }
void OS_AdsEvent(const char*) {}
void OS_AdsEventPreload(const char*) {}
int32_t OS_AdsGetDisplayWidth(int32_t) { return 0; }
int32_t OS_AdsGetDisplayHeight(int32_t) { return 0; }
void OS_AdsMove(int32_t, int32_t, int32_t) {}
void OS_AdsSetup(const char*) {}
void OS_AnalyticsEvent(const char*) {}
void OS_AnalyticsEventExt(const char*, int32_t, const OSAnalyticsPair*) {}
void OS_CloudSave(const char*, const char*, OSCloudCompletion) {}
void OS_CloudSynchronise(OSCloudCompletion) {}
int32_t OS_LeaveRating(const char*, const char*, const char*, const char*) { return 0; }
void OS_PowerSaveEnable(bool) {}
void OS_SetAllowedOrientations(bool, bool, bool, bool) {}
int32_t OS_GetOrientation() { return 0; }
int32_t OS_GetDevice() { return -1; }
int32_t OS_GetCPUDetails() { return 0; }
int32_t OS_GetPlatform() { return 0; }
void OS_RegisterConstants() {}
void OS_Update() {}

// ---- System queries ------------------------------------------------------------------

namespace {

struct Language {
    int32_t id; // the primary language identifier
    const char* code;
};

// Searched in this order; the first entry of an id gives its code.
constexpr Language kLanguages[] = {
    {54, "af"}, {28, "sq"}, {132, "gsw"}, {94, "am"}, {1, "ar"}, {43, "hy"}, {77, "as"}, {44, "az"},
    {109, "ba"}, {45, "eu"}, {35, "be"}, {69, "bn"}, {126, "br"}, {2, "bg"}, {146, "ku"}, {92, "chr"},
    {3, "ca"}, {4, "zh"}, {131, "co"}, {26, "hr"}, {5, "cs"}, {6, "da"}, {140, "prs"}, {101, "dv"},
    {19, "nl"}, {9, "en"}, {37, "et"}, {56, "fo"}, {100, "fil"}, {11, "fi"}, {12, "fr"}, {98, "fy"},
    {86, "gl"}, {55, "ka"}, {7, "de"}, {8, "el"}, {111, "kl"}, {71, "gu"}, {104, "ha"}, {117, "haw"},
    {13, "he"}, {57, "hi"}, {14, "hu"}, {15, "is"}, {112, "ig"}, {33, "id"}, {93, "iu"}, {60, "ga"},
    {52, "xh"}, {53, "zu"}, {16, "it"}, {17, "ja"}, {75, "kn"}, {63, "kk"}, {83, "kh"}, {134, "qut"},
    {135, "rw"}, {87, "kok"}, {18, "ko"}, {64, "ky"}, {84, "lo"}, {38, "lv"}, {39, "lt"}, {46, "dsb"},
    {110, "lb"}, {47, "mk"}, {62, "ms"}, {76, "ml"}, {58, "mt"}, {129, "mi"}, {122, "arn"}, {78, "mr"},
    {124, "moh"}, {80, "mn"}, {97, "ne"}, {20, "no"}, {130, "oc"}, {72, "or"}, {99, "ps"}, {21, "pl"},
    {22, "pt"}, {103, "ff"}, {70, "pa"}, {107, "quz"}, {24, "ro"}, {23, "rm"}, {25, "ru"}, {133, "sah"},
    {59, "smn"}, {79, "sa"}, {108, "nso"}, {50, "tn"}, {91, "si"}, {27, "sk"}, {36, "sl"}, {10, "es"},
    {65, "sw"}, {29, "sv"}, {90, "syr"}, {40, "tg"}, {95, "tzm"}, {73, "ta"}, {68, "tt"}, {74, "te"},
    {30, "th"}, {81, "bo"}, {115, "ti"}, {31, "tr"}, {66, "tk"}, {34, "uk"}, {32, "ur"}, {128, "ug"},
    {67, "uz"}, {42, "vi"}, {82, "cy"}, {136, "wo"}, {120, "ii"}, {106, "yo"},
};
static_assert(std::size(kLanguages) == 118);

// Locale codes that share an identifier with a table entry under another code.
constexpr Language kSharedIds[] = {{46, "hsb"}, {20, "nb"}, {20, "nn"}, {26, "sr"}, {26, "bs"}, {83, "km"}};

int32_t LanguageId(const std::string& code)
{
    for (const Language& l : kLanguages) {
        if (code == l.code) return l.id;
    }
    for (const Language& l : kSharedIds) {
        if (code == l.code) return l.id;
    }
    return -1;
}

// The locale's language ("ca" of "ca_ES.UTF-8@euro") and territory ("ES").
void SplitLocale(const std::string& locale, std::string* language, std::string* territory)
{
    const size_t end = locale.find_first_of(".@");
    const std::string name = locale.substr(0, end);
    const size_t underscore = name.find('_');
    *language = name.substr(0, underscore);
    *territory = underscore == std::string::npos ? "" : name.substr(underscore + 1);
    for (char& c : *language) c = char(std::tolower(uint8_t(c)));
    for (char& c : *territory) c = char(std::toupper(uint8_t(c)));
}

} // namespace

double OS_GetVersion() { return Platform_KernelVersion(); }

std::string OS_LanguageOfLocale(const std::string& locale)
{
    std::string language, territory;
    SplitLocale(locale, &language, &territory);
    const int32_t id = LanguageId(language);
    for (const Language& l : kLanguages) {
        if (l.id == id) return l.code;
    }
    return "--";
}

std::string OS_RegionOfLocale(const std::string& locale)
{
    std::string language, territory;
    SplitLocale(locale, &language, &territory);
    return territory;
}

std::string OS_GetLanguage() { return OS_LanguageOfLocale(Platform_LocaleName()); }
std::string OS_GetRegion() { return OS_RegionOfLocale(Platform_LocaleName()); }
double OS_GetDPIX() { return Platform_ScreenDpi(false); }
double OS_GetDPIY() { return Platform_ScreenDpi(true); }
bool OS_IsNetworkConnected() { return Platform_IsNetworkUp(); }

// ---- Launching a URL -----------------------------------------------------------

namespace {

constexpr char kLaunchError[] = "Could not launch openUrl";

bool SpawnLauncher(const std::string& launcher, const std::string& url)
{
    const char* const argv[] = {launcher.c_str(), url.c_str(), nullptr};
    return Platform_SpawnDetached(launcher.c_str(), argv);
}

OSUrlLauncher g_launcher = SpawnLauncher;
bool g_testPath = false;
std::string g_testLauncherPath;

std::string LauncherPath()
{
    return g_testPath ? g_testLauncherPath : Platform_FindOnPath("xdg-open");
}

} // namespace

std::string OpenURL_Clean(const char* url)
{
    std::string text = url ? url : "";
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    size_t at = 0;
    while ((at = text.find("//", at)) != std::string::npos) {
        if (at == 0 || text[at - 1] != ':') {
            text.erase(at, 1); // look again at the same place
        } else {
            ++at;
        }
    }
    return text;
}

int32_t OpenURL(const char* url)
{
    const std::string clean = OpenURL_Clean(url);
    const std::string launcher = LauncherPath();
    if (launcher.empty()) {
        g_ErrorConsole.Output("OpenURL: Failed to identify registry key.\n");
        Error_Raise("%s", kLaunchError);
        return 1;
    }
    if (!clean.empty() && clean[0] == '-') {
        // The launcher would read it as one of its options.
        g_ErrorConsole.Output("OpenURL: refusing a URL that starts with '-'.\n");
        Error_Raise("%s", kLaunchError);
        return 1;
    }
    if (!g_launcher(launcher, clean)) {
        g_ErrorConsole.Output("OpenURL: ShellExecute failed.\n");
        Error_Raise("%s", kLaunchError);
        return 1;
    }
    return 0;
}

#if defined(ENGINE_TESTING_HOOKS)
void OpenURL_TestSetLauncher(OSUrlLauncher launcher, const char* launcherPath)
{
    g_launcher = launcher ? launcher : SpawnLauncher;
    g_testPath = launcher != nullptr;
    g_testLauncherPath = launcherPath ? launcherPath : "";
}
#endif
