#include "engine/run/dialog_builtins.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/rvalue.h"
#include "engine/core/shell_utilities.h"
#include "engine/data/gen8.h"
#include "engine/debug/debugger.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/highscore.h"
#include "engine/graphics/text.h"
#include "engine/input/input_latch.h"
#include "engine/run/window_settings.h"
#include "engine/store/dialogs.h"

namespace {

// Every dialog is captioned with the window's caption.
const char* Caption()
{
    return Window_GetCaption();
}

bool LegacyTexts() { return g_GameHeader.majorVersion < 2; }

// A value as the dialogs show it: whole reals without decimals, others with
// two, strings as they are.
std::string ValueText(const RValue& value)
{
    TextWriterScope scope(64);
    RValue_ToString(&scope.writer, value);
    return scope.writer.start;
}

// The text after the legacy "#" rule of old games.
std::string DialogText(std::string text)
{
    Text_ConvertLegacyNewlines(text.data(), LegacyTexts());
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

// Tells a connected debugger that a modal dialog holds the game.
void NoteModal()
{
    if (g_GameHeader.majorVersion >= 2 && !g_GameHeader.noDebug && Debugger_IsConnected())
        Debug_QueueMessage(1, "Show modal dialog");
}

// get_integer's reading: leading white space skipped, the longest number
// prefix taken, 0 when there is none.
double LeadingNumber(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string::npos) return 0.0;
    const size_t start = i;
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > from;
    };
    if (text[i] == '+' || text[i] == '-') ++i;
    bool any = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        any = digits() || any;
    }
    if (!any) return 0.0;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits()) end = i;
    }
    // Only the decimal prefix: no hexadecimal, "inf" or "nan" forms.
    return std::strtod(text.substr(start, end - start).c_str(), nullptr);
}

// The file built-ins: filter and name, with a start folder and a title in
// the _ext forms. The chosen path is the result ("" on cancel) and becomes
// readable (open) or writable (save) where it is.
void ChooseFile(RValue* result, const RValue* args, bool ext, bool save)
{
    const std::string filter = QXGS(args, 0);
    const std::string name = QXGS(args, 1);
    const std::string folder = ext ? QXGS(args, 2) : "";
    const std::string title = ext ? QXGS(args, 3) : "";
    const char* folderArg = ext ? folder.c_str() : nullptr;
    const char* titleArg = ext ? title.c_str() : nullptr;
    std::string path;
    const bool chosen = save ? Dialog_GetSaveFileName(filter.c_str(), name.c_str(), folderArg, titleArg, &path)
                             : Dialog_GetOpenFileName(filter.c_str(), name.c_str(), folderArg, titleArg, &path);
    if (chosen) {
        if (save) LoadSave_AllowSave(path.c_str(), false);
        else LoadSave_AllowRead(path.c_str(), false);
    }
    RValue_SetString(result, chosen ? path.c_str() : "");
    IO_Clear();
}

} // namespace

ENGINE_BUILTIN(show_message)
{
    const std::string text = DialogText(ValueText(args[0]));
    NoteModal();
    Dialog_ShowMessage(Caption(), text.c_str());
    IO_Clear();
}

ENGINE_BUILTIN(show_question)
{
    const std::string text = DialogText(ValueText(args[0]));
    NoteModal();
    RValue_SetReal(result, Dialog_Question(Caption(), text.c_str()) ? 1.0 : 0.0);
    IO_Clear();
}

ENGINE_BUILTIN(show_message_async)
{
    const std::string text = DialogText(ValueText(args[0]));
    RValue_SetReal(result, Dialog_ShowMessageAsync(Caption(), text.c_str()));
    IO_Clear();
}

ENGINE_BUILTIN(show_question_async)
{
    const std::string text = DialogText(ValueText(args[0]));
    RValue_SetReal(result, Dialog_ShowQuestionAsync(Caption(), text.c_str()));
    IO_Clear();
}

ENGINE_BUILTIN(get_integer)
{
    const std::string prompt = QXGS(args, 0);
    const std::string fill = DialogText(ValueText(args[1]));
    std::string answer;
    if (Dialog_InputQuery(Caption(), prompt.c_str(), fill.c_str(), &answer)) {
        RValue_SetReal(result, LeadingNumber(answer));
    }
    IO_Clear();
}

ENGINE_BUILTIN(get_string)
{
    const std::string prompt = QXGS(args, 0);
    const std::string fill = DialogText(ValueText(args[1]));
    std::string answer;
    const bool ok = Dialog_InputQuery(Caption(), prompt.c_str(), fill.c_str(), &answer);
    RValue_SetString(result, ok ? answer.c_str() : "");
    IO_Clear();
}

ENGINE_BUILTIN(get_integer_async)
{
    const std::string prompt = QXGS(args, 0);
    const std::string fill = DialogText(ValueText(args[1]));
    RValue_SetReal(result, Dialog_QueueInput(Caption(), prompt.c_str(), fill.c_str()));
}

ENGINE_BUILTIN(get_string_async)
{
    F_get_integer_async(result, self, other, argc, args);
}

ENGINE_BUILTIN(get_login_async)
{
    const std::string user = QXGS(args, 0);
    const std::string password = QXGS(args, 1);
    RValue_SetReal(result, Dialog_GetLoginAsync(user.c_str(), password.c_str()));
}

ENGINE_BUILTIN(get_open_filename) { ChooseFile(result, args, false, false); }
ENGINE_BUILTIN(get_open_filename_ext) { ChooseFile(result, args, true, false); }
ENGINE_BUILTIN(get_save_filename) { ChooseFile(result, args, false, true); }
ENGINE_BUILTIN(get_save_filename_ext) { ChooseFile(result, args, true, true); }

ENGINE_BUILTIN(highscore_add)
{
    const std::string name = QXGS(args, 0);
    Score_Add(name.c_str(), QXGI32(args, 1));
}

ENGINE_BUILTIN(highscore_clear) { Score_ClearTable(); }

ENGINE_BUILTIN(highscore_name)
{
    const char* name = Score_GetName(QXGI32(args, 0));
    RValue_SetString(result, name ? name : "");
}

ENGINE_BUILTIN(highscore_value) { RValue_SetReal(result, Score_GetValue(QXGI32(args, 0))); }

ENGINE_BUILTIN(draw_highscore)
{
    const int32_t x1 = QXGI32(args, 0);
    const int32_t y1 = QXGI32(args, 1);
    const int32_t x2 = QXGI32(args, 2);
    const int32_t y2 = QXGI32(args, 3);
    const int32_t rowHeight = (y2 - y1) / SCORE_ENTRIES;
    for (int32_t place = 1; place <= SCORE_ENTRIES; ++place) {
        const float y = float(y1 + (place - 1) * rowHeight);
        const char* name = Score_GetName(place);
        Text_Draw(float(x1), y, name ? name : "", -1, -1);
        // The score ends at x2.
        char score[16];
        std::snprintf(score, sizeof score, "%d", Score_GetValue(place));
        Text_Draw(float(x2 - Text_MeasureWidth(score, -1, -1)), y, score, -1, -1);
    }
}
