// The asynchronous request records: one HTTP_REQ_CONTEXT per request in
// flight, in one list in the order the requests were made. Workers change a
// request's status and byte counts holding "HttpMutex"; the step's
// asynchronous pump (engine/runtime/step_phases.h) holds it for its whole
// walk, dispatches progress and completion events and deletes finished
// requests. The list owns every request from Http_AddRequest on. The worker
// threads themselves are not built yet: Http_ReapThreads reports that once.
#pragma once

#include <cstdint>
#include <string>

class Mutex;

constexpr int32_t HTTP_STATUS_RECEIVING = 3;
constexpr int32_t HTTP_STATUS_DONE = 7;
// The asynchronous event of HTTP requests (7, 62).
constexpr int32_t EVENT_OTHER_ASYNC_HTTP = 62;

struct HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT* next = nullptr;
    int32_t id = 0;
    int32_t status = 0; // changed by its worker under "HttpMutex"
    bool active = true;
    std::string url;
    int64_t contentLength = -1; // expected size, -1 unknown
    int64_t received = 0;       // bytes so far
    void* userData = nullptr;
    // Runs on every pump while present.
    void (*perStep)(HTTP_REQ_CONTEXT* request) = nullptr;
    // Fills a result map (its id stored in *resultMap, left -1 for none) and
    // answers the event kind (60 or more is dispatched).
    int32_t (*completion)(HTTP_REQ_CONTEXT* request, int32_t* resultMap) = nullptr;
    void (*cleanup)(HTTP_REQ_CONTEXT* request) = nullptr;
    uint64_t pumpStamp = 0; // the pump that served it last
};

// "HttpMutex", made on first use.
Mutex& Http_GetMutex();
// The next id of the asynchronous requests (the buffer files' among them),
// counting from 0. Any thread.
int32_t Http_NextRequestId();
// Appends request (taking ownership), holding "HttpMutex".
void Http_AddRequest(HTTP_REQ_CONTEXT* request);
// Deletes every request (clean-up callbacks run), holding "HttpMutex".
void Http_FreeAll();
int32_t Http_RequestCount();

// The pump's walk; the caller holds "HttpMutex". The head of the list (null
// when empty), a request taken out of the list, and a request's end: its
// clean-up callback, then deletion.
HTTP_REQ_CONTEXT* Http_FirstRequest();
void Http_Unlink(HTTP_REQ_CONTEXT* request);
void Http_DeleteRequest(HTTP_REQ_CONTEXT* request);

// The progress map of a request still receiving: {"id", "status" 1, "url",
// "contentLength", "sizeDownloaded"}; its id goes to *resultMap. Answers 62.
int32_t Async_HttpProgress(HTTP_REQ_CONTEXT* request, int32_t* resultMap);

// Closes the worker threads of finished requests.
void Http_ReapThreads();

// A finished record at the tail of the list that hands its map (built by
// the caller, who gives it up) to the pump as the async event of that kind.
// The record frees the map only when it is dropped undelivered. Any thread.
HTTP_REQ_CONTEXT* Async_PostEvent(int32_t mapIndex, int32_t eventKind);
