// The buffer_* built-ins over the buffer table (buffer.h): create, delete,
// typed access, files, copies, digests, Base64 and zlib. A missing id raises
// "Illegal Buffer Index %d" unless the built-in says otherwise. The group's
// registration table, with the asynchronous and surface built-ins of higher
// layers, is in engine/run (Buffer_InitFunctions). Main thread only.
#pragma once

#include "engine/core/function_table.h"

ENGINE_BUILTIN(buffer_create);
ENGINE_BUILTIN(buffer_delete);
ENGINE_BUILTIN(buffer_write);
ENGINE_BUILTIN(buffer_read);
ENGINE_BUILTIN(buffer_poke);
ENGINE_BUILTIN(buffer_peek);
ENGINE_BUILTIN(buffer_seek);
ENGINE_BUILTIN(buffer_save);
ENGINE_BUILTIN(buffer_save_ext);
ENGINE_BUILTIN(buffer_load);
ENGINE_BUILTIN(buffer_load_ext);
ENGINE_BUILTIN(buffer_load_partial);
ENGINE_BUILTIN(buffer_copy);
ENGINE_BUILTIN(buffer_exists);
ENGINE_BUILTIN(buffer_get_type);
ENGINE_BUILTIN(buffer_get_alignment);
ENGINE_BUILTIN(buffer_fill);
ENGINE_BUILTIN(buffer_get_size);
ENGINE_BUILTIN(buffer_tell);
ENGINE_BUILTIN(buffer_resize);
ENGINE_BUILTIN(buffer_md5);
ENGINE_BUILTIN(buffer_sha1);
ENGINE_BUILTIN(buffer_crc32);
ENGINE_BUILTIN(buffer_base64_encode);
ENGINE_BUILTIN(buffer_base64_decode);
ENGINE_BUILTIN(buffer_base64_decode_ext);
ENGINE_BUILTIN(buffer_sizeof);
ENGINE_BUILTIN(buffer_get_address);
ENGINE_BUILTIN(buffer_compress);
ENGINE_BUILTIN(buffer_decompress);

// The buffer of argument i, or the index error and null.
class Buffer_Standard;
Buffer_Standard* Buffer_ArgOrRaise(const RValue* args, int32_t i);
