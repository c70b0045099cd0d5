// Asynchronous buffer files: buffer_save_async and buffer_load_async queue a
// file (alone, or in the group buffer_async_group_begin opened) and become
// one request on the asynchronous request list (http_requests.h); the step's
// asynchronous pump does the file work on the main thread and delivers the
// Save/Load event (72) with {"id", "status", "error"}. A queued load holds
// its buffer (its user count), so the buffer cannot be deleted until the
// request completes. Saves copy their bytes at once and write atomically.
// The request owns its queued files. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

// The asynchronous Save/Load event (other event 72).
constexpr int32_t EVENT_OTHER_ASYNC_SAVE_LOAD = 72;

ENGINE_BUILTIN(buffer_save_async);
ENGINE_BUILTIN(buffer_load_async);
ENGINE_BUILTIN(buffer_async_group_begin);
ENGINE_BUILTIN(buffer_async_group_end);
ENGINE_BUILTIN(buffer_async_group_option);

// Closes any open group and drops every queued file (their buffers' user
// counts lowered): engine shutdown and tests.
void BufferAsync_Reset();
