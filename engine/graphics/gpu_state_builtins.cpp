// The GPU-state built-ins of the 3-D group (graphics3d_builtins.h): setters
// and getters that only write and read requested values of the render-state
// cache, its save stack, the ds_map snapshot and the two flushes.
#include "engine/graphics/graphics3d_builtins.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/console.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/data/gen8.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/vertex_batch.h"

namespace {

constexpr int32_t kFlushedTexturesMessage = 4;

RenderStateManager& States() { return g_RenderStateManager; }

int32_t FloatBits(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float BitsFloat(int32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

double Unsigned(int32_t value) { return static_cast<uint32_t>(value); }

// The values of a built-in that takes n values or one array of them (at
// least minArray long, exactly n when exact): null after raising the
// built-in's text.
const RValue* ValuesOf(int32_t argc, RValue* args, int32_t n, int32_t minArray, bool exact, const char* countText,
                       const char* arrayText)
{
    if (argc == n) return args;
    if (argc != 1) {
        Error_Raise("%s", countText);
        return nullptr;
    }
    const RValue& value = args[0];
    const int32_t length = value.Kind() == VALUE_ARRAY && value.pArray ? Array_GetLength(value.pArray) : -1;
    if (length < minArray || (exact && length != n)) {
        Error_Raise("%s", arrayText);
        return nullptr;
    }
    return value.pArray->items;
}

bool ValidStage(int32_t stage) { return stage >= 0 && stage < SAMPLER_COUNT; }

// ---- Render-state setters ------------------------------------------------------------

void SetBlend(int32_t source, int32_t destination, int32_t sourceAlpha, int32_t destinationAlpha, bool separate)
{
    States().SetRenderState(RS_SRCBLEND, source);
    States().SetRenderState(RS_DESTBLEND, destination);
    States().SetRenderState(RS_SRCBLENDALPHA, sourceAlpha);
    States().SetRenderState(RS_DESTBLENDALPHA, destinationAlpha);
    States().SetRenderState(RS_SEPALPHAENABLE, separate ? 1 : 0);
}

void F_gpu_set_blendenable(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1,
                     "gpu_set_blendenable() - wrong number of parameters (takes a single true\false parameter)"))
        return;
    States().SetRenderState(RS_BLENDENABLE, QXGI32(args, 0));
}

void F_gpu_set_ztestenable(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1,
                     "gpu_set_ztestenable() - wrong number of parameters (takes a single true\false parameter)"))
        return;
    States().SetRenderState(RS_ZTESTENABLE, QXGI32(args, 0));
}

void F_gpu_set_zfunc(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "gpu_set_zfunc() - should be passed a single parameter")) return;
    States().SetRenderState(RS_ZFUNC, QXGI32(args, 0));
}

void F_gpu_set_zwriteenable(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1,
                     "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)"))
        return;
    States().SetRenderState(RS_ZWRITEENABLE, QXGB(args, 0) ? 1 : 0);
}

// Enable 0 leaves the colour, start and end as they were.
void F_gpu_set_fog(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const RValue* v = ValuesOf(argc, args, 4, 4, true,
                               "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                               "gpu_set_fog() - invalid array (must be 4 values)");
    if (!v) return;
    const int32_t enable = QXGI32(v, 0);
    States().SetRenderState(RS_FOGENABLE, enable);
    if (enable == 0) return;
    States().SetRenderState(RS_FOGCOLOR, static_cast<int32_t>(Colour_WithAlphaByte(QXGU32(v, 1), 255)));
    States().SetRenderState(RS_FOGSTART, FloatBits(QXGF(v, 2)));
    States().SetRenderState(RS_FOGEND, FloatBits(QXGF(v, 3)));
}

void F_gpu_set_cullmode(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "gpu_set_cullmode() - should be passed a single parameter")) return;
    States().SetRenderState(RS_CULLMODE, QXGI32(args, 0));
}

// Every mode but 1, 2 and 3 is normal blending.
void F_gpu_set_blendmode(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "gpu_set_blendmode() - should be passed a single parameter")) return;
    int32_t source = 5, destination = 6;
    switch (QXGI32(args, 0)) {
    case 1: destination = 2; break;
    case 2: destination = 4; break;
    case 3: source = 1, destination = 4; break;
    default: break;
    }
    SetBlend(source, destination, source, destination, false);
}

void F_gpu_set_blendmode_ext(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const RValue* v = ValuesOf(argc, args, 2, 2, false, "gpu_set_blendmode_ext() - should be passed two parameters",
                               "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
    if (!v) return;
    const int32_t source = QXGI32(v, 0), destination = QXGI32(v, 1);
    SetBlend(source, destination, source, destination, false);
}

void F_gpu_set_blendmode_ext_sepalpha(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const RValue* v = ValuesOf(argc, args, 4, 4, true, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                               "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    if (!v) return;
    SetBlend(QXGI32(v, 0), QXGI32(v, 1), QXGI32(v, 2), QXGI32(v, 3), true);
}

void F_gpu_set_colourwriteenable(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    const RValue* v = ValuesOf(argc, args, 4, 4, true, "gpu_set_colourwriteenable() - should be passed four parameters",
                               "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
    if (!v) return;
    int32_t mask = 0;
    for (int32_t channel = 0; channel < 4; ++channel)
        if (QXGI32(v, channel) != 0) mask |= 1 << channel;
    States().SetRenderState(RS_COLORWRITEENABLE, mask);
}

void F_gpu_set_alphatestenable(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1,
                     "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\false parameter)"))
        return;
    States().SetRenderState(RS_ALPHATESTENABLE, QXGB(args, 0) ? 1 : 0);
}

void F_gpu_set_alphatestref(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1,
                     "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) "
                     "parameter)"))
        return;
    States().SetRenderState(RS_ALPHATESTREF, QXGI32(args, 0));
}

// ---- Sampler-state setters -------------------------------------------------------------

enum class SamplerValue {
    Filter, // boolean: 1 linear, 0 point
    Repeat, // boolean: 0 wrap, 1 clamp
    Int,
    Float,
    Aniso, // integer 1..16
};

struct SamplerSetter {
    bool perStage; // (stage, value), else all stages
    SamplerValue value;
    int states[2]; // -1: none
    const char* countText;
};

const SamplerSetter kSamplerSetters[] = {
    {false, SamplerValue::Filter, {SS_MAGFILTER, SS_MINFILTER}, "gpu_set_texfilter() - should be passed a single parameter"},
    {true, SamplerValue::Filter, {SS_MAGFILTER, SS_MINFILTER},
     "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
    {false, SamplerValue::Repeat, {SS_ADDRESSU, SS_ADDRESSV}, "gpu_set_texrepeat() - should be passed a single parameter"},
    {true, SamplerValue::Repeat, {SS_ADDRESSU, SS_ADDRESSV},
     "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
    {false, SamplerValue::Int, {SS_MIPFILTER, -1}, "gpu_set_texmipfilter() - should be passed a single parameter"},
    {true, SamplerValue::Int, {SS_MIPFILTER, -1},
     "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
    {false, SamplerValue::Float, {SS_MIPBIAS, -1}, "gpu_set_texmipbias() - should be passed a single parameter"},
    {true, SamplerValue::Float, {SS_MIPBIAS, -1},
     "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
    {false, SamplerValue::Float, {SS_MIPMIN, -1}, "gpu_set_texminmip() - should be passed a single parameter"},
    {true, SamplerValue::Float, {SS_MIPMIN, -1},
     "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
    {false, SamplerValue::Float, {SS_MAXMIP, -1}, "gpu_set_texmaxmip() - should be passed a single parameter"},
    {true, SamplerValue::Float, {SS_MAXMIP, -1},
     "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
    {false, SamplerValue::Aniso, {SS_MAXANISO, -1}, "gpu_set_texmaxaniso() - should be passed a single parameter"},
    {true, SamplerValue::Aniso, {SS_MAXANISO, -1},
     "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"},
    {false, SamplerValue::Int, {SS_MIPENABLE, -1}, "gpu_set_texmipenable() - should be passed a single parameter"},
    {true, SamplerValue::Int, {SS_MIPENABLE, -1},
     "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"},
};

enum SamplerRow {
    ROW_FILTER, ROW_FILTER_EXT, ROW_REPEAT, ROW_REPEAT_EXT, ROW_MIP_FILTER, ROW_MIP_FILTER_EXT, ROW_MIP_BIAS,
    ROW_MIP_BIAS_EXT, ROW_MIN_MIP, ROW_MIN_MIP_EXT, ROW_MAX_MIP, ROW_MAX_MIP_EXT, ROW_MAX_ANISO, ROW_MAX_ANISO_EXT,
    ROW_MIP_ENABLE, ROW_MIP_ENABLE_EXT,
};

template <int N>
void F_gpu_set_sampler(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const SamplerSetter& setter = kSamplerSetters[N];
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, setter.perStage ? 2 : 1, setter.countText)) return;
    const RValue* valueArg = setter.perStage ? args + 1 : args;
    int32_t value = 0;
    switch (setter.value) {
    case SamplerValue::Filter: value = QXGB(valueArg, 0) ? 1 : 0; break;
    case SamplerValue::Repeat: value = QXGB(valueArg, 0) ? 0 : 1; break;
    case SamplerValue::Int: value = QXGI32(valueArg, 0); break;
    case SamplerValue::Float: value = FloatBits(QXGF(valueArg, 0)); break;
    case SamplerValue::Aniso:
        value = QXGI32(valueArg, 0);
        if (value < 1 || value > 16) {
            g_OutputConsole.Output("gpu_set_tex_max_aniso() - value must be between 1 and 16");
            return;
        }
        break;
    }
    int32_t first = 0, last = SAMPLER_COUNT - 1;
    if (setter.perStage) {
        first = last = QXGI32(args, 0);
        if (!ValidStage(first)) return;
    }
    for (int32_t stage = first; stage <= last; ++stage)
        for (const int state : setter.states)
            if (state >= 0) States().SetSamplerState(stage, state, value);
}

// ---- Getters ---------------------------------------------------------------------------

// False, after raising text, when a no-argument getter got arguments.
bool NoArguments(int32_t argc, const char* text) { return argc == 0 || (Error_Raise("%s", text), false); }

struct RenderGetter {
    int state;
    bool flag; // 1 when not 0, else the unsigned value
    const char* text;
};

const RenderGetter kRenderGetters[] = {
    {RS_BLENDENABLE, true, "gpu_get_blendenable() - shouldn't take any arguments"},
    {RS_ZTESTENABLE, true, "gpu_get_ztestenable() - shouldn't take any arguments"},
    {RS_ZFUNC, false, "gpu_get_zfunc() - shouldn't take any arguments"},
    {RS_ZWRITEENABLE, true, "gpu_get_zwriteenable() - shouldn't take any arguments"},
    {RS_CULLMODE, false, "gpu_get_cullmode() - shouldn't take any arguments"},
    {RS_SRCBLEND, false, "gpu_get_blendmode_src() - shouldn't take any arguments"},
    {RS_DESTBLEND, false, "gpu_get_blendmode_dest() - shouldn't take any arguments"},
    {RS_SRCBLENDALPHA, false, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"},
    {RS_DESTBLENDALPHA, false, "gpu_get_blendmode_destalpha() - shouldn't take any arguments"},
    {RS_ALPHATESTENABLE, true, "gpu_get_alphatestenable() - shouldn't take any arguments"},
    {RS_ALPHATESTREF, false, "gpu_get_alphatestref() - shouldn't take any arguments"},
};

enum RenderGetterIndex {
    GET_BLENDENABLE, GET_ZTESTENABLE, GET_ZFUNC, GET_ZWRITEENABLE, GET_CULLMODE, GET_SRC, GET_DEST, GET_SRCALPHA,
    GET_DESTALPHA, GET_ALPHATESTENABLE, GET_ALPHATESTREF,
};

template <int N>
void F_gpu_get_render(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    const RenderGetter& getter = kRenderGetters[N];
    RValue_SetReal(result, 0.0);
    if (!NoArguments(argc, getter.text)) return;
    const int32_t value = States().GetRenderState(getter.state);
    RValue_SetReal(result, getter.flag ? (value != 0 ? 1.0 : 0.0) : Unsigned(value));
}

void F_gpu_get_fog(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    const double values[4] = {States().GetRenderState(RS_FOGENABLE) != 0 ? 1.0 : 0.0,
                              Unsigned(States().GetRenderState(RS_FOGCOLOR)),
                              BitsFloat(States().GetRenderState(RS_FOGSTART)),
                              BitsFloat(States().GetRenderState(RS_FOGEND))};
    CreateRealArray(result, 4, values);
}

// The mode only while the alpha factors equal the colour factors.
void F_gpu_get_blendmode(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (!NoArguments(argc, "gpu_get_blendmode() - shouldn't take any arguments")) return;
    const int32_t source = States().GetRenderState(RS_SRCBLEND), destination = States().GetRenderState(RS_DESTBLEND);
    if (source != States().GetRenderState(RS_SRCBLENDALPHA) ||
        destination != States().GetRenderState(RS_DESTBLENDALPHA))
        return;
    static const int32_t kModes[4][2] = {{5, 6}, {5, 2}, {5, 4}, {1, 4}};
    for (int mode = 0; mode < 4; ++mode)
        if (kModes[mode][0] == source && kModes[mode][1] == destination) RValue_SetReal(result, mode);
}

void F_gpu_get_blendmode_ext(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (!NoArguments(argc, "gpu_get_blendmode_ext() - shouldn't take any arguments")) return;
    const double values[2] = {Unsigned(States().GetRenderState(RS_SRCBLEND)),
                              Unsigned(States().GetRenderState(RS_DESTBLEND))};
    CreateRealArray(result, 2, values);
}

void F_gpu_get_blendmode_ext_sepalpha(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (!NoArguments(argc, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments")) return;
    const double values[4] = {
        Unsigned(States().GetRenderState(RS_SRCBLEND)), Unsigned(States().GetRenderState(RS_DESTBLEND)),
        Unsigned(States().GetRenderState(RS_SRCBLENDALPHA)), Unsigned(States().GetRenderState(RS_DESTBLENDALPHA))};
    CreateRealArray(result, 4, values);
}

void F_gpu_get_colourwriteenable(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, 0.0);
    if (!NoArguments(argc, "gpu_get_colorwriteenable_r() - shouldn't take any arguments")) return;
    const int32_t mask = States().GetRenderState(RS_COLORWRITEENABLE);
    double values[4];
    for (int channel = 0; channel < 4; ++channel) values[channel] = (mask >> channel) & 1;
    CreateRealArray(result, 4, values);
}

enum class SamplerRead {
    Linear, // 1 when the state is 1
    Wrap,   // 1 when the state is 0
    Int,
    Float,
};

struct SamplerGetter {
    bool perStage;
    SamplerRead read;
    int state;
    double fallback;
    const char* text;
};

const SamplerGetter kSamplerGetters[] = {
    {false, SamplerRead::Linear, SS_MAGFILTER, 0, "gpu_get_texfilter() - shouldn't take any arguments"},
    {true, SamplerRead::Linear, SS_MAGFILTER, 0,
     "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
    {false, SamplerRead::Wrap, SS_ADDRESSU, 0, "gpu_get_texrepeat() - shouldn't take any arguments"},
    {true, SamplerRead::Wrap, SS_ADDRESSU, 0,
     "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
    {false, SamplerRead::Int, SS_MIPFILTER, -1, "gpu_get_texmipfilter() - shouldn't take any arguments"},
    {true, SamplerRead::Int, SS_MIPFILTER, -1,
     "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
    {false, SamplerRead::Float, SS_MIPBIAS, -1, "gpu_get_texmipbias() - shouldn't take any parameters"},
    {true, SamplerRead::Float, SS_MIPBIAS, -1,
     "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
    {false, SamplerRead::Float, SS_MIPMIN, -1, "gpu_get_texminmip() - shouldn't take any parameters"},
    {true, SamplerRead::Float, SS_MIPMIN, -1,
     "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
    {false, SamplerRead::Float, SS_MAXMIP, -1, "gpu_get_texmaxmip() - shouldn't take any parameters"},
    {true, SamplerRead::Float, SS_MAXMIP, -1, "gpu_get_texmaxmip_ext() - should take stage index"},
    {false, SamplerRead::Int, SS_MAXANISO, -1, "gpu_get_texmaxaniso() - shouldn't take any parameters"},
    {true, SamplerRead::Int, SS_MAXANISO, -1, "gpu_get_texmaxaniso_ext() - should take stage index"},
    {false, SamplerRead::Int, SS_MIPENABLE, -1, "gpu_get_texmipenable() - shouldn't take any parameters"},
    {true, SamplerRead::Int, SS_MIPENABLE, -1, "gpu_get_texmipenable_ext() - should take stage index"},
};

template <int N>
void F_gpu_get_sampler(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const SamplerGetter& getter = kSamplerGetters[N];
    RValue_SetReal(result, getter.fallback);
    int32_t stage = 0;
    if (getter.perStage) {
        if (!Arg_CountIs(argc, 1, getter.text)) return;
        stage = QXGI32(args, 0);
        if (!ValidStage(stage)) return;
    } else if (!NoArguments(argc, getter.text)) {
        return;
    }
    const int32_t value = States().GetSamplerState(stage, getter.state);
    switch (getter.read) {
    case SamplerRead::Linear: RValue_SetReal(result, value == 1 ? 1.0 : 0.0); break;
    case SamplerRead::Wrap: RValue_SetReal(result, value == 0 ? 1.0 : 0.0); break;
    case SamplerRead::Int: RValue_SetReal(result, Unsigned(value)); break;
    case SamplerRead::Float: RValue_SetReal(result, BitsFloat(value)); break;
    }
}

// ---- Stack, snapshot and flushes -------------------------------------------------------

struct StateKey {
    const char* key;
    int state;
    bool isFloat;
};

const StateKey kRenderKeys[] = {
    {"blendenable", RS_BLENDENABLE, false},       {"ztestenable", RS_ZTESTENABLE, false},
    {"zfunc", RS_ZFUNC, false},                   {"zwriteenable", RS_ZWRITEENABLE, false},
    {"fogenable", RS_FOGENABLE, false},           {"fogcolor", RS_FOGCOLOR, false},
    {"fogstart", RS_FOGSTART, true},              {"fogend", RS_FOGEND, true},
    {"cullmode", RS_CULLMODE, false},             {"srcblend", RS_SRCBLEND, false},
    {"destblend", RS_DESTBLEND, false},           {"srcblendalpha", RS_SRCBLENDALPHA, false},
    {"destblendalpha", RS_DESTBLENDALPHA, false}, {"sepalphaenable", RS_SEPALPHAENABLE, false},
    {"colorwriteenable", RS_COLORWRITEENABLE, false}, {"alphatestenable", RS_ALPHATESTENABLE, false},
    {"alphatestref", RS_ALPHATESTREF, false},     {"alphatestfunc", RS_ALPHATESTFUNC, false},
};

// Key stems of the sampler states; a key is the stem and the stage number.
const StateKey kSamplerKeys[] = {
    {"magfilter", SS_MAGFILTER, false}, {"minfilter", SS_MINFILTER, false}, {"mipfilter", SS_MIPFILTER, false},
    {"addressu", SS_ADDRESSU, false},   {"addressv", SS_ADDRESSV, false},   {"mipmip", SS_MIPMIN, true},
    {"maxmip", SS_MAXMIP, true},        {"mipbias", SS_MIPBIAS, true},      {"maxaniso", SS_MAXANISO, false},
    {"mipenable", SS_MIPENABLE, false},
};

double StateValue(int32_t bits, bool isFloat) { return isFloat ? BitsFloat(bits) : Unsigned(bits); }

int32_t StateBits(const RValue* value, bool isFloat) { return isFloat ? FloatBits(QXGF(value, 0)) : QXGI32(value, 0); }

// The decimal number after a stem, read as far as there are digits (none
// reads as 0); false when it does not fit an int.
bool ParseStage(const char* text, int32_t* stage)
{
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max()) return false;
    *stage = static_cast<int32_t>(value);
    return true;
}

// A render-state key exactly, else the first stem that is a prefix of the
// key with the stage after it; anything else is ignored.
void ApplyStateEntry(const char* key, const RValue* value)
{
    for (const StateKey& k : kRenderKeys) {
        if (std::strcmp(k.key, key) == 0) {
            States().SetRenderState(k.state, StateBits(value, k.isFloat));
            return;
        }
    }
    for (const StateKey& k : kSamplerKeys) {
        const size_t stem = std::strlen(k.key);
        if (std::strncmp(k.key, key, stem) != 0) continue;
        int32_t stage = 0;
        if (ParseStage(key + stem, &stage) && ValidStage(stage))
            States().SetSamplerState(stage, k.state, StateBits(value, k.isFloat));
        return;
    }
}

void F_gpu_push_state(RValue*, CInstance*, CInstance*, int32_t, RValue*) { States().PushState(); }

void F_gpu_pop_state(RValue*, CInstance*, CInstance*, int32_t, RValue*) { States().PopState(); }

void F_gpu_get_state(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    DS_LockGuard lock;
    const int32_t id = DS_NewMapIndex();
    CDS_Map* map = new CDS_Map();
    g_DSMaps.slots[id] = map;
    for (const StateKey& k : kRenderKeys)
        map->AddNamed(k.key, StateValue(States().GetRenderState(k.state), k.isFloat), nullptr);
    for (const StateKey& k : kSamplerKeys) {
        for (int32_t stage = 0; stage < SAMPLER_COUNT; ++stage) {
            char key[32];
            std::snprintf(key, sizeof key, "%s%d", k.key, stage);
            map->AddNamed(key, StateValue(States().GetSamplerState(stage, k.state), k.isFloat), nullptr);
        }
    }
    RValue_SetReal(result, id);
}

void F_gpu_set_state(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "gpu_set_state() - wrong number of arguments - should take ds_map")) return;
    const int32_t id = QXGI32(args, 0);
    DS_LockGuard lock;
    const CDS_Map* map = DS_GetMap(id);
    if (!map) {
        Error_Raise("gpu_set_state() - ds_map index is invalid");
        return;
    }
    for (const CDS_MapPair* entry = map->FindFirst(); entry; entry = map->FindNext(entry->key)) {
        if (entry->key.Kind() == VALUE_STRING && entry->key.pRefString)
            ApplyStateEntry(entry->key.pRefString->Get(), &entry->value);
    }
}

void F_draw_texture_flush(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    GR_Batch_Flush();
    Texture_FlushAll(false);
    if (g_GameHeader.majorVersion >= 2)
        g_EngineHooks.graphics.debugMessage(kFlushedTexturesMessage, "Flushed all textures");
    RValue_SetReal(result, 0.0);
}

void F_draw_flush(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    GR_Batch_Flush();
    RValue_SetReal(result, 0.0);
}

const BuiltinTableRow kFlushRows[] = {
    {"draw_texture_flush", F_draw_texture_flush, 0},
    {"draw_flush", F_draw_flush, 0},
};

const BuiltinTableRow kStateRows[] = {
    {"gpu_set_blendenable", F_gpu_set_blendenable, 1},
    {"gpu_set_ztestenable", F_gpu_set_ztestenable, 1},
    {"gpu_set_zfunc", F_gpu_set_zfunc, 1},
    {"gpu_set_zwriteenable", F_gpu_set_zwriteenable, 1},
    {"gpu_set_fog", F_gpu_set_fog, -1},
    {"gpu_set_cullmode", F_gpu_set_cullmode, 1},
    {"gpu_set_blendmode", F_gpu_set_blendmode, 1},
    {"gpu_set_blendmode_ext", F_gpu_set_blendmode_ext, -1},
    {"gpu_set_blendmode_ext_sepalpha", F_gpu_set_blendmode_ext_sepalpha, -1},
    {"gpu_set_colorwriteenable", F_gpu_set_colourwriteenable, -1},
    {"gpu_set_colourwriteenable", F_gpu_set_colourwriteenable, -1},
    {"gpu_set_alphatestenable", F_gpu_set_alphatestenable, 1},
    {"gpu_set_alphatestref", F_gpu_set_alphatestref, 1},
    {"gpu_set_texfilter", F_gpu_set_sampler<ROW_FILTER>, 1},
    {"gpu_set_texfilter_ext", F_gpu_set_sampler<ROW_FILTER_EXT>, 2},
    {"gpu_set_texrepeat", F_gpu_set_sampler<ROW_REPEAT>, 1},
    {"gpu_set_texrepeat_ext", F_gpu_set_sampler<ROW_REPEAT_EXT>, 2},
    {"gpu_set_tex_filter", F_gpu_set_sampler<ROW_FILTER>, 1},
    {"gpu_set_tex_filter_ext", F_gpu_set_sampler<ROW_FILTER_EXT>, 2},
    {"gpu_set_tex_repeat", F_gpu_set_sampler<ROW_REPEAT>, 1},
    {"gpu_set_tex_repeat_ext", F_gpu_set_sampler<ROW_REPEAT_EXT>, 2},
    {"gpu_set_tex_mip_filter", F_gpu_set_sampler<ROW_MIP_FILTER>, 1},
    {"gpu_set_tex_mip_filter_ext", F_gpu_set_sampler<ROW_MIP_FILTER_EXT>, 2},
    {"gpu_set_tex_mip_bias", F_gpu_set_sampler<ROW_MIP_BIAS>, 1},
    {"gpu_set_tex_mip_bias_ext", F_gpu_set_sampler<ROW_MIP_BIAS_EXT>, 2},
    {"gpu_set_tex_min_mip", F_gpu_set_sampler<ROW_MIN_MIP>, 1},
    {"gpu_set_tex_min_mip_ext", F_gpu_set_sampler<ROW_MIN_MIP_EXT>, 2},
    {"gpu_set_tex_max_mip", F_gpu_set_sampler<ROW_MAX_MIP>, 1},
    {"gpu_set_tex_max_mip_ext", F_gpu_set_sampler<ROW_MAX_MIP_EXT>, 2},
    {"gpu_set_tex_max_aniso", F_gpu_set_sampler<ROW_MAX_ANISO>, 1},
    {"gpu_set_tex_max_aniso_ext", F_gpu_set_sampler<ROW_MAX_ANISO_EXT>, 2},
    {"gpu_set_tex_mip_enable", F_gpu_set_sampler<ROW_MIP_ENABLE>, 1},
    {"gpu_set_tex_mip_enable_ext", F_gpu_set_sampler<ROW_MIP_ENABLE_EXT>, 2},
    {"gpu_get_blendenable", F_gpu_get_render<GET_BLENDENABLE>, 0},
    {"gpu_get_ztestenable", F_gpu_get_render<GET_ZTESTENABLE>, 0},
    {"gpu_get_zfunc", F_gpu_get_render<GET_ZFUNC>, 0},
    {"gpu_get_zwriteenable", F_gpu_get_render<GET_ZWRITEENABLE>, 0},
    {"gpu_get_fog", F_gpu_get_fog, 0},
    {"gpu_get_cullmode", F_gpu_get_render<GET_CULLMODE>, 0},
    {"gpu_get_blendmode", F_gpu_get_blendmode, 0},
    {"gpu_get_blendmode_ext", F_gpu_get_blendmode_ext, 0},
    {"gpu_get_blendmode_ext_sepalpha", F_gpu_get_blendmode_ext_sepalpha, 0},
    {"gpu_get_blendmode_src", F_gpu_get_render<GET_SRC>, 0},
    {"gpu_get_blendmode_dest", F_gpu_get_render<GET_DEST>, 0},
    {"gpu_get_blendmode_srcalpha", F_gpu_get_render<GET_SRCALPHA>, 0},
    {"gpu_get_blendmode_destalpha", F_gpu_get_render<GET_DESTALPHA>, 0},
    {"gpu_get_colorwriteenable", F_gpu_get_colourwriteenable, 0},
    {"gpu_get_colourwriteenable", F_gpu_get_colourwriteenable, 0},
    {"gpu_get_alphatestenable", F_gpu_get_render<GET_ALPHATESTENABLE>, 0},
    {"gpu_get_alphatestref", F_gpu_get_render<GET_ALPHATESTREF>, 0},
    {"gpu_get_texfilter", F_gpu_get_sampler<ROW_FILTER>, 0},
    {"gpu_get_texfilter_ext", F_gpu_get_sampler<ROW_FILTER_EXT>, 1},
    {"gpu_get_texrepeat", F_gpu_get_sampler<ROW_REPEAT>, 0},
    {"gpu_get_texrepeat_ext", F_gpu_get_sampler<ROW_REPEAT_EXT>, 1},
    {"gpu_get_tex_filter", F_gpu_get_sampler<ROW_FILTER>, 0},
    {"gpu_get_tex_filter_ext", F_gpu_get_sampler<ROW_FILTER_EXT>, 1},
    {"gpu_get_tex_repeat", F_gpu_get_sampler<ROW_REPEAT>, 0},
    {"gpu_get_tex_repeat_ext", F_gpu_get_sampler<ROW_REPEAT_EXT>, 1},
    {"gpu_get_tex_mip_filter", F_gpu_get_sampler<ROW_MIP_FILTER>, 0},
    {"gpu_get_tex_mip_filter_ext", F_gpu_get_sampler<ROW_MIP_FILTER_EXT>, 1},
    {"gpu_get_tex_mip_bias", F_gpu_get_sampler<ROW_MIP_BIAS>, 0},
    {"gpu_get_tex_mip_bias_ext", F_gpu_get_sampler<ROW_MIP_BIAS_EXT>, 1},
    {"gpu_get_tex_min_mip", F_gpu_get_sampler<ROW_MIN_MIP>, 0},
    {"gpu_get_tex_min_mip_ext", F_gpu_get_sampler<ROW_MIN_MIP_EXT>, 1},
    {"gpu_get_tex_max_mip", F_gpu_get_sampler<ROW_MAX_MIP>, 0},
    {"gpu_get_tex_max_mip_ext", F_gpu_get_sampler<ROW_MAX_MIP_EXT>, 1},
    {"gpu_get_tex_max_aniso", F_gpu_get_sampler<ROW_MAX_ANISO>, 0},
    {"gpu_get_tex_max_aniso_ext", F_gpu_get_sampler<ROW_MAX_ANISO_EXT>, 1},
    {"gpu_get_tex_mip_enable", F_gpu_get_sampler<ROW_MIP_ENABLE>, 0},
    {"gpu_get_tex_mip_enable_ext", F_gpu_get_sampler<ROW_MIP_ENABLE_EXT>, 1},
    {"gpu_push_state", F_gpu_push_state, 0},
    {"gpu_pop_state", F_gpu_pop_state, 0},
    {"gpu_get_state", F_gpu_get_state, 0},
    {"gpu_set_state", F_gpu_set_state, 1},
};

static_assert(std::size(kSamplerGetters) == std::size(kSamplerSetters), "getters share the setters' indices");

} // namespace

std::span<const BuiltinTableRow> GpuFlush_BuiltinRows() { return kFlushRows; }

std::span<const BuiltinTableRow> GpuState_BuiltinRows() { return kStateRows; }
