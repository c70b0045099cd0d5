// The renderer's small math library: 4 x 4 float matrices and colour packing.
// Matrices are row-major with points as row vectors (p' = p x M): rows 0..2
// hold the linear part, row 3 the translation, and a chain of transforms
// multiplies in the order the transforms apply (world x view x projection).
// All arithmetic is float32; square roots and trigonometry run in double on
// the float argument and round back to float, so results match bit for bit
// on every build. Pure functions: no state, no allocation, any thread.
#pragma once

#include <cstdint>

struct Matrix {
    float m[16]; // element (row r, column c) at 4r + c
};

struct Vector3 {
    float x, y, z;
};

void Matrix_SetIdentity(Matrix& m);
// Identity with row 3 = (x, y, z, 1).
void Matrix_SetTranslation(Matrix& m, float x, float y, float z);

// out := a x b. out must be a third matrix (checked): the product is written
// while the operands are still being read.
void Matrix_Multiply(Matrix& out, const Matrix& a, const Matrix& b);
// out := a x b where out may be a (never b): row r of a is read before row r
// of out is written.
void Matrix_MultiplySafe(Matrix& out, const Matrix& a, const Matrix& b);

// Replaces m with its inverse (cofactors over the determinant). When the
// determinant is exactly 0 it returns false and m is left as it was.
bool Matrix_Inverse(Matrix& m);

// Left-handed view matrix looking from eye at target; the camera looks along
// +z of its own space. Zero-length vectors are not guarded (non-finite result).
void Matrix_BuildLookAt(Matrix& out, const Vector3& eye, const Vector3& at, const Vector3& up);
// Orthographic projection centred on the origin: x in [-w/2, w/2] -> [-1, 1],
// depth near -> 0, far -> 1. Identity when w or h is 0 or near == far.
void Matrix_BuildOrtho(Matrix& out, float width, float height, float zNear, float zFar);
// Perspective projection from the near-plane size; identity on the same
// degenerate inputs as the orthographic one.
void Matrix_BuildPerspective(Matrix& out, float width, float height, float zNear, float zFar);
// Perspective projection from a vertical field of view in radians; identity
// when fov or aspect is 0 or near == far.
void Matrix_BuildPerspectiveFov(Matrix& out, float fov, float aspect, float zNear, float zFar);
// Rotation about z by an angle in degrees: (x, y) -> (x cos a + y sin a,
// -x sin a + y cos a).
void Matrix_BuildRotationZ(Matrix& out, float degrees);
// RotY(ay) x RotX(ax) x RotZ(az) x Scale x Translation, angles in radians.
void Matrix_BuildTRS(Matrix& out, float x, float y, float z, float ax, float ay, float az,
                     float sx, float sy, float sz);

// Alpha 0..1 (clamped) to a byte, truncated: 0.5 -> 127. NaN gives 0.
uint32_t Alpha_ToByte(float alpha);
// Per channel c1 (1 - t) + c2 t, rounded to nearest (ties to even), low 8
// bits kept; the alpha byte of the result is 0.
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float t);
// The colour's low 24 bits with the alpha byte on top.
uint32_t Colour_WithAlphaByte(uint32_t colour, uint32_t alpha);
