#include "engine/net/buffer_async.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/buffer/buffer.h"
#include "engine/buffer/buffer_builtins.h"
#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/mutex.h"
#include "engine/ds/ds_map.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/save_area.h"
#include "engine/net/http_requests.h"

namespace {

constexpr size_t kGroupPathMax = 1024;
constexpr size_t kFilePathMax = 2048;

struct QueuedFile {
    int32_t buffer = -1;
    std::string name;
    std::vector<uint8_t> data; // a save's bytes
    int32_t size = -1;
    int32_t offset = 0;
};

enum class Mode : uint8_t { Load = 0, Save = 1 };

// The request's own part, its user data (the record itself is the list's).
struct AsyncSaveLoad {
    std::vector<QueuedFile> files;
    std::string group;
    Mode mode = Mode::Load;
    int32_t result = 1; // 1 while every file succeeded
    int32_t error = 0;
    int32_t grouped = 0;
};

struct GroupOptions {
    std::string subtitle;
    std::string slotTitle;
    bool showDialog = false;
    int32_t savePadIndex = 0;
    int32_t saveSlotSize = 0;
    int32_t outOfSpaceMessage = 0;
    int32_t accountIndex = -1;
};

struct AsyncState {
    bool groupOpen = false;
    std::string group;
    std::vector<QueuedFile> saves;
    std::vector<QueuedFile> loads;
    GroupOptions options;
};

AsyncState g_Async;

void ReleaseUser(int32_t id)
{
    Buffer_Standard* buffer = Buffer_Get(id);
    if (id < 0 || id >= Buffer_Capacity()) {
        g_OutputConsole.Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", id);
        return;
    }
    if (!buffer) {
        g_OutputConsole.Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", id);
        return;
    }
    if (--buffer->users < 0) g_OutputConsole.Output("Decrementing buffer ref count to less than zero\n");
}

void ReleaseLoads(std::vector<QueuedFile>& loads)
{
    for (const QueuedFile& file : loads) ReleaseUser(file.buffer);
    loads.clear();
}

bool IsAbsolute(const std::string& name)
{
    if (name.size() <= 2) return false;
    return name[0] == '\\' || name[0] == '/' || (name[1] == ':' && (name[2] == '\\' || name[2] == '/'));
}

// The file's path inside the group folder; "" when too long for its buffer.
std::string FilePath(const std::string& folder, const std::string& name)
{
    std::string path = IsAbsolute(name) || folder.empty() ? name : folder + "/" + name;
    return path.size() < kFilePathMax ? path : std::string();
}

void ProcessSave(AsyncSaveLoad* request, const std::string& folder)
{
    for (const QueuedFile& file : request->files) {
        const std::string path = FilePath(folder, file.name);
        if (path.empty() || !LoadSave_WriteFile(path.c_str(), file.data.data(), file.data.size())) request->result = 0;
    }
}

// A load's file: the save area first, then the read path; then the bare
// name in the same order.
bool ReadLoadFile(const std::string& path, const std::string& name, Buffer_Standard* buffer, const QueuedFile& file)
{
    for (const std::string& candidate : {path, name}) {
        const char* reason = nullptr;
        if (candidate.empty()) continue;
        if (buffer->Load(candidate.c_str(), 0, file.size, file.offset, &reason)) return true;
    }
    return false;
}

void ProcessLoad(AsyncSaveLoad* request, const std::string& folder)
{
    for (const QueuedFile& file : request->files) {
        Buffer_Standard* buffer = Buffer_Get(file.buffer);
        const std::string path = FilePath(folder, file.name);
        if (!buffer) continue;
        if (path.empty() || !ReadLoadFile(path, file.name, buffer, file)) request->result = 0;
    }
}

AsyncSaveLoad* Payload(HTTP_REQ_CONTEXT* base)
{
    return static_cast<AsyncSaveLoad*>(base->userData);
}

void Process(HTTP_REQ_CONTEXT* base)
{
    AsyncSaveLoad* request = Payload(base);
    if (base->status == HTTP_STATUS_DONE) return;
    if (request->mode == Mode::Save) {
        std::string folder;
        LoadSave_MapSavePath(request->group.c_str(), &folder);
        if (folder.size() >= kGroupPathMax) {
            request->result = 0;
        } else {
            ProcessSave(request, request->group);
        }
    } else {
        ProcessLoad(request, request->group);
    }
    base->status = HTTP_STATUS_DONE;
}

int32_t Complete(HTTP_REQ_CONTEXT* base, int32_t* resultMap)
{
    AsyncSaveLoad* request = Payload(base);
    if (request->mode == Mode::Load) ReleaseLoads(request->files);
    *resultMap = DS_CreateMapFromPairs(3, "id", double(base->id), nullptr, "status", double(request->result),
                                       nullptr, "error", double(request->error), nullptr);
    return EVENT_OTHER_ASYNC_SAVE_LOAD;
}

// A request dropped before completion still gives its buffers back.
void Cleanup(HTTP_REQ_CONTEXT* base)
{
    AsyncSaveLoad* request = Payload(base);
    if (request && request->mode == Mode::Load) ReleaseLoads(request->files);
    delete request;
    base->userData = nullptr;
}

int32_t AsyncStart(Mode mode, std::vector<QueuedFile> files, const std::string& group, int32_t grouped)
{
    g_Async.saves.clear();
    g_Async.loads.clear();
    if (mode == Mode::Load) {
        int32_t inBundle = 0;
        const int32_t count = int32_t(files.size());
        if (count > 1) {
            for (const QueuedFile& file : files) {
                g_OutputConsole.Output("LOAD: checking file %s\n", file.name.c_str());
                if (LoadSave_ReadFileExists(file.name.c_str())) ++inBundle;
            }
        }
        g_OutputConsole.Output("LOAD: numFiles %d, numBundleFiles %d\n", count, inBundle);
        if (inBundle > 0 && inBundle < count) {
            // The refused files go, and their buffers can be deleted again.
            ReleaseLoads(files);
            Error_Raise("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    auto* payload = new AsyncSaveLoad();
    payload->files = std::move(files);
    payload->group = group;
    payload->mode = mode;
    payload->grouped = grouped;
    auto* request = new HTTP_REQ_CONTEXT();
    request->id = Http_NextRequestId();
    request->status = 1;
    request->userData = payload;
    request->perStep = Process;
    request->completion = Complete;
    request->cleanup = Cleanup;
    const int32_t id = request->id;
    Http_AddRequest(request);
    return id;
}

bool HasSeparatorOrSpace(const char* name)
{
    return std::strpbrk(name, " \t\r\n\\/") != nullptr;
}

// The buffer a save or load queues from, or the error and null: the other
// kind queued in the open group, or no buffer of that id.
Buffer_Standard* QueueTarget(const std::vector<QueuedFile>& otherKind, const RValue* args)
{
    if (g_Async.groupOpen && !otherKind.empty()) {
        Error_Raise("mixing async save and loads in the same group");
        return nullptr;
    }
    return Buffer_ArgOrRaise(args, 0);
}

} // namespace

void F_buffer_save_async(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    Buffer_Standard* buffer = QueueTarget(g_Async.loads, args);
    if (!buffer) return;
    const int32_t id = QXGI32(args, 0);
    QueuedFile file;
    file.buffer = id;
    file.name = QXGS(args, 1);
    file.offset = QXGI32(args, 2);
    int32_t length = 0;
    const uint8_t* region = buffer->ExtractRegion(file.offset, QXGI32(args, 3), &length);
    file.data.assign(region, region + length);
    file.size = length;
    g_Async.saves.insert(g_Async.saves.begin(), std::move(file));
    if (!g_Async.groupOpen) result->val = AsyncStart(Mode::Save, std::move(g_Async.saves), "default", 0);
}

void F_buffer_load_async(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, -1);
    Buffer_Standard* buffer = QueueTarget(g_Async.saves, args);
    if (!buffer) return;
    const int32_t id = QXGI32(args, 0);
    ++buffer->users;
    QueuedFile file;
    file.buffer = id;
    file.name = QXGS(args, 1);
    file.offset = QXGI32(args, 2);
    file.size = QXGI32(args, 3);
    g_Async.loads.insert(g_Async.loads.begin(), std::move(file));
    if (!g_Async.groupOpen) result->val = AsyncStart(Mode::Load, std::move(g_Async.loads), "default", 0);
}

void F_buffer_async_group_begin(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (g_Async.groupOpen) {
        Error_Raise("only one buffer group at a time");
        return;
    }
    const char* name = QXGS(args, 0);
    // "." and ".." would name the save area itself or its parent.
    if (HasSeparatorOrSpace(name) || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        Error_Raise("Group name should not contain whitespace or slash characters.");
        return;
    }
    g_Async.group = name;
    g_Async.groupOpen = true;
}

void F_buffer_async_group_end(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, -1);
    if (!g_Async.groupOpen) {
        Error_Raise("no matching buffer_group_begin");
        return;
    }
    const std::string group = g_Async.group;
    g_Async.options.accountIndex = -1;
    g_Async.groupOpen = false;
    g_Async.group.clear();
    if (!g_Async.loads.empty()) {
        result->val = AsyncStart(Mode::Load, std::move(g_Async.loads), group, 1);
    } else if (!g_Async.saves.empty()) {
        result->val = AsyncStart(Mode::Save, std::move(g_Async.saves), group, 1);
    } else {
        Error_Raise("no content in group to save");
    }
}

void F_buffer_async_group_option(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(result, 0);
    const char* option = QXGS(args, 0);
    GroupOptions& o = g_Async.options;
    if (std::strcmp(option, "subtitle") == 0) {
        o.subtitle = QXGS(args, 1);
        result->val = 1;
    } else if (std::strcmp(option, "slottitle") == 0) {
        o.slotTitle = QXGS(args, 1);
        result->val = 1;
    } else if (std::strcmp(option, "showdialog") == 0) {
        o.showDialog = QXGB(args, 1);
        result->val = 1;
    } else if (std::strcmp(option, "temprloc") == 0) {
        LoadSave_AllowSave(QXGS(args, 1), true);
    } else if (std::strcmp(option, "savepadindex") == 0) {
        o.savePadIndex = QXGI32(args, 1);
    } else if (std::strcmp(option, "saveslotsize") == 0) {
        o.saveSlotSize = QXGI32(args, 1);
    } else if (std::strcmp(option, "vita_outofspace_msg") == 0) {
        o.outOfSpaceMessage = QXGI32(args, 1);
    } else if (std::strcmp(option, "accountindex") == 0) {
        o.accountIndex = QXGI32(args, 1);
    } else {
        g_OutputConsole.Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
}

void BufferAsync_Reset()
{
    ReleaseLoads(g_Async.loads);
    g_Async = AsyncState();
}
