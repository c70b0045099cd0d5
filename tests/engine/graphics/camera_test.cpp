// Cameras and views: the matrices of a 480 x 270 view (flat and turned), the
// view area and device matrices an applied camera gives, following a target
// within borders, speeds and the room, camera scripts, the manager's ids,
// clones, room start and end, the saved-game record, and the camera_* and
// view_* built-ins with their error paths.
#include "engine/graphics/camera.h"
#include "engine/graphics/camera_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/code.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/compiled_code.h"
#include "engine/core/event_context.h"
#include "engine/core/function_table.h"
#include "engine/core/value_buffer.h"
#include "engine/object/script_ref.h"
#include "engine/scene/camera_follow.h"
#include "engine/world/instance.h"
#include "engine/world/room.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/core/script_test_support.h"
#include "tests/engine/core/value_fixture.h"
#include "tests/engine/graphics/graphics_test_support.h"
#include "engine/data/gen8.h"

using namespace value_test;

namespace {

constexpr int32_t kObject = 4321; // object index used as a follow target

// Typed values in write order; reads take them back in order.
class RecordingBuffer : public IBuffer {
public:
    std::vector<std::pair<int32_t, double>> items;
    size_t next = 0;

    int32_t Write(int32_t type, const RValue& value) override
    {
        items.push_back({type, value.val});
        return 0;
    }
    int32_t Read(int32_t type, RValue* out) override
    {
        RValue_Release(out);
        out->kind = VALUE_REAL;
        out->val = 0.0;
        if (next >= items.size()) return -1;
        EXPECT_EQ(items[next].first, type) << "item " << next;
        out->val = items[next++].second;
        return 0;
    }
    int32_t WriteString(const char*) override { return 0; }
    char* ReadString() override { return nullptr; }
};

// The compiled function behind test method values: records how it ran.
struct ScriptRun {
    int calls = 0;
    QXObjectBase* self = nullptr;
    int32_t eventObject = -1;
};
ScriptRun g_Run;

RValue* RecordRun(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**)
{
    ++g_Run.calls;
    g_Run.self = self;
    g_Run.eventObject = event_object;
    return result;
}

bool RecordInterpreted(QXObjectBase* self, QXObjectBase* other, CCode*, RValue* result, int32_t)
{
    RecordRun(self, other, result, 0, nullptr);
    return true;
}

class CameraTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        static const bool registered = [] {
            Camera_RegisterFunctions();
            return true;
        }();
        (void)registered;
        g_CameraManager.Clear();
        g_CameraManager.SetSearchStartToLookupCache();
        g_DefaultCameraId = -1;
        g_RenderStateManager = RenderStateManager{};
        g_GraphicsLayer = GraphicsLayer{};
        g_Transform = TransformState{};
        m_previousBackend = GR_SetBackend(&fake);
        m_room = g_RunRoom;
        m_hooksSaved = g_EngineHooks;
        m_settings = g_DataFileSettings;
        m_interpreter = g_CodeInterpreter;
        m_objectCount = Object_GetCount();
        g_RunRoom = nullptr;
        g_Run = ScriptRun{};
        g_CodeInterpreter = RecordInterpreted;
    }

    void TearDown() override
    {
        g_CameraManager.Clear();
        for (CInstance* instance : m_instances) {
            if (instance->id >= 100000) Instance_GetIdMap().Remove(instance->id);
            delete instance;
        }
        Object_SetDef(kObject, nullptr);
        Object_SetCount(m_objectCount);
        g_RunRoom = m_room;
        g_EngineHooks = m_hooksSaved;
        g_DataFileSettings = m_settings;
        g_CodeInterpreter = m_interpreter;
        GR_SetBackend(m_previousBackend);
        ValueTest::TearDown();
    }

    // A running room of that size (CRoom is its own settings record).
    CRoom* UseRoom(int32_t width, int32_t height)
    {
        m_ownedRoom = std::make_unique<CRoom>();
        m_ownedRoom->width = width;
        m_ownedRoom->height = height;
        g_RunRoom = m_ownedRoom.get();
        g_EngineHooks.kernel.runningRoomSettings = []() -> RoomSettings* { return g_RunRoom; };
        return m_ownedRoom.get();
    }

    // An instance listed under kObject (recursive list, in arrival order);
    // with id >= 100000 it is also in the id map.
    CInstance* AddInstance(float x, float y, int32_t id = 0, uint32_t flags = 0)
    {
        auto* instance = new CInstance(x, y, id, -1, false);
        instance->instanceFlags |= flags;
        m_instances.push_back(instance);
        if (id >= 100000) Instance_GetIdMap().Insert(id, instance);
        m_object.recursiveInstances.push_back(instance);
        Object_SetDef(kObject, &m_object);
        return instance;
    }

    // A new camera over the rectangle, moving at any speed.
    CCamera* ViewCamera(float x, float y, float w, float h)
    {
        CCamera* camera = g_CameraManager.CreateCamera();
        camera->SetSpeed(-1, -1);
        camera->SetX(x);
        camera->SetY(y);
        camera->SetWidth(w);
        camera->SetHeight(h);
        camera->Rebuild();
        return camera;
    }

    FakeGraphicsBackend fake;
    std::vector<CInstance*> m_instances;
    CObjectDef m_object;

private:
    GraphicsBackend* m_previousBackend = nullptr;
    std::unique_ptr<CRoom> m_ownedRoom;
    CRoom* m_room = nullptr;
    EngineHooks m_hooksSaved;
    DataFileSettings m_settings;
    CodeInterpreter m_interpreter = nullptr;
    int32_t m_objectCount = 0;
};

using builtin_call::Call;
using builtin_call::Raised;

double Number(const RValue& v)
{
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    return v.val;
}

std::vector<double> Elements(const RValue& v)
{
    std::vector<double> out;
    if (v.Kind() != VALUE_ARRAY || !v.pArray) return out;
    for (int32_t i = 0; i < v.pArray->length; ++i) out.push_back(v.pArray->items[i].val);
    return out;
}

RValue MatrixArray(const Matrix& m)
{
    RValue v = ArrayOf({});
    Array_Grow(v.pArray, 16);
    for (int i = 0; i < 16; ++i) v.pArray->items[i].val = m.m[i];
    return v;
}

// An unbound method value that runs RecordRun.
RValue MethodValue()
{
    RValue method;
    Method_Create(&method, RecordRun, nullptr);
    return method;
}

// ---- Matrices --------------------------------------------------------------------

TEST_F(CameraTest, FlatViewMatricesAndWhatApplyHandsOn)
{
    CCamera* camera = ViewCamera(100, 50, 480, 270);
    ExpectMatrixNear(camera->GetViewMat(), MatrixFrom({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -340, -185, 16000, 1}), 0);
    ExpectMatrixNear(camera->GetProjMat(),
                     MatrixFrom({2.0f / 480, 0, 0, 0, 0, 2.0f / 270, 0, 0, 0, 0, 1.0f / 32000, 0, 0, 0, 0, 1}), 0);
    EXPECT_TRUE(camera->Is2D());
    EXPECT_FALSE(camera->IsDirty());
    // The inverse view is the eye: the rectangle's centre at z -16000.
    EXPECT_EQ(camera->GetInvViewMat().m[12], 340.0f);
    EXPECT_EQ(camera->GetInvViewMat().m[14], -16000.0f);

    camera->Apply();
    ExpectMatrixNear(g_Transform.slots[MATRIX_VIEW], camera->GetViewMat(), 0);
    EXPECT_EQ(g_Transform.slots[MATRIX_PROJECTION].m[5], -2.0f / 270);
    // Room corners land on the port's top-left and bottom-right; room depths
    // -16000..16000 on device depths 0..1.
    const Matrix& wvp = g_Transform.slots[MATRIX_WORLD_VIEW_PROJECTION];
    const Vec4 topLeft = TransformPoint(wvp, 100, 50, -16000);
    const Vec4 bottomRight = TransformPoint(wvp, 580, 320, 16000);
    EXPECT_NEAR(topLeft.x, -1, 1e-6);
    EXPECT_NEAR(topLeft.y, 1, 1e-6);
    EXPECT_NEAR(topLeft.z, 0, 1e-6);
    EXPECT_NEAR(bottomRight.x, 1, 1e-6);
    EXPECT_NEAR(bottomRight.y, -1, 1e-6);
    EXPECT_NEAR(bottomRight.z, 1, 1e-6);

    const float expectedArea[5] = {100, 50, 480, 270, 0};
    const float expectedBounds[4] = {99.001f, 49.001f, 580.999f, 320.999f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(g_GraphicsLayer.viewArea[i], expectedArea[i], 1e-3) << i;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(g_GraphicsLayer.viewBounds[i], expectedBounds[i], 1e-3) << i;
    EXPECT_TRUE(g_GraphicsLayer.cullRectStale);
}

TEST_F(CameraTest, QuarterTurnTurnsTheRoomCounterClockwise)
{
    CCamera* camera = ViewCamera(100, 50, 480, 270);
    camera->SetAngle(90);
    camera->Rebuild();
    ExpectMatrixNear(camera->GetViewMat(), MatrixFrom({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -185, 340, 16000, 1}),
                     1e-4f);
    EXPECT_TRUE(camera->Is2D());

    camera->Apply();
    const Matrix& wvp = g_Transform.slots[MATRIX_WORLD_VIEW_PROJECTION];
    // Right of the centre in the room is up on the screen; below it is right.
    const Vec4 right = TransformPoint(wvp, 440, 185, 0);
    const Vec4 below = TransformPoint(wvp, 340, 285, 0);
    EXPECT_NEAR(right.x, 0, 1e-5);
    EXPECT_NEAR(right.y, 200.0 / 270, 1e-5);
    EXPECT_NEAR(below.x, 200.0 / 480, 1e-5);
    EXPECT_NEAR(below.y, 0, 1e-5);
    // The bounds hold the turned rectangle: 270 wide and 480 high about the centre.
    const float expectedBounds[4] = {205, -55, 475, 425};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(g_GraphicsLayer.viewBounds[i], expectedBounds[i], 1e-3) << i;
    EXPECT_NEAR(g_GraphicsLayer.viewArea[2], 480, 1e-3);
    EXPECT_NEAR(g_GraphicsLayer.viewArea[3], 270, 1e-3);
}

TEST_F(CameraTest, PerspectiveCameraRebuildsIn3DAndCoversTheRoom)
{
    UseRoom(800, 600);
    CCamera* camera = ViewCamera(0, 0, 480, 270);
    Matrix perspective;
    Matrix_BuildPerspective(perspective, 1, 1, 1, 32000);
    camera->SetProjMat(perspective);
    EXPECT_FALSE(camera->Is2D());
    camera->MarkDirty();

    camera->Apply();
    EXPECT_FALSE(camera->IsDirty());
    EXPECT_EQ(camera->GetInvViewMat().m[14], -480.0f); // the eye at distance width
    // After the y flip the y scale is 2 x width / height.
    EXPECT_NEAR(g_Transform.slots[MATRIX_PROJECTION].m[5], 2.0 * 480 / 270, 1e-5);
    const float expectedArea[5] = {0, 0, 800, 600, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_GraphicsLayer.viewArea[i], expectedArea[i]) << i;
}

TEST_F(CameraTest, SingularMatrixKeepsItselfAsItsInverse)
{
    CCamera camera;
    EXPECT_EQ(camera.GetID(), -1);
    EXPECT_EQ(camera.GetTarget(), -1);
    EXPECT_EQ(camera.GetViewProjMat().m[0], 0.0f);
    const Matrix singular = MatrixFrom({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});
    camera.SetViewMat(singular);
    ExpectMatrixNear(camera.GetInvViewMat(), singular, 0);
}

// ---- Following -------------------------------------------------------------------

TEST_F(CameraTest, FollowingKeepsTheTargetInsideBordersRoomAndSpeed)
{
    struct Case {
        const char* name;
        float viewX;
        float border;
        float speed;
        int32_t roomWidth; // 0: no room
        float targetX;
        float expected;
    };
    const Case cases[] = {
        {"inside the borders stays", 0, 100, -1, 1000, 250, 0},
        {"past the right border", 0, 100, -1, 1000, 400, 20},
        {"past the left border", 200, 100, -1, 1000, 250, 150},
        {"past the left border, clamped to the room", 0, 100, -1, 1000, 50, 0},
        {"two borders as wide as the view centre the floored target", 0, 240, -1, 1000, 300.7f, 60},
        {"speed limits a 30 pixel move", 0, 100, 4, 1000, 410, 4},
        {"a move of exactly the speed", 0, 100, 4, 1000, 384, 4},
        {"speed limits a move left", 100, 100, 4, 1000, 150, 96},
        {"speed -1 moves at once", 0, 100, -1, 1000, 410, 30},
        {"clamped to the room's right edge", 0, 100, -1, 600, 1000, 120},
        {"a view wider than the room", 0, 100, -1, 400, 250, -80},
        {"without a room only the left edge clamps", 0, 100, -1, 0, 1000, 620},
    };
    CInstance* target = AddInstance(0, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RunRoom = nullptr;
        if (c.roomWidth > 0) UseRoom(c.roomWidth, 1000);
        CCamera* camera = ViewCamera(c.viewX, 0, 480, 270);
        camera->SetBorder(c.border, 0);
        camera->SetSpeed(c.speed, -1);
        camera->SetTarget(kObject);
        target->x = c.targetX;
        Camera_Update(camera);
        EXPECT_EQ(camera->GetX(), c.expected);
        EXPECT_EQ(camera->GetY(), 0.0f);
        // Rebuilt around the new rectangle.
        EXPECT_EQ(camera->GetInvViewMat().m[12], c.expected + 240);
        g_CameraManager.DestroyCamera(camera->GetID());
    }
}

TEST_F(CameraTest, TargetIsAnInstanceIdOrTheOldestUsableInstanceOfAnObject)
{
    AddInstance(900, 0, 0, INSTFLAG_DESTROYED);
    AddInstance(800, 0, 0, INSTFLAG_DEACTIVATED);
    AddInstance(400, 0);
    CInstance* byId = AddInstance(700, 0, 100007, INSTFLAG_DEACTIVATED);
    CCamera* camera = ViewCamera(0, 0, 480, 270);
    camera->SetBorder(100, 0);

    camera->SetTarget(kObject);
    Camera_Update(camera);
    EXPECT_EQ(camera->GetX(), 20.0f);

    camera->SetX(0);
    camera->SetTarget(100007);
    Camera_Update(camera);
    EXPECT_EQ(camera->GetX(), 0.0f) << "a deactivated instance is not followed";
    byId->instanceFlags &= ~INSTFLAG_DEACTIVATED;
    byId->instanceFlags |= INSTFLAG_BBOX_DIRTY;
    Camera_Update(camera);
    EXPECT_EQ(camera->GetX(), 320.0f);
    EXPECT_FALSE(byId->instanceFlags & INSTFLAG_BBOX_DIRTY) << "a stale box is recomputed first";

    // No target: only a pending rebuild happens.
    camera->SetTarget(-1);
    camera->SetX(10);
    camera->MarkDirty();
    Camera_Update(camera);
    EXPECT_EQ(camera->GetX(), 10.0f);
    EXPECT_FALSE(camera->IsDirty());
    EXPECT_EQ(camera->GetInvViewMat().m[12], 250.0f);
}

// ---- Scripts -----------------------------------------------------------------------

TEST_F(CameraTest, UpdateScriptReplacesFollowingAndRunsWithTheCameraAsEventObject)
{
    ScriptImage image({"dkl_Script_follow"});
    ASSERT_TRUE(image.Load());
    ASSERT_TRUE(Script_Prepare(ScriptPrepareContext()));
    UseRoom(2000, 2000);
    Camera_RoomStart(g_RunRoom);
    QXObjectBase* scriptInstance = g_CameraManager.GetScriptInstance();
    ASSERT_NE(scriptInstance, nullptr);
    AddInstance(1000, 0);
    CCamera* camera = ViewCamera(0, 0, 480, 270);
    camera->SetTarget(kObject);
    event_object = 77;

    struct Case {
        const char* name;
        RValue script;
        int calls;
        float x; // after the update
    };
    const Case cases[] = {
        {"script index", Real(0), 1, 0},
        {"method value", MethodValue(), 1, 0},
        {"-1 leaves following on", Real(-1), 0, 520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Run = ScriptRun{};
        camera->SetX(0);
        camera->SetUpdateScript(c.script);
        Camera_Update(camera);
        EXPECT_EQ(g_Run.calls, c.calls);
        EXPECT_EQ(camera->GetX(), c.x);
        EXPECT_EQ(event_object, 77);
        if (c.calls) {
            EXPECT_EQ(g_Run.self, scriptInstance);
            EXPECT_EQ(g_Run.eventObject, camera->GetID());
        }
    }
    EXPECT_FALSE(camera->RunBeginScript()) << "no begin script";
}

TEST_F(CameraTest, ScriptSettersTakeNumbersAndMethodsOnly)
{
    CCamera* camera = ViewCamera(0, 0, 10, 10);
    for (const RValue& ok : {Real(3), Int32(4), Int64(5), Bool(1)}) {
        camera->SetEndScript(ok);
        EXPECT_EQ(camera->GetEndScript().Kind(), ok.Kind());
    }
    EXPECT_EQ(RaisedBy([&] { camera->SetEndScript(Str("scr")); }), "camera_set_end_script :: invalid script reference");
    EXPECT_EQ(RaisedBy([&] { camera->SetBeginScript(Object(NewStruct())); }),
              "camera_set_begin_script :: invalid script reference");
    EXPECT_EQ(RaisedBy([&] { camera->SetUpdateScript(RValue()); }),
              "camera_set_update_script :: invalid script reference");
    EXPECT_EQ(camera->GetBeginScript().val, -1.0);
    EXPECT_TRUE(CheckScriptReference(MethodValue(), "layer_script_begin"));
}

TEST_F(CameraTest, MethodScriptGetsAProxyThatTheCameraReleases)
{
    CCamera* camera = ViewCamera(0, 0, 10, 10);
    camera->SetBeginScript(MethodValue());
    Camera_GCProxy* proxy = nullptr;
    const ObjectTable* table = GC_GetObjectTable();
    for (int32_t i = 0; i < table->capacity; ++i) {
        auto* p = dynamic_cast<Camera_GCProxy*>(table->entries[i]);
        if (p && p->camera == camera) proxy = p;
    }
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->camera, camera);
    EXPECT_EQ(proxy->kind, OBJECT_KIND_CONTAINER);
    g_CameraManager.DestroyCamera(camera->GetID());
    EXPECT_EQ(proxy->camera, nullptr);
}

// ---- Manager -------------------------------------------------------------------

TEST_F(CameraTest, IdsAreEntriesSearchedFromTheSearchStart)
{
    CCameraManager m;
    EXPECT_EQ(m.GetCapacity(), 1);
    for (int32_t id = 0; id < 5; ++id) EXPECT_EQ(m.CreateCamera()->GetID(), id);
    EXPECT_EQ(m.GetCapacity(), 8);
    m.DestroyCamera(3);
    EXPECT_EQ(m.GetCamera(3), nullptr);
    EXPECT_EQ(m.CreateCamera()->GetID(), 3);

    // The last camera made while the rooms loaded starts later searches.
    m.CreateCamera(); // 5
    m.SetSearchStartToLookupCache();
    EXPECT_EQ(m.GetSearchStart(), 5);
    m.DestroyCamera(1);
    EXPECT_EQ(m.CreateCamera()->GetID(), 6);
    EXPECT_EQ(m.FindIndex(-1), -1);
    EXPECT_EQ(m.FindIndex(6), 6);
    m.Clear();
    EXPECT_EQ(m.GetCamera(0), nullptr);
    EXPECT_EQ(m.GetCapacity(), 8);
    EXPECT_EQ(m.GetSearchStart(), 5);
}

TEST_F(CameraTest, AddCameraAtGrowsOrReplaces)
{
    struct Case {
        const char* name;
        int32_t index;
        int32_t id;
        int32_t capacity;
    };
    const Case cases[] = {
        {"-1 takes the first free entry", -1, 1, 2},
        {"just past the end doubles", 2, 2, 4},
        {"far past the end grows to index + 16", 20, 20, 36},
        {"an occupied entry is replaced", 2, 2, 36},
    };
    CCameraManager m;
    m.CreateCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCamera* camera = m.AddCameraAt(new CCamera, c.index);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetID(), c.id);
        EXPECT_EQ(m.GetCamera(c.id), camera);
        EXPECT_EQ(m.GetCapacity(), c.capacity);
    }
    EXPECT_EQ(m.AddCameraAt(new CCamera, -5), nullptr);
}

TEST_F(CameraTest, DestroyedCameraLeavesActiveAndViewSlots)
{
    CRoom* room = UseRoom(640, 480);
    const int32_t fallback = Camera_CreateDefault();
    CCamera* camera = g_CameraManager.CreateCamera();
    room->views[2].camera = camera->GetID();
    Camera_RoomStart(room);
    EXPECT_EQ(g_CameraManager.GetViewSlot(0), g_CameraManager.GetCamera(fallback));
    EXPECT_EQ(g_CameraManager.GetViewSlot(3), camera);
    EXPECT_EQ(g_CameraManager.SetActiveCamera(camera->GetID()), camera);

    g_CameraManager.DestroyCamera(camera->GetID());
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), nullptr);
    EXPECT_EQ(g_CameraManager.GetViewSlot(3), nullptr);
    EXPECT_EQ(g_CameraManager.SetActiveCamera(-1), nullptr);
}

TEST_F(CameraTest, RoomViewCameraCloneAndRoomEnd)
{
    RoomView view;
    view.xview = 10;
    view.yview = 20;
    view.wview = 320;
    view.hview = 240;
    view.hborder = 32;
    view.vborder = 16;
    view.hspeed = 4;
    view.vspeed = -1;
    view.object = 7;
    const int32_t templateId = Camera_CreateForRoomView(&view);
    g_CameraManager.SetSearchStartToLookupCache();
    CCamera* source = g_CameraManager.GetCamera(templateId);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetSpeedX(), 4.0f);
    EXPECT_EQ(source->GetSpeedY(), -1.0f);
    EXPECT_EQ(source->GetBorderX(), 32.0f);
    EXPECT_EQ(source->GetBorderY(), 16.0f);
    EXPECT_EQ(source->GetTarget(), 7);
    EXPECT_EQ(source->GetInvViewMat().m[12], 170.0f);
    EXPECT_EQ(source->GetInvViewMat().m[13], 140.0f);

    source->SetUpdateScript(Real(12));
    Matrix projection = source->GetProjMat();
    projection.m[14] = 0.25f;
    source->SetProjMat(projection);
    source->MarkDirty();
    const int32_t cloneId = Camera_CloneForRoom(templateId);
    CCamera* clone = g_CameraManager.GetCamera(cloneId);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(cloneId, templateId);
    EXPECT_TRUE(clone->IsRoomCopy());
    EXPECT_FALSE(clone->IsDirty());
    EXPECT_EQ(clone->GetX(), 10.0f);
    EXPECT_EQ(clone->GetHeight(), 240.0f);
    EXPECT_EQ(clone->GetSpeedX(), 4.0f);
    EXPECT_EQ(clone->GetTarget(), 7);
    EXPECT_EQ(clone->GetUpdateScript().val, 12.0);
    ExpectMatrixNear(clone->GetProjMat(), projection, 0);
    ExpectMatrixNear(clone->GetViewMat(), source->GetViewMat(), 0);
    EXPECT_EQ(Camera_CloneForRoom(999), -1);

    // Room end destroys the copies of a room that is not kept.
    const int32_t keptId = Camera_CloneForRoom(templateId);
    Camera_SetKeep(keptId, true);
    const int32_t scriptCamera = g_CameraManager.CreateCamera()->GetID();
    Camera_RoomEnd();
    EXPECT_EQ(g_CameraManager.GetCamera(cloneId), nullptr);
    EXPECT_NE(g_CameraManager.GetCamera(keptId), nullptr);
    EXPECT_NE(g_CameraManager.GetCamera(scriptCamera), nullptr);
    EXPECT_NE(g_CameraManager.GetCamera(templateId), nullptr);
    EXPECT_EQ(g_CameraManager.GetScriptInstance(), nullptr);
}

TEST_F(CameraTest, SavedCamerasComeBackWithScriptsAsNumbers)
{
    CCameraManager saved;
    CCamera* first = saved.CreateCamera();
    saved.CreateCamera();
    CCamera* third = saved.CreateCamera();
    saved.DestroyCamera(1);
    first->SetX(11);
    first->SetWidth(300);
    first->SetHeight(200);
    first->SetAngle(30);
    first->SetSpeed(2, 3);
    first->SetBorder(4, 5);
    first->SetTarget(100003);
    first->Rebuild();
    first->MarkDirty();
    first->SetUpdateScript(Real(12));
    first->SetBeginScript(MethodValue());
    third->SetY(-7);

    RecordingBuffer buffer;
    saved.Serialize(&buffer);
    // Capacity, then per camera a flag, the id, 105 floats and 7 integers.
    ASSERT_EQ(buffer.items.size(), size_t(1 + 4 + 2 * (1 + 105 + 6)));
    EXPECT_EQ(buffer.items[0].second, 4.0);

    CCamera* stale = g_CameraManager.CreateCamera();
    stale->SetX(99);
    g_CameraManager.Deserialize(&buffer);
    EXPECT_EQ(buffer.next, buffer.items.size());
    EXPECT_EQ(g_CameraManager.GetCamera(1), nullptr);
    CCamera* back = g_CameraManager.GetCamera(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetX(), 11.0f);
    EXPECT_EQ(back->GetAngle(), 30.0f);
    EXPECT_EQ(back->GetSpeedY(), 3.0f);
    EXPECT_EQ(back->GetBorderX(), 4.0f);
    EXPECT_EQ(back->GetTarget(), 100003);
    EXPECT_TRUE(back->IsDirty());
    EXPECT_TRUE(back->Is2D());
    ExpectMatrixNear(back->GetViewMat(), first->GetViewMat(), 0);
    ExpectMatrixNear(back->GetInvViewProjMat(), first->GetInvViewProjMat(), 0);
    EXPECT_EQ(back->GetUpdateScript().Kind(), VALUE_REAL);
    EXPECT_EQ(back->GetUpdateScript().val, 12.0);
    EXPECT_EQ(back->GetBeginScript().val, -1.0) << "a saved method comes back as none";
    ASSERT_NE(g_CameraManager.GetCamera(2), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(2)->GetY(), -7.0f);

    // A record whose id lies outside the saved list ends the read.
    RecordingBuffer corrupt;
    corrupt.items = {{eBuffer_S32, 2}, {eBuffer_S32, 1}, {eBuffer_S32, 5}};
    for (int i = 0; i < 105; ++i) corrupt.items.push_back({eBuffer_F32, 0});
    for (int i = 0; i < 6; ++i) corrupt.items.push_back({eBuffer_S32, 0});
    g_CameraManager.Deserialize(&corrupt);
    EXPECT_EQ(g_CameraManager.GetCamera(0), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(5), nullptr);
}

// ---- Built-ins ---------------------------------------------------------------------

TEST_F(CameraTest, CreateViewDefaultsAndGetters)
{
    const int32_t id = int32_t(Number(Call("camera_create_view", {Real(0), Real(0), Real(480), Real(270)})));
    const RValue idValue = Real(id);
    struct Case {
        const char* getter;
        double expected;
    };
    const Case defaults[] = {
        {"camera_get_view_x", 0},         {"camera_get_view_width", 480},  {"camera_get_view_height", 270},
        {"camera_get_view_speed_x", -1},  {"camera_get_view_speed_y", -1}, {"camera_get_view_border_x", 0},
        {"camera_get_view_border_y", 0},  {"camera_get_view_angle", 0},    {"camera_get_view_target", -1},
        {"camera_get_update_script", -1},
    };
    for (const Case& c : defaults) EXPECT_EQ(Number(Call(c.getter, {idValue})), c.expected) << c.getter;

    const int32_t full = int32_t(Number(Call(
        "camera_create_view", {Real(1), Real(2), Real(3), Real(4), Real(5), Real(6), Real(7), Real(8), Real(9), Real(10)})));
    const Case set[] = {
        {"camera_get_view_x", 1},        {"camera_get_view_y", 2},        {"camera_get_view_width", 3},
        {"camera_get_view_height", 4},   {"camera_get_view_angle", 5},    {"camera_get_view_target", 6},
        {"camera_get_view_speed_x", 7},  {"camera_get_view_speed_y", 8},  {"camera_get_view_border_x", 9},
        {"camera_get_view_border_y", 10},
    };
    for (const Case& c : set) EXPECT_EQ(Number(Call(c.getter, {Real(full)})), c.expected) << c.getter;

    // Setters, then the matrices rebuilt on read in the same step.
    Call("camera_set_view_pos", {idValue, Real(100), Real(50)});
    Call("camera_set_view_speed", {idValue, Real(2), Real(3)});
    Call("camera_set_view_border", {idValue, Real(4), Real(5)});
    Call("camera_set_view_target", {idValue, Real(100001)});
    EXPECT_TRUE(g_CameraManager.GetCamera(id)->IsDirty());
    const std::vector<double> view = Elements(Call("camera_get_view_mat", {idValue}));
    ASSERT_EQ(view.size(), 16u);
    EXPECT_EQ(view[12], -340.0);
    EXPECT_EQ(view[13], -185.0);
    EXPECT_EQ(Number(Call("camera_get_view_speed_y", {idValue})), 3);
    EXPECT_EQ(Number(Call("camera_get_view_border_x", {idValue})), 4);
    EXPECT_EQ(Number(Call("camera_get_view_target", {idValue})), 100001);

    const std::vector<double> projection = Elements(Call("camera_get_proj_mat", {idValue}));
    ASSERT_EQ(projection.size(), 16u);
    EXPECT_EQ(projection[5], -double(2.0f / 270));

    Call("camera_apply", {idValue});
    EXPECT_NEAR(g_GraphicsLayer.viewArea[0], 100.0f, 1e-3);
    EXPECT_EQ(Number(Call("camera_get_active")), -1);
    g_CameraManager.SetActiveCamera(id);
    EXPECT_EQ(Number(Call("camera_get_active")), id);
    Call("camera_destroy", {idValue});
    EXPECT_EQ(Number(Call("camera_get_active")), -1);
    EXPECT_EQ(Number(Call("camera_get_view_x", {idValue})), -1);
}

TEST_F(CameraTest, ProjectionReadBackHasTheSecondColumnNegated)
{
    const RValue id = Call("camera_create");
    Matrix p;
    for (int i = 0; i < 16; ++i) p.m[i] = float(i + 1);
    Call("camera_set_proj_mat", {id, MatrixArray(p)});
    const std::vector<double> back = Elements(Call("camera_get_proj_mat", {id}));
    ASSERT_EQ(back.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[size_t(i)], (i % 4 == 1 ? -1 : 1) * (i + 1)) << i;

    Call("camera_set_view_mat", {id, MatrixArray(p)});
    const std::vector<double> view = Elements(Call("camera_get_view_mat", {id}));
    ASSERT_EQ(view.size(), 16u);
    EXPECT_EQ(view[7], 8.0);
}

TEST_F(CameraTest, BadIdsGiveMinusOneAndBadArgumentsRaise)
{
    const std::vector<RValue> none = {Real(42)};
    for (const char* getter : {"camera_get_view_x", "camera_get_view_y", "camera_get_view_width",
                               "camera_get_view_height", "camera_get_view_speed_x", "camera_get_view_border_y",
                               "camera_get_view_angle", "camera_get_view_target", "camera_get_view_mat",
                               "camera_get_proj_mat", "camera_get_begin_script", "camera_apply", "camera_destroy"}) {
        EXPECT_EQ(Raised(getter, none), "<nothing raised>") << getter;
        EXPECT_EQ(Number(Call(getter, none)), -1) << getter;
    }
    for (const char* setter : {"camera_set_view_pos", "camera_set_view_size", "camera_set_view_speed"})
        EXPECT_EQ(Number(Call(setter, {Real(42), Real(1), Real(2)})), -1) << setter;
    EXPECT_EQ(Number(Call("camera_set_view_mat", {Real(42), Real(0)})), -1) << "no camera: the array is not looked at";

    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    const RValue id = Call("camera_create");
    const Case cases[] = {
        {"camera_get_view_x", {}, "camera_get_view_x() - wrong number of arguments"},
        {"camera_set_view_pos", {id, Real(1)}, "camera_set_view_pos() - wrong number of arguments"},
        {"camera_get_active", {id}, "camera_get_active() - wrong number of arguments"},
        {"view_get_camera", {}, "view_get_camera() - wrong number of arguments"},
        {"camera_create", {Real(1)}, "camera_create() - doesn't take any arguments"},
        {"camera_create_view", {Real(0), Real(0), Real(1)}, "camera_create_view() - must have at least 4 arguments"},
        {"camera_set_view_mat", {id, Real(3)}, "camera_set_view_mat() - array invalid (has it been created properly?)"},
        {"camera_set_proj_mat", {id, ArrayOf({Real(1), Real(2)})}, "camera_set_proj_mat() - must be 16 entries in array"},
        {"camera_set_begin_script", {id, Str("x")}, "camera_set_begin_script :: invalid script reference"},
    };
    for (const Case& c : cases) EXPECT_EQ(Raised(c.name, c.args), c.message) << c.name;

    // While errors are silenced the call still leaves -1.
    g_ErrorState.silenced = true;
    EXPECT_EQ(Number(Call("camera_get_view_x", {})), -1);
}

TEST_F(CameraTest, DefaultCameraAndScriptValues)
{
    EXPECT_EQ(Number(Call("camera_get_default")), -1);
    const int32_t id = Camera_CreateDefault();
    EXPECT_EQ(Number(Call("camera_get_default")), id);
    const RValue other = Call("camera_create");
    // An id naming no camera keeps the default and leaves the result alone.
    const RValue kept = Call("camera_set_default", {Real(77)}, Str("untouched"));
    EXPECT_EQ(kept.Kind(), VALUE_STRING);
    EXPECT_EQ(Number(Call("camera_get_default")), id);
    Call("camera_set_default", {other});
    EXPECT_EQ(Number(Call("camera_get_default")), other.val);

    const RValue method = MethodValue();
    Call("camera_set_end_script", {other, method});
    Call("camera_set_begin_script", {other, Real(8)});
    const RValue end = Call("camera_get_end_script", {other});
    EXPECT_EQ(end.Kind(), VALUE_OBJECT);
    EXPECT_EQ(end.pObj, method.pObj);
    EXPECT_EQ(Number(Call("camera_get_begin_script", {other})), 8);
}

TEST_F(CameraTest, ViewBuiltinsReadAndWriteTheRoomsViews)
{
    for (const char* getter : {"view_get_camera", "view_get_visible", "view_get_xport", "view_get_surface_id"})
        EXPECT_EQ(Number(Call(getter, {Real(0)})), -1) << getter << " without a room";
    g_GraphicsLayer.cullRectStale = false;
    Call("view_set_xport", {Real(0), Real(5)});
    EXPECT_TRUE(g_GraphicsLayer.cullRectStale) << "port setters mark the culling rectangle stale even without a room";

    CRoom* room = UseRoom(640, 480);
    room->views[0].camera = 3;
    room->views[5].surfaceId = 12;
    EXPECT_EQ(Number(Call("view_get_camera", {Real(9)})), 3) << "index 9 means view 0";
    EXPECT_EQ(Number(Call("view_get_camera", {Real(-1)})), 3);
    EXPECT_EQ(Number(Call("view_get_surface_id", {Real(5)})), 12);

    struct Case {
        const char* setter;
        const char* getter;
        double value;
        double expected;
    };
    const Case cases[] = {
        {"view_set_xport", "view_get_xport", 10.5, 10},
        {"view_set_yport", "view_get_yport", 11.5, 12},
        {"view_set_wport", "view_get_wport", 320.4, 320},
        {"view_set_hport", "view_get_hport", -2.5, -2},
        {"view_set_camera", "view_get_camera", 6.6, 7},
        {"view_set_surface_id", "view_get_surface_id", -1, -1},
        {"view_set_visible", "view_get_visible", 0.5, 0},
        {"view_set_visible", "view_get_visible", 1.4, 1},
        {"view_set_visible", "view_get_visible", 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setter) + " " + std::to_string(c.value));
        const RValue result = Call(c.setter, {Real(4), Real(c.value)}, Str("untouched"));
        EXPECT_EQ(result.Kind(), VALUE_STRING) << "setters leave the result";
        EXPECT_EQ(Number(Call(c.getter, {Real(4)})), c.expected);
    }
    EXPECT_EQ(room->views[4].xport, 10);
    EXPECT_EQ(room->views[0].xport, 0);
}

} // namespace
