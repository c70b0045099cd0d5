#include "engine/world/font_path_timeline_builtins.h"

#include "engine/assets/path.h"
#include "engine/assets/sprite_font.h"
#include "engine/assets/sprite_table.h"
#include "engine/assets/timeline.h"
#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/rvalue.h"
#include "engine/graphics/font.h"
#include "engine/object/array_builtins.h"
#include "engine/object/js_calls.h"

namespace {

void SetFlag(RValue* result, bool on) { RValue_SetReal(result, on ? 1.0 : 0.0); }

// ---- Fonts ----

template <typename Read>
void ReadFont(RValue* result, RValue* args, double missing, Read read)
{
    const CFontDK* font = Font_Get(QXGI32(args, 0));
    RValue_SetReal(result, font ? double(read(*font)) : missing);
}

// A missing font raises first, then a missing sprite; a failed creation
// keeps the old font.
template <typename Replace>
void ReplaceFont(RValue* result, RValue* args, Replace replace)
{
    RValue_SetReal(result, 0.0);
    const int32_t font = QXGI32(args, 0);
    if (!Font_Exists(font)) {
        Error_Raise("Trying to replace non-existing font.");
        return;
    }
    const int32_t sprite = QXGI32(args, 1);
    if (!Sprite_Exists(sprite)) {
        Error_Raise("Trying to replace font from non-existing sprite.");
        return;
    }
    SetFlag(result, replace(font, sprite));
}

// ---- Paths ----

template <typename Read>
void ReadPath(RValue* result, RValue* args, double missing, Read read)
{
    const CPath* path = Path_Get(QXGI32(args, 0));
    RValue_SetReal(result, path ? double(read(*path)) : missing);
}

template <typename Change>
void ChangePath(RValue* args, Change change)
{
    if (CPath* path = Path_Get(QXGI32(args, 0))) change(*path);
}

// ---- Timelines ----

template <typename Change>
void ChangeTimeline(RValue* args, Change change)
{
    if (CTimeLine* timeline = TimeLine_Get(QXGI32(args, 0))) change(*timeline);
}

} // namespace

// ---- Fonts ----------------------------------------------------------------

ENGINE_BUILTIN(font_name) { RValue_SetString(result, Font_GetName(QXGI32(args, 0))); }
ENGINE_BUILTIN(font_get_name) { F_font_name(result, self, other, argc, args); }
ENGINE_BUILTIN(font_exists) { SetFlag(result, Font_Exists(QXGI32(args, 0))); }
ENGINE_BUILTIN(font_get_fontname)
{
    const CFontDK* font = Font_Get(QXGI32(args, 0));
    RValue_SetString(result, font ? font->GetFontName() : "");
}
ENGINE_BUILTIN(font_get_size) { ReadFont(result, args, 0.0, [](const CFontDK& f) { return f.GetSize(); }); }
ENGINE_BUILTIN(font_get_bold) { ReadFont(result, args, 0.0, [](const CFontDK& f) { return f.IsBold() ? 1 : 0; }); }
ENGINE_BUILTIN(font_get_italic) { ReadFont(result, args, 0.0, [](const CFontDK& f) { return f.IsItalic() ? 1 : 0; }); }
ENGINE_BUILTIN(font_get_first) { ReadFont(result, args, -1.0, [](const CFontDK& f) { return f.GetFirstChar(); }); }
ENGINE_BUILTIN(font_get_last) { ReadFont(result, args, -1.0, [](const CFontDK& f) { return f.GetLastChar(); }); }
ENGINE_BUILTIN(font_add_enable_aa) { Font_SetAddAntialias(QXGB(args, 0)); }
ENGINE_BUILTIN(font_add_get_enable_aa) { SetFlag(result, Font_GetAddAntialias()); }
ENGINE_BUILTIN(font_add)
{
    RValue_SetReal(result, Font_Add(QXGS(args, 0), QXGF(args, 1), QXGB(args, 2), QXGB(args, 3), QXGI32(args, 4),
                                    QXGI32(args, 5)));
}
ENGINE_BUILTIN(font_add_sprite)
{
    const int32_t sprite = QXGI32(args, 0);
    RValue_SetReal(result, -1.0);
    if (!Sprite_Exists(sprite)) {
        Error_Raise("Trying to create font from non-existing sprite.");
        return;
    }
    RValue_SetReal(result, Font_AddSprite(sprite, QXGI32(args, 1), QXGB(args, 2), QXGI32(args, 3)));
}
ENGINE_BUILTIN(font_add_sprite_ext)
{
    const int32_t sprite = QXGI32(args, 0);
    RValue_SetReal(result, -1.0);
    if (!Sprite_Exists(sprite)) {
        Error_Raise("Trying to create font from non-existing sprite.");
        return;
    }
    RValue_SetReal(result, Font_AddSpriteExt(sprite, QXGS(args, 1), QXGB(args, 2), QXGI32(args, 3)));
}
ENGINE_BUILTIN(font_replace_sprite)
{
    ReplaceFont(result, args, [&](int32_t font, int32_t sprite) {
        return Font_ReplaceSprite(font, sprite, QXGI32(args, 2), QXGB(args, 3), QXGI32(args, 4));
    });
}
ENGINE_BUILTIN(font_replace_sprite_ext)
{
    ReplaceFont(result, args, [&](int32_t font, int32_t sprite) {
        return Font_ReplaceSpriteExt(font, sprite, QXGS(args, 2), QXGB(args, 3), QXGI32(args, 4));
    });
}
ENGINE_BUILTIN(font_delete)
{
    const int32_t font = QXGI32(args, 0);
    RValue_SetReal(result, 0.0);
    if (!Font_Exists(font)) {
        Error_Raise("Trying to delete non-existing font.");
        return;
    }
    SetFlag(result, Font_Delete(font));
}

// ---- Paths ----------------------------------------------------------------

ENGINE_BUILTIN(path_name) { RValue_SetString(result, Path_GetName(QXGI32(args, 0))); }
ENGINE_BUILTIN(path_get_name) { RValue_SetString(result, Path_GetName(QXGI32(args, 0))); }
ENGINE_BUILTIN(path_exists) { SetFlag(result, Path_Exists(QXGI32(args, 0))); }
ENGINE_BUILTIN(path_get_length) { ReadPath(result, args, -1.0, [](const CPath& p) { return p.GetLength(); }); }
ENGINE_BUILTIN(path_get_kind) { ReadPath(result, args, -1.0, [](const CPath& p) { return p.GetKind(); }); }
ENGINE_BUILTIN(path_get_closed) { ReadPath(result, args, 0.0, [](const CPath& p) { return p.GetClosed() ? 1 : 0; }); }
ENGINE_BUILTIN(path_get_precision) { ReadPath(result, args, -1.0, [](const CPath& p) { return p.GetPrecision(); }); }
ENGINE_BUILTIN(path_get_number) { ReadPath(result, args, -1.0, [](const CPath& p) { return p.GetCount(); }); }
ENGINE_BUILTIN(path_get_point_x)
{
    const int32_t n = QXGI32(args, 1);
    ReadPath(result, args, -1.0, [n](const CPath& p) { return p.GetPoint(n).x; });
}
ENGINE_BUILTIN(path_get_point_y)
{
    const int32_t n = QXGI32(args, 1);
    ReadPath(result, args, -1.0, [n](const CPath& p) { return p.GetPoint(n).y; });
}
ENGINE_BUILTIN(path_get_point_speed)
{
    const int32_t n = QXGI32(args, 1);
    ReadPath(result, args, -1.0, [n](const CPath& p) { return p.GetPoint(n).speed; });
}
ENGINE_BUILTIN(path_get_x)
{
    const float t = QXGF(args, 1);
    ReadPath(result, args, -1.0, [t](const CPath& p) { return p.GetX(t); });
}
ENGINE_BUILTIN(path_get_y)
{
    const float t = QXGF(args, 1);
    ReadPath(result, args, -1.0, [t](const CPath& p) { return p.GetY(t); });
}
ENGINE_BUILTIN(path_get_speed)
{
    const float t = QXGF(args, 1);
    ReadPath(result, args, -1.0, [t](const CPath& p) { return p.GetSpeed(t); });
}
ENGINE_BUILTIN(path_set_kind) { ChangePath(args, [&](CPath& p) { p.SetKind(QXGI32(args, 1)); }); }
ENGINE_BUILTIN(path_set_closed) { ChangePath(args, [&](CPath& p) { p.SetClosed(QXGB(args, 1)); }); }
ENGINE_BUILTIN(path_set_precision) { ChangePath(args, [&](CPath& p) { p.SetPrecision(QXGI32(args, 1)); }); }
ENGINE_BUILTIN(path_add) { RValue_SetReal(result, Path_Add()); }
ENGINE_BUILTIN(path_duplicate)
{
    const int32_t path = QXGI32(args, 0);
    RValue_SetReal(result, 0.0);
    if (!Path_Exists(path)) {
        Error_Raise("Trying to duplicate non-existing path.");
        return;
    }
    RValue_SetReal(result, Path_Duplicate(path));
}
ENGINE_BUILTIN(path_assign)
{
    if (!Path_Assign(QXGI32(args, 0), QXGI32(args, 1))) Error_Raise("Error assigning a path.");
}
ENGINE_BUILTIN(path_append)
{
    CPath* path = Path_Get(QXGI32(args, 0));
    if (!path) {
        Error_Raise("Appending to non-existing path.");
        return;
    }
    const CPath* source = Path_Get(QXGI32(args, 1));
    if (!source) {
        Error_Raise("Appending a non-existing path.");
        return;
    }
    path->Append(*source);
}
ENGINE_BUILTIN(path_delete)
{
    const int32_t path = QXGI32(args, 0);
    RValue_SetReal(result, 0.0);
    if (!Path_Exists(path)) {
        Error_Raise("Trying to delete non-existing path.");
        return;
    }
    SetFlag(result, Path_Delete(path));
}
ENGINE_BUILTIN(path_add_point)
{
    ChangePath(args, [&](CPath& p) { p.AddPoint(QXGF(args, 1), QXGF(args, 2), QXGF(args, 3)); });
}
ENGINE_BUILTIN(path_insert_point)
{
    ChangePath(args, [&](CPath& p) { p.InsertPoint(QXGI32(args, 1), QXGF(args, 2), QXGF(args, 3), QXGF(args, 4)); });
}
ENGINE_BUILTIN(path_change_point)
{
    ChangePath(args, [&](CPath& p) { p.ChangePoint(QXGI32(args, 1), QXGF(args, 2), QXGF(args, 3), QXGF(args, 4)); });
}
ENGINE_BUILTIN(path_delete_point) { ChangePath(args, [&](CPath& p) { p.DeletePoint(QXGI32(args, 1)); }); }
ENGINE_BUILTIN(path_clear_points) { ChangePath(args, [](CPath& p) { p.Clear(); }); }
ENGINE_BUILTIN(path_reverse) { ChangePath(args, [](CPath& p) { p.Reverse(); }); }
ENGINE_BUILTIN(path_mirror) { ChangePath(args, [](CPath& p) { p.Mirror(); }); }
ENGINE_BUILTIN(path_flip) { ChangePath(args, [](CPath& p) { p.Flip(); }); }
ENGINE_BUILTIN(path_rotate) { ChangePath(args, [&](CPath& p) { p.Rotate(QXGF(args, 1)); }); }
ENGINE_BUILTIN(path_rescale) { ChangePath(args, [&](CPath& p) { p.Rescale(QXGF(args, 1), QXGF(args, 2)); }); }
ENGINE_BUILTIN(path_shift) { ChangePath(args, [&](CPath& p) { p.Shift(QXGF(args, 1), QXGF(args, 2)); }); }

// ---- Timelines --------------------------------------------------------------

ENGINE_BUILTIN(timeline_name) { RValue_SetString(result, TimeLine_GetName(QXGI32(args, 0))); }
ENGINE_BUILTIN(timeline_get_name) { RValue_SetString(result, TimeLine_GetName(QXGI32(args, 0))); }
ENGINE_BUILTIN(timeline_exists) { SetFlag(result, TimeLine_Get(QXGI32(args, 0)) != nullptr); }
ENGINE_BUILTIN(timeline_add) { RValue_SetReal(result, TimeLine_Add()); }
ENGINE_BUILTIN(timeline_delete)
{
    const int32_t timeline = QXGI32(args, 0);
    RValue_SetReal(result, 0.0);
    if (!TimeLine_Get(timeline)) {
        Error_Raise("Trying to delete non-existing timeline.");
        return;
    }
    SetFlag(result, TimeLine_Delete(timeline));
}
ENGINE_BUILTIN(timeline_moment_clear) { ChangeTimeline(args, [&](CTimeLine& t) { t.ClearMoment(QXGI32(args, 1)); }); }
ENGINE_BUILTIN(timeline_clear) { ChangeTimeline(args, [](CTimeLine& t) { t.Clear(); }); }
ENGINE_BUILTIN(timeline_moment_add) { g_OutputConsole.Output("timeline_moment_add :: deprecated function\n"); }
ENGINE_BUILTIN(timeline_moment_add_script)
{
    CTimeLine* timeline = TimeLine_Get(QXGI32(args, 0));
    if (!timeline) return;
    const int32_t step = QXGI32(args, 1);
    const RValue& value = args[2];
    const int32_t script =
        value.Kind() == VALUE_OBJECT && JS_IsCallable(value) ? Method_GetIndex(value) : QXGI32(args, 2);
    const int32_t moment = timeline->FindMoment(step);
    if (moment < 0) timeline->InsertMoment(step, script);
    else timeline->SetMomentScript(moment, script);
}
ENGINE_BUILTIN(timeline_size)
{
    const CTimeLine* timeline = TimeLine_Get(QXGI32(args, 0));
    RValue_SetReal(result, timeline ? timeline->GetCount() : -1.0);
}
ENGINE_BUILTIN(timeline_max_moment)
{
    const CTimeLine* timeline = TimeLine_Get(QXGI32(args, 0));
    RValue_SetReal(result, timeline ? timeline->GetTime(timeline->GetCount() - 1) : -1.0);
}
