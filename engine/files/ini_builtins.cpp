#include "engine/files/ini_builtins.h"

#include <memory>

#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/core/c_locale.h"
#include "engine/files/ini_file.h"

namespace {

std::unique_ptr<IniFile> g_current;

constexpr const char* kNoFileToRead = "Trying to read from undefined INI file";
constexpr const char* kNoFileToWrite = "Trying to write to undefined INI file";
constexpr const char* kNoFileToChange = "Trying to change undefined INI file";

// The current file, or null after raising message.
IniFile* Current(const char* message)
{
    if (!g_current) Error_Raise("%s", message);
    return g_current.get();
}

// Closes the current file as ini_close does; its text.
std::string CloseCurrent()
{
    if (!g_current) return {};
    std::string text = g_current->GetText();
    g_current.reset();
    return text;
}

void F_ini_open_from_string(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    CloseCurrent();
    g_current = std::make_unique<IniFile>();
    g_current->OpenFromString(QXGS(args, 0));
}

void F_ini_open(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = QXGS(args, 0);
    if (!*name) return;
    CloseCurrent();
    g_current = std::make_unique<IniFile>(name);
}

void F_ini_close(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetString(result, CloseCurrent().c_str());
}

void F_ini_read_string(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    IniFile* ini = Current(kNoFileToRead);
    if (!ini) return;
    if (const IniKey* key = ini->FindKey(QXGS(args, 0), QXGS(args, 1))) {
        RValue_SetString(result, key->value.c_str());
        return;
    }
    TextWriterScope text(64);
    RValue_ToString(&text.writer, args[2]);
    RValue_SetString(result, text.writer.start);
}

void F_ini_read_real(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double fallback = QXGR(args, 2);
    RValue_SetReal(result, fallback);
    IniFile* ini = Current(kNoFileToRead);
    if (!ini) return;
    if (const IniKey* key = ini->FindKey(QXGS(args, 0), QXGS(args, 1))) {
        RValue_SetReal(result, CLocale_ParseReal(key->value.c_str(), nullptr));
    }
}

void F_ini_write_string(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (IniFile* ini = Current(kNoFileToWrite)) ini->WriteString(QXGS(args, 0), QXGS(args, 1), QXGS(args, 2));
}

void F_ini_write_real(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    IniFile* ini = Current(kNoFileToWrite);
    if (!ini) return;
    const std::string value = CLocale_Format("%f", QXGR(args, 2));
    ini->WriteString(QXGS(args, 0), QXGS(args, 1), value.c_str());
}

void F_ini_key_exists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    IniFile* ini = Current(kNoFileToRead);
    if (!ini) return;
    RValue_SetReal(result, ini->FindKey(QXGS(args, 0), QXGS(args, 1)) ? 1.0 : 0.0);
}

void F_ini_section_exists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    IniFile* ini = Current(kNoFileToRead);
    if (!ini) return;
    RValue_SetReal(result, ini->FindSection(QXGS(args, 0)) ? 1.0 : 0.0);
}

void F_ini_key_delete(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (IniFile* ini = Current(kNoFileToChange)) ini->DeleteKey(QXGS(args, 0), QXGS(args, 1));
}

void F_ini_section_delete(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (IniFile* ini = Current(kNoFileToChange)) ini->DeleteSection(QXGS(args, 0));
}

constexpr BuiltinTableRow kRows[] = {
    {"ini_open_from_string", F_ini_open_from_string, 1},
    {"ini_open", F_ini_open, 1},
    {"ini_close", F_ini_close, 0},
    {"ini_read_string", F_ini_read_string, 3},
    {"ini_read_real", F_ini_read_real, 3},
    {"ini_write_string", F_ini_write_string, 3},
    {"ini_write_real", F_ini_write_real, 3},
    {"ini_key_exists", F_ini_key_exists, 2},
    {"ini_section_exists", F_ini_section_exists, 1},
    {"ini_key_delete", F_ini_key_delete, 2},
    {"ini_section_delete", F_ini_section_delete, 1},
};

} // namespace

std::span<const BuiltinTableRow> Ini_BuiltinRows()
{
    return kRows;
}

#if defined(ENGINE_TESTING_HOOKS)
void Ini_TestReset()
{
    g_current.reset();
}
#endif
