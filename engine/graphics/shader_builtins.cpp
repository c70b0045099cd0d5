#include "engine/graphics/shader_builtins.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_identifier.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/vertex_batch.h"

namespace {

constexpr uint32_t kExtendedRecord = 0x80000000u;
constexpr int kPixelStages = 8;

// A reflection blob: from its offset to the end of the file, which bounds
// the blob's own parse.
ShaderEntry BlobAt(const ChunkReader& record, uint32_t fileOffset)
{
    ChunkReader blob = record.At(fileOffset);
    return {blob.Data(), blob.Remaining()};
}

ShaderEntry TextAt(const ChunkReader& record, uint32_t fileOffset)
{
    const char* text = record.ReadString(fileOffset);
    return {reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1};
}

// One record; null after a fault.
std::unique_ptr<ShaderResource> ReadRecord(ChunkReader& record)
{
    auto shader = std::make_unique<ShaderResource>();
    const char* name = record.ReadStringField();
    shader->name = name ? name : "";
    const uint32_t kind = record.ReadU32();
    shader->kind = static_cast<int>(kind & ~kExtendedRecord);
    for (const char*& source : shader->sources) source = record.ReadStringField();
    const uint32_t vertex = record.ReadU32(), pixel = record.ReadU32();
    // A lone entry is the compiler's error text for its stage.
    if (vertex && pixel) {
        shader->vertex = BlobAt(record, vertex);
        shader->pixel = BlobAt(record, pixel);
    } else if (vertex) {
        shader->vertex = TextAt(record, vertex);
    } else if (pixel) {
        shader->pixel = TextAt(record, pixel);
    }
    const uint32_t attributes = record.ReadU32();
    if (!record.CheckCount(attributes, 4)) return nullptr;
    for (uint32_t i = 0; i < attributes; ++i) shader->attributes.push_back(record.ReadStringField());
    if (kind & kExtendedRecord) {
        shader->version = record.ReadI32();
        if (shader->version < 0) record.Fail("shader record version is negative");
        if (shader->version >= 1)
            for (int k = 0; k < 8; ++k) shader->extra[k] = record.ReadU32();
        if (shader->version >= 2) {
            shader->extra[8] = record.ReadU32();
            record.Skip(4);
            shader->extra[9] = record.ReadU32();
        }
    }
    return record.Failed() ? nullptr : std::move(shader);
}

ShaderResource* ShaderArgument(const RValue* args)
{
    ShaderResource* shader = Shader_Get(QXGI32(args, 0));
    if (!shader) Error_Raise("Illegal shader handle");
    return shader;
}

// Values go to the shader that draws next: a pending change is applied first.
void PrepareUniformWrite()
{
    GR_Batch_Flush();
    if (Shader_Pending()) Shader_Apply();
}

RefDynamicArrayOfRValue* ArrayArgument(const RValue* args, int32_t minimum)
{
    const RValue& value = args[1];
    if (value.Kind() != VALUE_ARRAY || !value.pArray) {
        Error_Raise("Illegal argument type");
        return nullptr;
    }
    if (Array_GetLength(value.pArray) < minimum) {
        Error_Raise("Illegal array count");
        return nullptr;
    }
    return value.pArray;
}

void F_shader_set(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = QXGI32(args, 0);
    ShaderResource* shader = nullptr;
    if (index != -1 && !(shader = ShaderArgument(args))) return;
    Shader_Request(shader);
    if (shader != Shader_Current()) Shader_Apply();
}

void F_shader_reset(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    GR_Batch_Flush();
    const bool hadShader = Shader_Current() != nullptr;
    Shader_Request(nullptr);
    if (hadShader) Shader_Apply();
}

void F_shader_current(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    const ShaderResource* requested = Shader_Requested();
    RValue_SetReal(result, requested ? requested->index : -1);
}

void F_shader_get_name(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = QXGI32(args, 0);
    if (!Shader_Exists(index)) {
        Error_Raise("Illegal shader index %d", index);
        return;
    }
    RValue_SetString(result, Shader_GetName(index));
}

void F_shader_get_uniform(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const ShaderResource* shader = ShaderArgument(args);
    if (shader) RValue_SetReal(result, Shader_GetUniformIndex(shader, QXGS(args, 1)));
}

void F_shader_get_sampler_index(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const ShaderResource* shader = ShaderArgument(args);
    if (shader) RValue_SetReal(result, Shader_GetSamplerIndex(shader, QXGS(args, 1)));
}

// Up to four values after the uniform (further ones are ignored); missing
// ones are 0.
template <bool (*Set)(int, int, double, double, double, double)>
void SetUniformValues(int32_t argc, const RValue* args)
{
    PrepareUniformWrite();
    const int count = std::clamp(argc - 1, 0, 4);
    double v[4];
    for (int i = 0; i < 4; ++i) v[i] = i < count ? QXGR(args, i + 1) : 0.0;
    Set(QXGI32(args, 0), count, v[0], v[1], v[2], v[3]);
}

void F_shader_set_uniform_f(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetUniformValues<Shader_SetUniformF4>(argc, args);
}

void F_shader_set_uniform_i(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetUniformValues<Shader_SetUniformI4>(argc, args);
}

// Every element of the array argument, as floats or 32-bit integers.
template <class T, T (*Read)(const RValue*, int32_t), bool (*Set)(int, int, const T*)>
void SetUniformArray(const RValue* args)
{
    RefDynamicArrayOfRValue* array = ArrayArgument(args, 1);
    if (!array) return;
    PrepareUniformWrite();
    const int32_t n = Array_GetLength(array);
    std::vector<T> values(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) values[size_t(i)] = Read(array->items, i);
    Set(QXGI32(args, 0), n, values.data());
}

void F_shader_set_uniform_f_array(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetUniformArray<float, QXGF, Shader_SetUniformF>(args);
}

void F_shader_set_uniform_i_array(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetUniformArray<int32_t, QXGI32, Shader_SetUniformI>(args);
}

void F_shader_set_uniform_matrix(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    PrepareUniformWrite();
    Matrix world;
    GR_GetMatrix(MATRIX_WORLD, world);
    Shader_SetUniformMatrix(QXGI32(args, 0), 1, &world);
}

// Whole matrices only: 20 elements set one.
void F_shader_set_uniform_matrix_array(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    RefDynamicArrayOfRValue* array = ArrayArgument(args, 16);
    if (!array) return;
    PrepareUniformWrite();
    const int32_t matrices = Array_GetLength(array) / 16;
    std::vector<Matrix> values(static_cast<size_t>(matrices));
    for (int32_t i = 0; i < matrices * 16; ++i) values[size_t(i / 16)].m[i % 16] = QXGF(array->items, i);
    Shader_SetUniformMatrix(QXGI32(args, 0), matrices, values.data());
}

void F_shader_is_compiled(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const ShaderResource* shader = ShaderArgument(args);
    if (shader) RValue_SetReal(result, shader->hasError ? 0.0 : 1.0);
}

void F_shaders_are_supported(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, 1.0);
}

// A slot number binds its texture (none for an invalid slot); a page entry
// binds its page only when that is a valid slot; any other value binds nothing.
void F_texture_set_stage(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    GR_Batch_Flush();
    const int32_t stage = QXGI32(args, 0);
    const intptr_t id = Arg_GetPtrOrInt(args, 1);
    if (stage < 0 || stage >= kPixelStages) return;
    CTexture* texture = TextureId_Texture(id);
    if (TextureId_IsSlot(id) || texture) Texture_SetStage(stage, texture, false);
}

double TexelSize(intptr_t id, bool width)
{
    const CTexture* texture = TextureId_Texture(id);
    const int32_t size = texture ? (width ? texture->width : texture->height) : 0;
    return size > 0 ? 1.0 / size : 1.0;
}

void F_texture_get_texel_width(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, TexelSize(Arg_GetPtrOrInt(args, 0), true));
}

void F_texture_get_texel_height(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, TexelSize(Arg_GetPtrOrInt(args, 0), false));
}

const BuiltinTableRow kShaderRows[] = {
    {"shader_set", F_shader_set, 1},
    {"shader_reset", F_shader_reset, 1},
    {"shader_current", F_shader_current, 0},
    {"shader_get_name", F_shader_get_name, 1},
    {"shader_get_uniform", F_shader_get_uniform, 2},
    {"shader_get_sampler_index", F_shader_get_sampler_index, 2},
    {"shader_set_uniform_f", F_shader_set_uniform_f, -1},
    {"shader_set_uniform_i", F_shader_set_uniform_i, -1},
    {"shader_set_uniform_f_array", F_shader_set_uniform_f_array, 2},
    {"shader_set_uniform_i_array", F_shader_set_uniform_i_array, 2},
    {"shader_set_uniform_matrix", F_shader_set_uniform_matrix, 1},
    {"shader_set_uniform_matrix_array", F_shader_set_uniform_matrix_array, 2},
    {"shader_is_compiled", F_shader_is_compiled, 1},
    {"shaders_are_supported", F_shaders_are_supported, 0},
    {"texture_set_stage", F_texture_set_stage, 2},
    {"texture_get_texel_width", F_texture_get_texel_width, 1},
    {"texture_get_texel_height", F_texture_get_texel_height, 1},
};

} // namespace

void Shader_LoadChunk(ChunkReader& chunk)
{
    Shader_FreeAll();
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (chunk.Failed()) return;
        if (offset == 0) continue;
        ChunkReader record = chunk.At(offset);
        std::unique_ptr<ShaderResource> shader = ReadRecord(record);
        if (!shader) return;
        if (!Shader_Prepare(*shader) && !shader->hasError) {
            g_OutputConsole.Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                   shader->name.c_str());
            shader->hasError = true;
            shader->errorText = "Invalid shader";
        }
        Shader_Add(std::move(shader));
    }
}

void Shader_RegisterChunkHandlers()
{
    Chunk_RegisterStage(ChunkStage::Reset, Shader_FreeAll);
    Chunk_RegisterHandler("SHDR", ChunkPass::Process, Shader_LoadChunk);
}

void Shader_RegisterFunctions() { Function_AddTable(kShaderRows); }
