// The matrix built-ins, the script matrix stack and the registration of the
// 3-D group (graphics3d_builtins.h).
#include "engine/graphics/graphics3d_builtins.h"

#include <cmath>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/data/gen8.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/transform.h"

namespace {

constexpr int kStackPushes = 50;
constexpr float kDegreesToRadians = 0.017453292f;

struct MatrixStack {
    Matrix entries[kStackPushes + 1];
    int32_t count = 0; // the top is entries[count]
};
MatrixStack g_MatrixStack;

bool IsArray(const RValue& value) { return value.Kind() == VALUE_ARRAY && value.pArray != nullptr; }

int32_t ArrayLength(const RValue& value) { return IsArray(value) ? Array_GetLength(value.pArray) : -1; }

// The first 16 elements, each through the real conversion, as float32.
Matrix ReadMatrix(const RValue& value)
{
    Matrix m;
    for (int32_t i = 0; i < 16; ++i) m.m[i] = static_cast<float>(RValue_ToReal(*Array_GetElement(value.pArray, i)));
    return m;
}

void ReturnMatrix(RValue* result, const Matrix& m)
{
    double values[16];
    for (int i = 0; i < 16; ++i) values[i] = m.m[i];
    CreateRealArray(result, 16, values);
}

Matrix Identity()
{
    Matrix m;
    Matrix_SetIdentity(m);
    return m;
}

bool CheckMatrixType(int32_t type)
{
    if (type >= MATRIX_VIEW && type <= MATRIX_WORLD) return true;
    Error_Raise("Illegal matrix type");
    return false;
}

void F_matrix_get(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t type = QXGI32(args, 0);
    if (!CheckMatrixType(type)) return;
    Matrix m;
    GR_GetMatrix(type, m);
    ReturnMatrix(result, m);
}

void F_matrix_set(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t type = QXGI32(args, 0);
    if (!CheckMatrixType(type)) return;
    if (ArrayLength(args[1]) != 16) {
        Error_Raise("Illegal matrix");
        return;
    }
    const Matrix m = ReadMatrix(args[1]);
    if (type == MATRIX_WORLD) GR_MarkCullRectDirty();
    GR_SetMatrix(type, m);
}

void F_matrix_build_identity(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ReturnMatrix(result, Identity());
}

void F_matrix_build(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 9) {
        Error_Raise("Illegal argument count or type");
        return;
    }
    float v[9];
    for (int32_t i = 0; i < 9; ++i) v[i] = QXGF(args, i);
    Matrix m;
    Matrix_BuildTRS(m, v[0], v[1], v[2], v[3] * -kDegreesToRadians, v[4] * -kDegreesToRadians,
                    v[5] * -kDegreesToRadians, v[6], v[7], v[8]);
    ReturnMatrix(result, m);
}

void F_matrix_build_lookat(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const Vector3 from{QXGF(args, 0), QXGF(args, 1), QXGF(args, 2)};
    const Vector3 to{QXGF(args, 3), QXGF(args, 4), QXGF(args, 5)};
    const Vector3 up{QXGF(args, 6), QXGF(args, 7), QXGF(args, 8)};
    Matrix m;
    Matrix_BuildLookAt(m, from, to, up);
    ReturnMatrix(result, m);
}

void F_matrix_build_projection_ortho(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Matrix m;
    Matrix_BuildOrtho(m, QXGF(args, 0), QXGF(args, 1), QXGF(args, 2), QXGF(args, 3));
    ReturnMatrix(result, m);
}

void F_matrix_build_projection_perspective(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float width = QXGF(args, 0), height = QXGF(args, 1);
    if (width == 0.0f || height == 0.0f) {
        Error_Raise("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    Matrix m;
    Matrix_BuildPerspective(m, width, height, QXGF(args, 2), QXGF(args, 3));
    ReturnMatrix(result, m);
}

void F_matrix_build_projection_perspective_fov(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float fov = QXGF(args, 0), aspect = QXGF(args, 1);
    if (fov == 0.0f || aspect == 0.0f) {
        Error_Raise("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    Matrix m;
    Matrix_BuildPerspectiveFov(m, fov * kDegreesToRadians, aspect, QXGF(args, 2), QXGF(args, 3));
    ReturnMatrix(result, m);
}

void F_matrix_multiply(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 2) {
        Error_Raise("Illegal argument count expected 2 got %d", argc);
        return;
    }
    if (!IsArray(args[0]) || !IsArray(args[1])) {
        Error_Raise("Illegal argument type expected array");
        return;
    }
    if (ArrayLength(args[0]) != 16 || ArrayLength(args[1]) != 16) {
        Error_Raise("Illegal matrix expected array with 16 elements");
        return;
    }
    Matrix out;
    Matrix_Multiply(out, ReadMatrix(args[0]), ReadMatrix(args[1]));
    ReturnMatrix(result, out);
}

// The point as a row vector with w = 1 and no division: elements 3, 7, 11
// and 15 are not read.
void F_matrix_transform_vertex(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (ArrayLength(args[0]) < 16) {
        Error_Raise("Illegal argument type");
        return;
    }
    const Matrix m = ReadMatrix(args[0]);
    const float x = QXGF(args, 1), y = QXGF(args, 2), z = QXGF(args, 3);
    const double out[3] = {x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12],
                           x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13],
                           x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14]};
    CreateRealArray(result, 3, out);
}

// With a matrix the new top is matrix x old top, so the latest push applies
// first to a row-vector point.
void F_matrix_stack_push(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    MatrixStack& stack = g_MatrixStack;
    if (stack.count >= kStackPushes) {
        Error_Raise("matrix_stack_push() - stack is full");
        return;
    }
    const Matrix& top = stack.entries[stack.count];
    if (argc == 0) {
        stack.entries[stack.count + 1] = top;
    } else {
        if (!IsArray(args[0])) {
            Error_Raise("matrix_stack_push() - argument must be matrix");
            return;
        }
        if (ArrayLength(args[0]) != 16) {
            Error_Raise("matrix_stack_push() - matrix not valid");
            return;
        }
        Matrix_Multiply(stack.entries[stack.count + 1], ReadMatrix(args[0]), top);
    }
    ++stack.count;
}

void F_matrix_stack_pop(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    MatrixStack& stack = g_MatrixStack;
    if (stack.count > 0) {
        --stack.count;
    } else {
        stack.entries[0] = Identity();
    }
}

void F_matrix_stack_set(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1 || !IsArray(args[0])) {
        Error_Raise("matrix_stack_set() - expects matrix");
        return;
    }
    if (ArrayLength(args[0]) != 16) {
        Error_Raise("matrix_stack_set() - Illegal matrix");
        return;
    }
    g_MatrixStack.entries[g_MatrixStack.count] = ReadMatrix(args[0]);
}

void F_matrix_stack_clear(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    g_MatrixStack.count = 0;
    g_MatrixStack.entries[0] = Identity();
}

void F_matrix_stack_top(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ReturnMatrix(result, g_MatrixStack.entries[g_MatrixStack.count]);
}

void F_matrix_stack_is_empty(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, g_MatrixStack.count == 0 ? 1.0 : 0.0);
}

const BuiltinTableRow kMatrixRows[] = {
    {"matrix_get", F_matrix_get, 1},
    {"matrix_set", F_matrix_set, 2},
    {"matrix_build_identity", F_matrix_build_identity, 0},
    {"matrix_build", F_matrix_build, 9},
    {"matrix_build_lookat", F_matrix_build_lookat, 9},
    {"matrix_build_projection_ortho", F_matrix_build_projection_ortho, 4},
    {"matrix_build_projection_perspective", F_matrix_build_projection_perspective, 4},
    {"matrix_build_projection_perspective_fov", F_matrix_build_projection_perspective_fov, 4},
    {"matrix_multiply", F_matrix_multiply, 2},
    {"matrix_transform_vertex", F_matrix_transform_vertex, 4},
};

const BuiltinTableRow kStackRows[] = {
    {"matrix_stack_push", F_matrix_stack_push, 0},   {"matrix_stack_pop", F_matrix_stack_pop, 0},
    {"matrix_stack_set", F_matrix_stack_set, 1},     {"matrix_stack_clear", F_matrix_stack_clear, 0},
    {"matrix_stack_top", F_matrix_stack_top, 0},     {"matrix_stack_is_empty", F_matrix_stack_is_empty, 0},
};

} // namespace

void Graphics3D_RegisterFunctions()
{
    Function_AddTable(kMatrixRows, std::size(kMatrixRows));
    const std::span<const BuiltinTableRow> flushes = GpuFlush_BuiltinRows();
    Function_AddTable(flushes.data(), flushes.size());
    if (g_GameHeader.majorVersion < 2) return;
    DrawState_SetColour(static_cast<int32_t>(0xFFFFFFFFu));
    Function_AddTable(kStackRows, std::size(kStackRows));
    for (const std::span<const BuiltinTableRow> rows : {GpuState_BuiltinRows(), Light_BuiltinRows()})
        Function_AddTable(rows.data(), rows.size());
    g_MatrixStack.entries[0] = Identity();
}
