#include <cmath>

#include "engine/core/argument_checks.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/ds/ds_builtins.h"
#include "engine/ds/ds_grid_builtins.h"
#include "engine/ds/ds_ordered_builtins.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"

// ds_exists(id, kind): 1 when id names a live structure of that kind (1..6).
void F_ds_exists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_LockGuard lock;
    *result = 1;
    const int32_t id = QXGI32(args, 0);
    const int32_t kind = QXGI32(args, 1);
    if (!DS_Exists(id, kind)) *result = 0;
}

// ds_set_precision(x): comparisons of data-structure values use |x|.
void F_ds_set_precision(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    DS_SetPrecision(std::fabs(QXGR(args, 0)));
}

void DS_InitFunctions()
{
    Function_Add("ds_set_precision", F_ds_set_precision, 1, true);
    Function_Add("ds_exists", F_ds_exists, 2, true);
    const std::span<const BuiltinTableRow> families[] = {
        DS_StackRows(), DS_QueueRows(), DS_ListRows(), DS_MapRows(), DS_PriorityRows(), DS_GridRows(),
    };
    for (const std::span<const BuiltinTableRow> rows : families) Function_AddTable(rows.data(), rows.size());
}
