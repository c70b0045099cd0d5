#include "engine/data/header_variables.h"

#include "engine/core/builtin_variables.h"
#include "engine/core/engine_variable_support.h"
#include "engine/data/gen8.h"

namespace {

using engine_variables::Real;
using engine_variables::Text;

bool GV_DebugMode(QXObjectBase*, int32_t, RValue* r) { return Real(r, g_GameHeader.noDebug ? 0.0 : 1.0); }
bool GV_GameId(QXObjectBase*, int32_t, RValue* r) { return Real(r, double(g_GameHeader.gameId)); }
bool GV_GameDisplayName(QXObjectBase*, int32_t, RValue* r) { return Text(r, g_GameHeader.displayName); }
bool GV_GameProjectName(QXObjectBase*, int32_t, RValue* r) { return Text(r, g_GameHeader.gameName); }

} // namespace

void HeaderVariables_Attach()
{
    static const BuiltinVariableRow kRows[] = {
        {"debug_mode", GV_DebugMode, nullptr},
        {"game_id", GV_GameId, nullptr},
        {"game_display_name", GV_GameDisplayName, nullptr},
        {"game_project_name", GV_GameProjectName, nullptr},
    };
    Variable_BuiltIn_AttachTable(kRows);
}
