#include "engine/net/http_requests.h"

#include <atomic>
#include <mutex>

#include "engine/core/mutex.h"
#include "engine/core/not_built.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"

namespace {

HTTP_REQ_CONTEXT* g_HttpHead = nullptr;
int32_t g_NextRequestId = 0;

// The user data of a posted event; the map is -1 once handed to the pump.
struct PostedEvent {
    int32_t map;
    int32_t kind;
    int32_t buffer; // -1: none
};

int32_t PostedCompletion(HTTP_REQ_CONTEXT* request, int32_t* resultMap)
{
    auto* posted = static_cast<PostedEvent*>(request->userData);
    *resultMap = posted->map;
    posted->map = -1;
    return posted->kind;
}

void PostedCleanup(HTTP_REQ_CONTEXT* request)
{
    auto* posted = static_cast<PostedEvent*>(request->userData);
    if (posted && posted->map >= 0) DS_DestroyMap(posted->map);
    delete posted;
    request->userData = nullptr;
}

} // namespace

Mutex& Http_GetMutex()
{
    static Mutex mutex("HttpMutex");
    return mutex;
}

int32_t Http_NextRequestId()
{
    std::lock_guard<Mutex> lock(Http_GetMutex());
    return g_NextRequestId++;
}

void Http_AddRequest(HTTP_REQ_CONTEXT* request)
{
    std::lock_guard<Mutex> lock(Http_GetMutex());
    request->next = nullptr;
    HTTP_REQ_CONTEXT** link = &g_HttpHead;
    while (*link) link = &(*link)->next;
    *link = request;
}

void Http_FreeAll()
{
    std::lock_guard<Mutex> lock(Http_GetMutex());
    while (HTTP_REQ_CONTEXT* request = g_HttpHead) {
        g_HttpHead = request->next;
        Http_DeleteRequest(request);
    }
}

int32_t Http_RequestCount()
{
    std::lock_guard<Mutex> lock(Http_GetMutex());
    int32_t count = 0;
    for (const HTTP_REQ_CONTEXT* r = g_HttpHead; r; r = r->next) ++count;
    return count;
}

HTTP_REQ_CONTEXT* Http_FirstRequest()
{
    return g_HttpHead;
}

void Http_Unlink(HTTP_REQ_CONTEXT* request)
{
    for (HTTP_REQ_CONTEXT** link = &g_HttpHead; *link; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            return;
        }
    }
}

void Http_DeleteRequest(HTTP_REQ_CONTEXT* request)
{
    if (request->cleanup) request->cleanup(request);
    delete request;
}

int32_t Async_HttpProgress(HTTP_REQ_CONTEXT* request, int32_t* resultMap)
{
    *resultMap = DS_CreateMapFromPairs(5, "id", double(request->id), static_cast<const char*>(nullptr), "status",
                                       1.0, static_cast<const char*>(nullptr), "url", 0.0, request->url.c_str(),
                                       "contentLength", double(request->contentLength),
                                       static_cast<const char*>(nullptr), "sizeDownloaded",
                                       double(request->received), static_cast<const char*>(nullptr));
    return EVENT_OTHER_ASYNC_HTTP;
}

HTTP_REQ_CONTEXT* Async_PostEvent(int32_t mapIndex, int32_t eventKind)
{
    auto* request = new HTTP_REQ_CONTEXT();
    request->id = Http_NextRequestId();
    request->userData = new PostedEvent{mapIndex, eventKind, -1};
    request->completion = PostedCompletion;
    request->cleanup = PostedCleanup;
    std::lock_guard<Mutex> lock(Http_GetMutex());
    Http_AddRequest(request);
    request->status = HTTP_STATUS_DONE;
    return request;
}

void Http_ReapThreads() { NotBuilt_Report("the HTTP workers", "Http_ReapThreads"); }
