// The step's phase handlers, driven through whole steps (Run_Step): alarm
// countdown, the phase mark (instances made during a phase wait for its
// next run), Outside Room and Intersect Boundary, the view events for old
// view records and for cameras, timelines and the asynchronous pump with
// HTTP progress and completion.
#include "engine/runtime/step_phases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/runtime/runtime_variables.h"
#include "engine/core/not_built.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/graphics_services.h"
#include "engine/runtime/step.h"
#include "engine/world/step_counter.h"
#include "engine/world/collision_test_support.h"
#include "engine/world/timeline.h"
#include "engine/object/script_ref.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_table.h"
#include "engine/world/layer.h"

namespace {

using collision_test::CollisionTest;
using collision_test::kBoxSprite;
using world_test::Actions;
using world_test::Log;

// Objects and the rows their events run.
enum Object : int32_t { kAlarmed, kOtherAlarm, kStepper, kBoxWatcher, kPointWatcher, kPointViewer, kBoxViewer,
                        kAsyncListener };
enum Row : int32_t { kAlarmRow, kStepRow, kTimelineRow0, kTimelineRow1, kTimelineRow2, kOutsideRow, kBoundaryRow,
                     kAsyncRow };
constexpr int32_t kTimeline = 3;

class StepPhasesTest : public CollisionTest {
public:
    void SetUp() override
    {
        CollisionTest::SetUp();
        m_version2 = Game_Version2Flag;
        m_stepCount = g_StepCount;
        m_stepState = g_StepState;
        // The steps here are about their event phases; the draw phase would
        // set the default camera to the display's area.
        g_StepState.drawingEnabled = false;
        Game_Version2Flag = false;
        m_room.width = m_room.height = 200;

        AddEvent(Def(kAlarmed), EVENT_ALARM, 0, kAlarmRow);
        AddEvent(Def(kOtherAlarm), EVENT_ALARM, 1, kAlarmRow);
        AddEvent(Def(kStepper), EVENT_STEP, 0, kStepRow);
        CObjectDef* box = BoxDef(kBoxWatcher);
        AddEvent(box, EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, kOutsideRow);
        AddEvent(box, EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, kBoundaryRow);
        CObjectDef* point = Def(kPointWatcher);
        AddEvent(point, EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, kOutsideRow);
        AddEvent(point, EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, kBoundaryRow);
        AddEvent(Def(kPointViewer), EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW0, kOutsideRow);
        CObjectDef* boxViewer = BoxDef(kBoxViewer);
        AddEvent(boxViewer, EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW0, kOutsideRow);
        AddEvent(boxViewer, EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW0, kBoundaryRow);
        AddEvent(Def(kAsyncListener), EVENT_OTHER, EVENT_OTHER_ASYNC_HTTP, kAsyncRow);
        Link();
        Object_BuildEventLists();

        for (int32_t k = 0; k < 3; ++k) {
            // The timeline owns its event records.
            auto* moment = new CEvent();
            moment->owner = kAlarmed;
            moment->code = new CCode(kTimelineRow0 + k, false);
            m_timeline.moments.push_back({k, reinterpret_cast<uintptr_t>(moment)});
        }
        TimeLine_Set(kTimeline, &m_timeline);
    }

    void TearDown() override
    {
        Http_FreeAll();
        TimeLine_Set(kTimeline, nullptr);
        Game_Version2Flag = m_version2;
        g_StepCount = m_stepCount;
        g_StepState = m_stepState;
        g_AsyncLoadMap = -1;
        CollisionTest::TearDown();
    }

    static std::vector<int32_t> Rows(const std::vector<int32_t>& wanted = {})
    {
        std::vector<int32_t> rows;
        for (const world_test::EventRecord& r : Log()) {
            if (wanted.empty() || std::find(wanted.begin(), wanted.end(), r.row) != wanted.end()) rows.push_back(r.row);
        }
        return rows;
    }

    static int32_t Count(int32_t row)
    {
        int32_t n = 0;
        for (const world_test::EventRecord& r : Log()) n += r.row == row ? 1 : 0;
        return n;
    }

    void Remove(CInstance* instance) { m_room.DestroyInstance(instance); }

    CTimeLine m_timeline;

private:
    bool m_version2 = false;
    int64_t m_stepCount = 0;
    StepState m_stepState;
};

// ---- Alarms ---------------------------------------------------------------------------

TEST_F(StepPhasesTest, AlarmsCountDownOnlyWithTheirEventAndFireAtZero)
{
    struct Case {
        const char* name;
        int32_t object;
        int32_t initial;
        std::vector<int32_t> fired; // count after each step
        int32_t after;
    };
    const Case cases[] = {
        {"set to 1 fires in the next phase", kAlarmed, 1, {1, 1}, -1},
        {"set to 0 becomes -1 without firing", kAlarmed, 0, {0, 0}, -1},
        {"set to 3 fires in the third", kAlarmed, 3, {0, 0, 1, 1}, -1},
        {"off stays off", kAlarmed, -1, {0, 0}, -1},
        {"no Alarm 0 event keeps the counter", kOtherAlarm, 5, {0, 0, 0}, 5},
    };
    for (const Case& c : cases) {
        CInstance* i = Place(c.object, 0, 0);
        i->SetAlarm(0, c.initial);
        Log().clear();
        for (size_t step = 0; step < c.fired.size(); ++step) {
            Run_Step();
            EXPECT_EQ(Count(kAlarmRow), c.fired[step]) << c.name << " step " << step;
        }
        EXPECT_EQ(i->GetAlarm(0), c.after) << c.name;
        for (const world_test::EventRecord& r : Log()) {
            EXPECT_EQ(r.type, EVENT_ALARM) << c.name;
            EXPECT_EQ(r.number, 0) << c.name;
        }
        Remove(i);
    }
}

TEST_F(StepPhasesTest, InstancesMadeDuringAPhaseWaitForItsNextRun)
{
    static StepPhasesTest* s_test;
    static CInstance* s_stepBorn;
    static CInstance* s_alarmBorn;
    s_test = this;
    s_stepBorn = s_alarmBorn = nullptr;
    Actions().onRun = [](CInstance*, int32_t row) {
        if (row == kStepRow && !s_stepBorn) s_stepBorn = s_test->Place(kStepper, 0, 0);
        if (row == kAlarmRow && !s_alarmBorn) {
            s_alarmBorn = s_test->Place(kAlarmed, 0, 0);
            s_alarmBorn->SetAlarm(0, 1);
        }
    };
    CInstance* stepper = Place(kStepper, 0, 0);
    CInstance* alarmed = Place(kAlarmed, 0, 0);
    alarmed->SetAlarm(0, 1);

    Run_Step();
    ASSERT_NE(s_stepBorn, nullptr);
    ASSERT_NE(s_alarmBorn, nullptr);
    std::vector<int32_t> selves;
    for (const world_test::EventRecord& r : Log()) selves.push_back(r.self);
    EXPECT_EQ(selves, (std::vector<int32_t>{alarmed->id, stepper->id}));
    EXPECT_EQ(s_alarmBorn->GetAlarm(0), 1) << "not counted down in the phase that made it";

    Log().clear();
    Run_Step();
    selves.clear();
    for (const world_test::EventRecord& r : Log()) selves.push_back(r.self);
    EXPECT_EQ(selves, (std::vector<int32_t>{s_alarmBorn->id, stepper->id, s_stepBorn->id}));
}

// ---- Room boundary -----------------------------------------------------------------------

TEST_F(StepPhasesTest, OutsideRoomFiresOncePerExitAndIntersectBoundaryEveryStep)
{
    struct Case {
        const char* name;
        int32_t object;
        std::vector<float> xs;
        std::vector<int32_t> outside;   // count after each step
        std::vector<int32_t> intersect; // count after each step
    };
    const Case cases[] = {
        // The 16 x 16 box at -8 crosses the edge but is still in the room.
        {"box", kBoxWatcher, {50, -8, -100, -100, 50, -100}, {0, 0, 1, 1, 1, 2}, {0, 1, 2, 3, 3, 4}},
        // Points on the edge (0 and the width) are inside.
        {"point", kPointWatcher, {50, 0, -1, -1, 200, 201}, {0, 0, 1, 1, 1, 2}, {0, 0, 1, 2, 2, 3}},
    };
    for (const Case& c : cases) {
        CInstance* i = Place(c.object, c.xs[0], 50);
        Log().clear();
        for (size_t step = 0; step < c.xs.size(); ++step) {
            i->SetPosition(c.xs[step], 50);
            Run_Step();
            EXPECT_EQ(Count(kOutsideRow), c.outside[step]) << c.name << " step " << step;
            EXPECT_EQ(Count(kBoundaryRow), c.intersect[step]) << c.name << " step " << step;
        }
        Remove(i);
    }
}

// ---- Views ------------------------------------------------------------------------------

TEST_F(StepPhasesTest, ViewEventsOfOldViewRecords)
{
    struct Case {
        const char* name;
        float angle;
        int32_t object;
        float x, y;
        int32_t outside, boundary;
    };
    // View 0 shows (0, 0) to (100, 100).
    const Case cases[] = {
        {"angle -30 is axis-aligned: the corner is in view", -30, kPointViewer, 95, 5, 0, 0},
        {"angle 30 turns the view: the corner is out", 30, kPointViewer, 95, 5, 1, 0},
        {"angle 30, the centre is in view", 30, kPointViewer, 50, 50, 0, 0},
        {"point past the right edge", 0, kPointViewer, 101, 50, 1, 0},
        {"point on the right edge", 0, kPointViewer, 100, 50, 0, 0},
        {"box across the right edge", 0, kBoxViewer, 90, 40, 0, 1},
        {"box well inside", 0, kBoxViewer, 40, 40, 0, 0},
        {"box beyond the right edge", 0, kBoxViewer, 120, 40, 1, 0},
        {"box near the centre of a turned view", 30, kBoxViewer, 40, 40, 0, 0},
        {"box across an edge of the turned view", 30, kBoxViewer, 80, 10, 0, 1},
        {"box in a corner cut off by the turn", 30, kBoxViewer, 92, 0, 1, 0},
    };
    m_room.viewsEnabled = true;
    RoomView& view = m_room.views[0];
    view.visible = true;
    view.wview = view.hview = 100;
    for (const Case& c : cases) {
        view.angle = c.angle;
        CInstance* i = Place(c.object, c.x, c.y);
        Log().clear();
        Run_Step();
        EXPECT_EQ(Count(kOutsideRow), c.outside) << c.name;
        EXPECT_EQ(Count(kBoundaryRow), c.boundary) << c.name;
        Remove(i);
    }
    // Views switched off, or an invisible view, raise nothing.
    Place(kPointViewer, 150, 50);
    for (bool enabled : {false, true}) {
        m_room.viewsEnabled = enabled;
        view.visible = !enabled;
        Log().clear();
        Run_Step();
        EXPECT_TRUE(Log().empty()) << enabled;
    }
}

TEST_F(StepPhasesTest, ViewEventsOfCamerasUseTheCameraArea)
{
    Game_Version2Flag = true;
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->SetX(100);
    camera->SetY(0);
    camera->SetWidth(100);
    camera->SetHeight(100);
    camera->MarkDirty();
    m_room.viewsEnabled = true;
    m_room.views[0].visible = true;
    struct Case {
        const char* name;
        int32_t camera;
        float x, y;
        int32_t outside;
    };
    const Case cases[] = {
        {"inside the camera's area", camera->GetID(), 150, 50, 0},
        {"left of it", camera->GetID(), 50, 50, 1},
        {"below it", camera->GetID(), 150, 150, 1},
        {"no camera: an empty area at 0", -1, 150, 50, 1},
        {"no camera, at 0", -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        m_room.views[0].camera = c.camera;
        CInstance* i = Place(kPointViewer, c.x, c.y);
        Log().clear();
        Run_Step();
        EXPECT_EQ(Count(kOutsideRow), c.outside) << c.name;
        Remove(i);
    }
    g_CameraManager.DestroyCamera(camera->GetID());
}

// ---- Timelines ------------------------------------------------------------------------

TEST_F(StepPhasesTest, TimelinesRunTheMomentsTheirSpeedPasses)
{
    constexpr int32_t M0 = kTimelineRow0, M1 = kTimelineRow1, M2 = kTimelineRow2;
    struct Case {
        const char* name;
        float speed;
        float start;
        bool loop;
        bool momentOneRewinds; // moment 1 sets the position to 0
        std::vector<std::vector<int32_t>> rows; // per step
        float position; // after the last step
    };
    const Case cases[] = {
        {"speed 1", 1, 0, false, false, {{M0}, {M1}, {M2}, {}, {}}, 5},
        {"speed 1 looping", 1, 0, true, false, {{M0}, {M1}, {M2}, {M0}, {M1}}, 2},
        {"speed 2 passes two", 2, 0, false, false, {{M0, M1}, {M2}}, 4},
        {"speed -1 runs down", -1, 2, false, false, {{M2}, {M1}, {}, {}}, -2},
        {"speed -1 looping", -1, 2, true, false, {{M2}, {M1}, {}, {M2}}, 1},
        {"a moment's position wins", 1, 0, false, true, {{M0}, {M1}, {M0}, {M1}}, 0},
    };
    for (const Case& c : cases) {
        static bool s_rewind;
        s_rewind = c.momentOneRewinds;
        Actions().onRun = [](CInstance* self, int32_t row) {
            if (s_rewind && row == kTimelineRow1) self->pathTimeline->timelinePosition = 0;
        };
        CInstance* i = Place(kAlarmed, 0, 0);
        PathTimelineState* block = i->GetPathTimeline();
        block->timelineIndex = kTimeline;
        block->timelineSpeed = c.speed;
        block->timelinePosition = c.start;
        i->instanceFlags |= INSTFLAG_TIMELINE_RUNNING | (c.loop ? INSTFLAG_TIMELINE_LOOP : 0);
        for (size_t step = 0; step < c.rows.size(); ++step) {
            Log().clear();
            Run_Step();
            EXPECT_EQ(Rows(), c.rows[step]) << c.name << " step " << step;
        }
        EXPECT_EQ(block->timelinePosition, c.position) << c.name;
        for (const world_test::EventRecord& r : Log()) EXPECT_EQ(r.object, kTimeline) << c.name;
        Remove(i);
    }
}

TEST_F(StepPhasesTest, AStillTimelineRunsTheMomentsAScriptJumpedOver)
{
    CInstance* i = Place(kAlarmed, 0, 0);
    PathTimelineState* block = i->GetPathTimeline();
    block->timelineIndex = kTimeline;
    block->timelineSpeed = 0;
    i->instanceFlags |= INSTFLAG_TIMELINE_RUNNING;
    Run_Step();
    EXPECT_TRUE(Log().empty());
    block->timelinePosition = 2; // from 0: passes moments 0 and 1
    Run_Step();
    EXPECT_EQ(Rows(), (std::vector<int32_t>{kTimelineRow0, kTimelineRow1}));
    EXPECT_EQ(block->timelinePrevious, 2.0f);
    Log().clear();
    i->instanceFlags &= ~INSTFLAG_TIMELINE_RUNNING;
    block->timelinePosition = 0;
    block->timelineSpeed = 1;
    Run_Step();
    EXPECT_TRUE(Log().empty()) << "not running";
}

// ---- Asynchronous events -------------------------------------------------------------

// What the async event saw in async_load.
struct AsyncSeen {
    int32_t map;
    double status;
    double size;
    std::string url;
};
std::vector<AsyncSeen>& Seen()
{
    static std::vector<AsyncSeen> seen;
    return seen;
}

const RValue* MapValue(const CDS_Map* map, const char* key)
{
    const RValue* found = nullptr;
    map->ForEach([&](const CDS_MapPair* pair) {
        if (pair->key.Kind() == VALUE_STRING && std::strcmp(pair->key.pRefString->Get(), key) == 0) {
            found = &pair->value;
        }
    });
    return found;
}

void RecordAsyncLoad(CInstance*, int32_t row)
{
    if (row != kAsyncRow) return;
    const int32_t id = g_AsyncLoadMap;
    AsyncSeen seen{id, -1, -1, ""};
    if (const CDS_Map* map = DS_GetMap(id)) {
        if (const RValue* v = MapValue(map, "status")) seen.status = v->val;
        if (const RValue* v = MapValue(map, "sizeDownloaded")) seen.size = v->val;
        if (const RValue* v = MapValue(map, "url"); v && v->Kind() == VALUE_STRING) seen.url = v->pRefString->Get();
    }
    Seen().push_back(seen);
}

int32_t CompleteWithStatusZero(HTTP_REQ_CONTEXT* request, int32_t* resultMap)
{
    *resultMap = DS_CreateMapFromPairs(2, "id", double(request->id), static_cast<const char*>(nullptr), "status", 0.0,
                                       static_cast<const char*>(nullptr));
    return EVENT_OTHER_ASYNC_HTTP;
}

int g_CleanedUp = 0;

HTTP_REQ_CONTEXT* Request(int32_t id, int32_t status)
{
    auto* request = new HTTP_REQ_CONTEXT;
    request->id = id;
    request->status = status;
    request->url = "http://example.invalid/file";
    request->contentLength = 1000;
    request->completion = CompleteWithStatusZero;
    request->cleanup = [](HTTP_REQ_CONTEXT*) { ++g_CleanedUp; };
    Http_AddRequest(request);
    return request;
}

TEST_F(StepPhasesTest, ADownloadingRequestDeliversProgressEachStepThenItsResult)
{
    Seen().clear();
    g_CleanedUp = 0;
    Actions().onRun = RecordAsyncLoad;
    Place(kAsyncListener, 0, 0);
    const int32_t mapsBefore = DS_CountMaps();
    HTTP_REQ_CONTEXT* request = Request(5, HTTP_STATUS_RECEIVING);
    for (int64_t received : {10, 20}) {
        request->received = received;
        Seen().clear();
        Run_Step();
        ASSERT_EQ(Seen().size(), 1u) << received;
        EXPECT_GE(Seen()[0].map, 0);
        EXPECT_EQ(Seen()[0].status, 1.0);
        EXPECT_EQ(Seen()[0].size, double(received));
        EXPECT_EQ(Seen()[0].url, "http://example.invalid/file");
        EXPECT_EQ(g_AsyncLoadMap, -1);
        EXPECT_EQ(DS_CountMaps(), mapsBefore) << "the progress map is destroyed after the event";
    }
    // Another request finishes behind it: the walk restarts, and the first
    // still gets one progress event in this step.
    Request(6, HTTP_STATUS_DONE);
    Seen().clear();
    Run_Step();
    ASSERT_EQ(Seen().size(), 2u);
    EXPECT_EQ(Seen()[0].status, 1.0);
    EXPECT_EQ(Seen()[1].status, 0.0);
    EXPECT_EQ(g_CleanedUp, 1);
    EXPECT_EQ(Http_RequestCount(), 1);

    request->status = HTTP_STATUS_DONE;
    Seen().clear();
    Run_Step();
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].status, 0.0);
    EXPECT_EQ(Http_RequestCount(), 0);
    EXPECT_EQ(g_CleanedUp, 2);
    EXPECT_EQ(DS_CountMaps(), mapsBefore);
    EXPECT_EQ(g_AsyncLoadMap, -1);
}

TEST_F(StepPhasesTest, OnlyAsyncKindsAreDispatchedToTheSequencesAndTheInstances)
{
    Place(kAsyncListener, 0, 0);
    // A playing sequence whose async-system function logs the step row (with
    // no instance as self).
    CSequence* sequence = g_SequenceManager.CreateSequence();
    RValue method;
    Method_Create(&method, world_test::LogRow<kStepRow>, nullptr);
    sequence->AddValue("event_async_system", method, 0);
    CLayerSequenceElement* element = Layer_NewSequenceElement();
    element->sequenceIndex = sequence->index;
    Layer_AddElement(&m_room, Layer_New(&m_room, 0, "seq"), element, true);
    struct Case {
        int32_t kind;
        bool toSequences;
    };
    const Case cases[] = {{59, false}, {60, false}, {62, false}, {64, false}, {65, false},
                          {66, false}, {75, true},  {76, false}};
    for (const Case& c : cases) {
        Log().clear();
        Async_DispatchEvent(c.kind);
        int32_t sequenceCalls = 0;
        for (const world_test::EventRecord& r : Log()) sequenceCalls += r.row == kStepRow && r.self == -1 ? 1 : 0;
        EXPECT_EQ(sequenceCalls, c.toSequences ? 1 : 0) << c.kind;
        EXPECT_EQ(Count(kAsyncRow), c.kind == EVENT_OTHER_ASYNC_HTTP ? 1 : 0) << c.kind;
    }
    Room_FreeLayers(&m_room);
    g_SequenceManager.DestroySequence(sequence);
}

} // namespace
