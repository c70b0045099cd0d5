#include "engine/core/builtin_variables.h"

#include <array>
#include <utility>

#include "platform/system/assert.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/core/not_built.h"
#include "engine/core/rvalue.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "engine/object/object_base.h"
#include "platform/system/message_box.h"

BuiltinVariableTable g_BuiltinVariables = {};

namespace {

constexpr int32_t kNameMapCapacity = 128;
constexpr const char* kUnknownBuiltIn = "<unknown built-in variable>";
constexpr const char* kTooManyVariables = "INTERNAL ERROR: Adding too many variables";

// The modules that attach accessors, as the unattached report names them.
constexpr const char* kInstance = "the instance variables (engine/world)";
constexpr const char* kPhysics = "the physics variables (engine/world)";
constexpr const char* kWorld = "the room and event variables (engine/world)";
constexpr const char* kRuntime = "the step and room changes (engine/runtime)";
constexpr const char* kRun = "the frame loop and the save area (engine/run)";
constexpr const char* kGraphics = "the renderer variables (engine/graphics)";
constexpr const char* kScene = "the draw pipeline (engine/scene)";
constexpr const char* kInput = "the input variables (engine/input)";
constexpr const char* kHeader = "the data-file header (engine/data)";
constexpr const char* kKernel = "the engine variables (engine/core)";

struct NamedSlot {
    const char* name;
    const char* owner;
};

// Slot order: compiled code names these variables by position, so an entry
// never moves. The phy_ variables follow iap_data.
constexpr NamedSlot kInstanceSlots[] = {
    {"x", kInstance}, {"y", kInstance}, {"xprevious", kInstance}, {"yprevious", kInstance}, {"xstart", kInstance},
    {"ystart", kInstance}, {"hspeed", kInstance}, {"vspeed", kInstance}, {"direction", kInstance},
    {"speed", kInstance}, {"friction", kInstance}, {"gravity", kInstance}, {"gravity_direction", kInstance},
    {"in_collision_tree", kInstance}, {"object_index", kInstance}, {"id", kInstance}, {"alarm", kInstance},
    {"solid", kInstance}, {"visible", kInstance}, {"persistent", kInstance}, {"depth", kInstance},
    {"bbox_left", kInstance}, {"bbox_right", kInstance}, {"bbox_top", kInstance}, {"bbox_bottom", kInstance},
    {"sprite_index", kInstance}, {"image_index", kInstance}, {"image_single", kInstance},
    {"image_number", kInstance}, {"sprite_width", kInstance}, {"sprite_height", kInstance},
    {"sprite_xoffset", kInstance}, {"sprite_yoffset", kInstance}, {"image_xscale", kInstance},
    {"image_yscale", kInstance}, {"image_angle", kInstance}, {"image_alpha", kInstance},
    {"image_blend", kInstance}, {"image_speed", kInstance}, {"mask_index", kInstance}, {"path_index", kInstance},
    {"path_position", kInstance}, {"path_positionprevious", kInstance}, {"path_speed", kInstance},
    {"path_scale", kInstance}, {"path_orientation", kInstance}, {"path_endaction", kInstance},
    {"timeline_index", kInstance}, {"timeline_position", kInstance}, {"timeline_speed", kInstance},
    {"timeline_running", kInstance}, {"timeline_loop", kInstance}, {"async_load", kRuntime},
    {"event_data", kInstance}, {"iap_data", kInstance}, {"phy_rotation", kPhysics}, {"phy_position_x", kPhysics},
    {"phy_position_y", kPhysics}, {"phy_angular_velocity", kPhysics}, {"phy_linear_velocity_x", kPhysics},
    {"phy_linear_velocity_y", kPhysics}, {"phy_speed_x", kPhysics}, {"phy_speed_y", kPhysics},
    {"phy_angular_damping", kPhysics}, {"phy_linear_damping", kPhysics}, {"phy_bullet", kPhysics},
    {"phy_fixed_rotation", kPhysics}, {"phy_active", kPhysics}, {"phy_mass", kPhysics}, {"phy_inertia", kPhysics},
    {"phy_com_x", kPhysics}, {"phy_com_y", kPhysics}, {"phy_speed", kPhysics}, {"phy_dynamic", kPhysics},
    {"phy_kinematic", kPhysics}, {"phy_sleeping", kPhysics}, {"phy_position_xprevious", kPhysics},
    {"phy_position_yprevious", kPhysics}, {"phy_collision_points", kPhysics}, {"phy_collision_x", kPhysics},
    {"phy_collision_y", kPhysics}, {"phy_col_normal_x", kPhysics}, {"phy_col_normal_y", kPhysics},
    {"display_aa", kGraphics}, {"delta_time", kRuntime}, {"webgl_enabled", kInstance}, {"layer", kInstance},
    {"in_sequence", kInstance}, {"sequence_instance", kInstance},
};
static_assert(std::size(kInstanceSlots) == INSTANCE_VARIABLE_COUNT);

// The engine-wide group, from the instance mark on.
constexpr NamedSlot kEngineSlots[] = {
    {"argument_relative", kWorld}, {"argument", kKernel}, {"argument0", kKernel}, {"argument1", kKernel},
    {"argument2", kKernel}, {"argument3", kKernel}, {"argument4", kKernel}, {"argument5", kKernel},
    {"argument6", kKernel}, {"argument7", kKernel}, {"argument8", kKernel}, {"argument9", kKernel},
    {"argument10", kKernel}, {"argument11", kKernel}, {"argument12", kKernel}, {"argument13", kKernel},
    {"argument14", kKernel}, {"argument15", kKernel}, {"argument_count", kKernel}, {"debug_mode", kHeader},
    {"pointer_invalid", kKernel}, {"pointer_null", kKernel}, {"undefined", kKernel}, {"NaN", kKernel},
    {"infinity", kKernel}, {"room", kRuntime}, {"room_first", kWorld}, {"room_last", kWorld},
    {"transition_kind", kKernel}, {"transition_steps", kKernel}, {"score", kKernel}, {"lives", kWorld},
    {"health", kWorld}, {"game_id", kHeader}, {"game_display_name", kHeader}, {"game_project_name", kHeader},
    {"game_save_id", kRun}, {"working_directory", kKernel}, {"temp_directory", kKernel},
    {"program_directory", kKernel}, {"instance_count", kWorld}, {"instance_id", kWorld}, {"room_width", kWorld},
    {"room_height", kWorld}, {"room_caption", kWorld}, {"room_speed", kWorld}, {"room_persistent", kWorld},
    {"background_color", kWorld}, {"background_showcolor", kWorld}, {"background_colour", kWorld},
    {"background_showcolour", kWorld}, {"background_visible", kWorld}, {"background_foreground", kWorld},
    {"background_index", kWorld}, {"background_x", kWorld}, {"background_y", kWorld}, {"background_width", kWorld},
    {"background_height", kWorld}, {"background_htiled", kWorld}, {"background_vtiled", kWorld},
    {"background_xscale", kWorld}, {"background_yscale", kWorld}, {"background_hspeed", kWorld},
    {"background_vspeed", kWorld}, {"background_blend", kWorld}, {"background_alpha", kWorld},
    {"view_enabled", kWorld}, {"view_current", kScene}, {"view_visible", kWorld}, {"view_xview", kWorld},
    {"view_yview", kWorld}, {"view_wview", kWorld}, {"view_hview", kWorld}, {"view_xport", kWorld},
    {"view_yport", kWorld}, {"view_wport", kWorld}, {"view_hport", kWorld}, {"view_angle", kWorld},
    {"view_hborder", kWorld}, {"view_vborder", kWorld}, {"view_hspeed", kWorld}, {"view_vspeed", kWorld},
    {"view_object", kWorld}, {"view_surface_id", kWorld}, {"view_camera", kWorld}, {"mouse_x", kInput},
    {"mouse_y", kInput}, {"mouse_button", kInput}, {"mouse_lastbutton", kInput}, {"keyboard_key", kInput},
    {"keyboard_lastkey", kInput}, {"keyboard_lastchar", kInput}, {"keyboard_string", kInput},
    {"cursor_sprite", kKernel}, {"show_score", kKernel}, {"show_lives", kKernel}, {"show_health", kKernel},
    {"caption_score", kKernel}, {"caption_lives", kKernel}, {"caption_health", kKernel}, {"fps", kRun},
    {"fps_real", kRun}, {"current_time", kKernel}, {"current_year", kKernel}, {"current_month", kKernel},
    {"current_day", kKernel}, {"current_weekday", kKernel}, {"current_hour", kKernel}, {"current_minute", kKernel},
    {"current_second", kKernel}, {"event_type", kKernel}, {"event_number", kKernel}, {"event_object", kKernel},
    {"event_action", kKernel}, {"error_occurred", kKernel}, {"error_last", kKernel},
    {"application_surface", kGraphics}, {"font_texture_page_size", kKernel},
};
static_assert(std::size(kEngineSlots) == ENGINE_VARIABLE_COUNT);

constexpr int32_t kListedCount = INSTANCE_VARIABLE_COUNT + ENGINE_VARIABLE_COUNT;

// The name tables want null for a slot that does not exist.
const char* NameOrNull(int32_t slot)
{
    const BuiltinVariable* variable = Variable_BuiltIn_Get(slot);
    return variable ? variable->name : nullptr;
}

void ShowMessage(const char* text)
{
    Platform_ShowMessage(text, "");
}

// Frees every name and the map; the entries are left cleared.
void ClearTable()
{
    BuiltinVariableTable& table = g_BuiltinVariables;
    // The map's keys point at the names: it goes first.
    delete table.nameMap;
    table.nameMap = nullptr;
    for (BuiltinVariable& entry : table.entries) {
        MemoryManager::Free(entry.name);
        entry = BuiltinVariable{};
    }
    table.count = 0;
    table.instanceMark = 0;
}

// Accessors of a slot nobody attached: one report per name, then nothing
// read and the write refused. The accessor signature carries no slot, so
// each listed slot has its own pair.
void ReportUnattached(int32_t slot)
{
    const BuiltinVariable& entry = g_BuiltinVariables.entries[slot];
    NotBuilt_Report(entry.owner, entry.name);
}

template <int32_t Slot>
bool UnattachedGet(QXObjectBase*, int32_t, RValue*)
{
    ReportUnattached(Slot);
    return false;
}

template <int32_t Slot>
bool UnattachedSet(QXObjectBase*, int32_t, const RValue*)
{
    ReportUnattached(Slot);
    return false;
}

template <int32_t... Slots>
constexpr std::array<std::pair<BuiltinGetter, BuiltinSetter>, sizeof...(Slots)> MakeUnattached(
    std::integer_sequence<int32_t, Slots...>)
{
    return {std::pair<BuiltinGetter, BuiltinSetter>{UnattachedGet<Slots>, UnattachedSet<Slots>}...};
}

constexpr auto kUnattached = MakeUnattached(std::make_integer_sequence<int32_t, kListedCount>{});

void AddListed(const NamedSlot& named)
{
    const int32_t slot = g_BuiltinVariables.count;
    const auto [getter, setter] = kUnattached[size_t(slot)];
    Variable_BuiltIn_Add(named.name, getter, setter, true);
    g_BuiltinVariables.entries[slot].owner = named.owner;
}

} // namespace

void Variable_BuiltIn_Init()
{
    ClearTable();
    g_BuiltinVariables.nameMap = new CStringHashMap(kNameMapCapacity);
    for (const NamedSlot& named : kInstanceSlots) AddListed(named);
    g_BuiltinVariables.instanceMark = g_BuiltinVariables.count;
    for (const NamedSlot& named : kEngineSlots) AddListed(named);
}

void Variable_BuiltIn_Attach(const char* name, BuiltinGetter getter, BuiltinSetter setter)
{
    const int32_t slot = Variable_BuiltIn_Find(name);
    ENGINE_ASSERT(slot >= 0 && getter);
    if (slot < 0 || !getter) return;
    BuiltinVariable& entry = g_BuiltinVariables.entries[slot];
    entry.getter = getter;
    entry.setter = setter;
    entry.settable = setter ? 1 : 0;
}

void Variable_BuiltIn_AttachTable(const BuiltinVariableRow* rows, size_t count)
{
    for (size_t k = 0; k < count; ++k) Variable_BuiltIn_Attach(rows[k].name, rows[k].getter, rows[k].setter);
}

void Variable_BuiltIn_Add(const char* name, BuiltinGetter getter, BuiltinSetter setter, bool /*flag*/)
{
    BuiltinVariableTable& table = g_BuiltinVariables;
    if (table.count >= BUILTIN_VARIABLE_MAX) {
        ShowMessage(kTooManyVariables);
        return;
    }
    if (!table.nameMap) table.nameMap = new CStringHashMap(kNameMapCapacity);
    BuiltinVariable& entry = table.entries[table.count];
    MemoryManager::Free(entry.name);
    entry.name = String_Duplicate(name);
    entry.getter = getter;
    entry.setter = setter;
    entry.settable = setter ? 1 : 0;
    entry.owner = nullptr;
    table.nameMap->Insert(entry.name, table.count);
    ++table.count;
}

int32_t Variable_BuiltIn_Find(const char* name)
{
    if (!name || !g_BuiltinVariables.nameMap) return -1;
    const int32_t* slot = g_BuiltinVariables.nameMap->Find(name);
    return slot ? *slot : -1;
}

const char* Variable_BuiltIn_GetName(int32_t slot)
{
    const char* name = NameOrNull(slot);
    return name ? name : kUnknownBuiltIn;
}

const BuiltinVariable* Variable_BuiltIn_Get(int32_t slot)
{
    if (slot < 0 || slot >= g_BuiltinVariables.count) return nullptr;
    return &g_BuiltinVariables.entries[slot];
}

bool Variable_GetBuiltIn(QXObjectBase* object, int32_t id, int32_t index, RValue* result)
{
    RValue_SetUnset(result);
    const BuiltinVariable* variable = Variable_BuiltIn_Get(id);
    if (!variable || !variable->getter) return false;
    if (id < g_BuiltinVariables.instanceMark && (!object || object->kind != OBJECT_KIND_INSTANCE)) return false;
    return variable->getter(object, index, result);
}

void Variable_BuiltIn_Free()
{
    ClearTable();
    Variable_Global_ReplaceFlags(nullptr, 0);
}
