#include "engine/buffer/buffer_builtins.h"

#include "engine/buffer/buffer.h"
#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"

Buffer_Standard* Buffer_ArgOrRaise(const RValue* args, int32_t i)
{
    const int32_t id = QXGI32(args, i);
    Buffer_Standard* buffer = Buffer_Get(id);
    if (!buffer) Error_Raise("Illegal Buffer Index %d", id);
    return buffer;
}

namespace {

// The id an argument names without conversion errors: reals, strings,
// int32, int64 and bools only; -1 for every other kind.
int32_t QuietId(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return Real_TruncateToInt32(value.val);
    case VALUE_INT32: return value.v32;
    case VALUE_INT64: return int32_t(value.v64);
    case VALUE_STRING: {
        int32_t id = -1;
        const char* text = RValue_GetString(value);
        return text && String_ParseInt32(text, &id) ? id : -1;
    }
    default: return -1;
    }
}

// A new buffer of a compressed or inflated block, of the source's kind and
// alignment; -1 for no block.
void ResultFromBlock(RValue* result, uint8_t* block, int32_t length, const Buffer_Standard* source)
{
    RValue_SetReal(result, -1);
    if (!block) return;
    if (length == 0) {
        MemoryManager::Free(block);
        return;
    }
    result->val = Buffer_CreateFromMemory(block, length, true, source->kind, source->alignment);
}

} // namespace

void F_buffer_create(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    const int32_t size = QXGI32(args, 0);
    const int32_t kind = QXGI32(args, 1);
    const int32_t alignment = QXGI32(args, 2);
    if (size < 0) {
        Error_Raise("buffer_create: Illegal size %d", size);
        return;
    }
    if (alignment <= 0 || alignment > 1024) {
        Error_Raise("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    result->val = Buffer_Create(size, kind, alignment);
}

void F_buffer_delete(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = QXGI32(args, 0);
    Buffer_Standard* buffer = Buffer_Get(id);
    if (!buffer) return;
    if (buffer->users > 0) {
        Error_Raise("Cannot delete buffer, it's in use by %d others", buffer->users);
        return;
    }
    Buffer_Free(id);
}

void F_buffer_write(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (!buffer) return;
    result->val = buffer->Write(QXGI32(args, 1), args[2]);
}

void F_buffer_read(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, 0);
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (!buffer) return;
    const int32_t code = buffer->Read(QXGI32(args, 1), result);
    if (code < 0 && result->Kind() == VALUE_REAL && result->val == BUFFER_READ_PAST_END) {
        RValue_SetReal(result, 0);
        Error_Raise("Attempting to read from outside the buffer, returning 0");
    }
}

void F_buffer_poke(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) buffer->Poke(QXGI32(args, 1), QXGI32(args, 2), args[3]);
}

void F_buffer_peek(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_Release(result);
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) buffer->Peek(QXGI32(args, 1), QXGI32(args, 2), result);
}

void F_buffer_seek(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) result->val = buffer->Seek(QXGI32(args, 1), QXGI32(args, 2));
}

void F_buffer_save(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, 0);
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer && !buffer->Save(QXGS(args, 1), 0, -1)) {
        g_OutputConsole.Output("buffer_save: could not write %s\n", QXGS(args, 1));
    }
}

void F_buffer_save_ext(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer && !buffer->Save(QXGS(args, 1), QXGI32(args, 2), QXGI32(args, 3))) {
        g_OutputConsole.Output("buffer_save_ext: could not write %s\n", QXGS(args, 1));
    }
}

void F_buffer_load(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    const char* name = QXGS(args, 0);
    auto* buffer = new Buffer_Standard(0, eBufferKind_Grow, 1);
    const char* reason = nullptr;
    if (!buffer->Load(name, 0, -1, 0, &reason)) {
        delete buffer;
        g_OutputConsole.Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
        g_OutputConsole.Output("buffer_load: %s\n", reason);
        return;
    }
    result->val = Buffer_Adopt(buffer);
}

namespace {

// The _ext and _partial loads: the buffer is left as it was on failure.
void LoadInto(Buffer_Standard* buffer, const char* builtin, const char* name, int32_t sourceOffset, int32_t count,
              int32_t destinationOffset)
{
    const char* reason = nullptr;
    if (!buffer->Load(name, sourceOffset, count, destinationOffset, &reason)) {
        g_OutputConsole.Output("%s: could not read %s: %s\n", builtin, name, reason);
    }
}

} // namespace

void F_buffer_load_ext(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) LoadInto(buffer, "buffer_load_ext", QXGS(args, 1), 0, -1, QXGI32(args, 2));
}

void F_buffer_load_partial(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) {
        LoadInto(buffer, "buffer_load_partial", QXGS(args, 1), QXGI32(args, 2), QXGI32(args, 3), QXGI32(args, 4));
    }
}

void F_buffer_copy(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, 0);
    const int32_t sourceId = QXGI32(args, 0);
    const int32_t destinationId = QXGI32(args, 3);
    Buffer_Standard* source = Buffer_Get(sourceId);
    if (!source) {
        Error_Raise("Illegal Source Buffer Index %d", sourceId);
        return;
    }
    Buffer_Standard* destination = Buffer_Get(destinationId);
    if (!destination) {
        Error_Raise("Illegal Destination Buffer Index %d", destinationId);
        return;
    }
    if (sourceId == destinationId) {
        Error_Raise("Source and Destination buffers can't be the same");
        return;
    }
    source->Copy(QXGI32(args, 1), QXGI32(args, 2), destination, QXGI32(args, 4));
}

void F_buffer_exists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetBool(result, Buffer_Get(QuietId(args[0])) != nullptr);
}

void F_buffer_get_type(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const Buffer_Standard* buffer = Buffer_Get(QuietId(args[0]));
    RValue_SetReal(result, buffer ? buffer->kind : -1);
}

void F_buffer_get_alignment(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const Buffer_Standard* buffer = Buffer_Get(QuietId(args[0]));
    RValue_SetReal(result, buffer ? buffer->alignment : -1);
}

void F_buffer_fill(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) buffer->Fill(QXGI32(args, 1), QXGI32(args, 4), QXGI32(args, 2), args[3]);
}

void F_buffer_get_size(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    const Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) result->val = buffer->size;
}

void F_buffer_tell(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    const Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) result->val = buffer->position;
}

void F_buffer_resize(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (!buffer) return;
    const int32_t size = QXGI32(args, 1);
    // The limit holds through an int32 argument; only negatives can pass it.
    if (size < 0) {
        Error_Raise("buffer_resize: Illegal size %d", size);
        return;
    }
    buffer->Resize(size);
}

void F_buffer_md5(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) buffer->MD5(result, QXGI32(args, 1), QXGI32(args, 2));
}

void F_buffer_sha1(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) buffer->SHA1(result, QXGI32(args, 1), QXGI32(args, 2));
}

void F_buffer_crc32(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) buffer->CRC32(result, QXGI32(args, 1), QXGI32(args, 2));
}

void F_buffer_base64_encode(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) buffer->Base64Encode(result, QXGI32(args, 1), QXGI32(args, 2));
}

void F_buffer_base64_decode(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    auto* buffer = new Buffer_Standard(0, eBufferKind_Grow, 1);
    if (!buffer->Base64Decode(QXGS(args, 0), 0, -1)) {
        delete buffer;
        return;
    }
    result->val = Buffer_Adopt(buffer);
}

void F_buffer_base64_decode_ext(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (buffer) buffer->Base64Decode(QXGS(args, 1), QXGI32(args, 2), -1);
}

void F_buffer_sizeof(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, Buffer_TypeSize(QXGI32(args, 0)));
}

void F_buffer_get_address(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Buffer_Standard* buffer = Buffer_ArgOrRaise(args, 0);
    if (!buffer) return;
    RValue_Release(result);
    result->ptr = buffer->data;
    result->kind = VALUE_PTR;
}

void F_buffer_compress(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    Buffer_Standard* buffer = Buffer_Get(QXGI32(args, 0));
    if (!buffer) {
        Error_Raise("Error in buffer_compress(): Illegal Buffer Index");
        return;
    }
    int32_t length = 0;
    uint8_t* block = buffer->Compress(QXGI32(args, 1), QXGI32(args, 2), &length);
    ResultFromBlock(result, block, length, buffer);
}

void F_buffer_decompress(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    const int32_t id = QXGI32(args, 0);
    Buffer_Standard* buffer = Buffer_Get(id);
    if (!buffer) {
        Error_Raise("Error in buffer_decompress(): Illegal Buffer Index %d", id);
        return;
    }
    int32_t length = 0;
    uint8_t* block = buffer->Decompress(&length);
    ResultFromBlock(result, block, length, buffer);
}
