#include "engine/graphics/matrix.h"

#include "platform/system/assert.h"

#include <cmath>
#include <cstring>

namespace {

// Double-precision evaluation on the float argument, rounded back to float.
float Sqrt32(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
float Sin32(float v) { return static_cast<float>(std::sin(static_cast<double>(v))); }
float Cos32(float v) { return static_cast<float>(std::cos(static_cast<double>(v))); }
float Tan32(float v) { return static_cast<float>(std::tan(static_cast<double>(v))); }

Vector3 Normalise(const Vector3& v)
{
    float length = Sqrt32(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void SetZero(Matrix& m) { std::memset(m.m, 0, sizeof m.m); }

} // namespace

void Matrix_SetIdentity(Matrix& m)
{
    SetZero(m);
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
}

void Matrix_SetTranslation(Matrix& m, float x, float y, float z)
{
    Matrix_SetIdentity(m);
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
}

void Matrix_Multiply(Matrix& out, const Matrix& a, const Matrix& b)
{
    ENGINE_ASSERT(&out != &a && &out != &b);
    const float* x = a.m;
    const float* y = b.m;
    float* o = out.m;
    o[0] = x[0] * y[0] + x[1] * y[4] + x[2] * y[8] + x[3] * y[12];
    o[1] = x[0] * y[1] + x[1] * y[5] + x[2] * y[9] + x[3] * y[13];
    o[2] = x[0] * y[2] + x[1] * y[6] + x[2] * y[10] + x[3] * y[14];
    o[3] = x[0] * y[3] + x[1] * y[7] + x[2] * y[11] + x[3] * y[15];
    o[4] = x[4] * y[0] + x[5] * y[4] + x[6] * y[8] + x[7] * y[12];
    o[5] = x[4] * y[1] + x[5] * y[5] + x[6] * y[9] + x[7] * y[13];
    o[6] = x[4] * y[2] + x[5] * y[6] + x[6] * y[10] + x[7] * y[14];
    o[7] = x[4] * y[3] + x[5] * y[7] + x[6] * y[11] + x[7] * y[15];
    o[8] = x[8] * y[0] + x[9] * y[4] + x[10] * y[8] + x[11] * y[12];
    o[9] = x[8] * y[1] + x[9] * y[5] + x[10] * y[9] + x[11] * y[13];
    o[10] = x[8] * y[2] + x[9] * y[6] + x[10] * y[10] + x[11] * y[14];
    o[11] = x[8] * y[3] + x[9] * y[7] + x[10] * y[11] + x[11] * y[15];
    o[12] = x[12] * y[0] + x[13] * y[4] + x[14] * y[8] + x[15] * y[12];
    o[13] = x[12] * y[1] + x[13] * y[5] + x[14] * y[9] + x[15] * y[13];
    o[14] = x[12] * y[2] + x[13] * y[6] + x[14] * y[10] + x[15] * y[14];
    o[15] = x[12] * y[3] + x[13] * y[7] + x[14] * y[11] + x[15] * y[15];
}

void Matrix_MultiplySafe(Matrix& out, const Matrix& a, const Matrix& b)
{
    ENGINE_ASSERT(&out != &b);
    const float* y = b.m;
    for (int r = 0; r < 4; ++r) {
        const float a0 = a.m[4 * r], a1 = a.m[4 * r + 1], a2 = a.m[4 * r + 2], a3 = a.m[4 * r + 3];
        float* o = out.m + 4 * r;
        o[0] = a0 * y[0] + a1 * y[4] + a2 * y[8] + a3 * y[12];
        o[1] = a0 * y[1] + a1 * y[5] + a2 * y[9] + a3 * y[13];
        o[2] = a0 * y[2] + a1 * y[6] + a2 * y[10] + a3 * y[14];
        o[3] = a0 * y[3] + a1 * y[7] + a2 * y[11] + a3 * y[15];
    }
}

bool Matrix_Inverse(Matrix& matrix)
{
    const float* m = matrix.m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];

    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f) return false;

    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
             m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
             m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
              m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
              m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    const float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) matrix.m[i] = inv[i] * invDet;
    return true;
}

void Matrix_BuildLookAt(Matrix& out, const Vector3& eye, const Vector3& at, const Vector3& up)
{
    const Vector3 z = Normalise({at.x - eye.x, at.y - eye.y, at.z - eye.z});
    const Vector3 upUnit = Normalise(up);
    const Vector3 x = Normalise(Cross(upUnit, z));
    // Normalised again although z and x are unit vectors: the rounding of the
    // cross product is kept out of the basis.
    const Vector3 y = Normalise(Cross(z, x));
    float* o = out.m;
    o[0] = x.x; o[1] = y.x; o[2] = z.x; o[3] = 0.0f;
    o[4] = x.y; o[5] = y.y; o[6] = z.y; o[7] = 0.0f;
    o[8] = x.z; o[9] = y.z; o[10] = z.z; o[11] = 0.0f;
    o[12] = -Dot(x, eye); o[13] = -Dot(y, eye); o[14] = -Dot(z, eye); o[15] = 1.0f;
}

void Matrix_BuildOrtho(Matrix& out, float width, float height, float zNear, float zFar)
{
    if (width == 0.0f || height == 0.0f || zNear == zFar) {
        Matrix_SetIdentity(out);
        return;
    }
    SetZero(out);
    out.m[0] = 2.0f / width;
    out.m[5] = 2.0f / height;
    out.m[10] = 1.0f / (zFar - zNear);
    out.m[14] = zNear / (zNear - zFar);
    out.m[15] = 1.0f;
}

void Matrix_BuildPerspective(Matrix& out, float width, float height, float zNear, float zFar)
{
    if (width == 0.0f || height == 0.0f || zNear == zFar) {
        Matrix_SetIdentity(out);
        return;
    }
    SetZero(out);
    out.m[0] = 2.0f * zNear / width;
    out.m[5] = 2.0f * zNear / height;
    out.m[10] = zFar / (zFar - zNear);
    out.m[11] = 1.0f;
    out.m[14] = -(zNear * zFar / (zFar - zNear));
}

void Matrix_BuildPerspectiveFov(Matrix& out, float fov, float aspect, float zNear, float zFar)
{
    if (fov == 0.0f || aspect == 0.0f || zNear == zFar) {
        Matrix_SetIdentity(out);
        return;
    }
    const float s = 1.0f / Tan32(fov * 0.5f);
    SetZero(out);
    out.m[0] = s / aspect;
    out.m[5] = s;
    out.m[10] = zFar / (zFar - zNear);
    out.m[11] = 1.0f;
    out.m[14] = -(zNear * zFar / (zFar - zNear));
}

void Matrix_BuildRotationZ(Matrix& out, float degrees)
{
    const float a = degrees * 0.017453292f;
    const float c = Cos32(a);
    const float s = Sin32(a);
    Matrix_SetIdentity(out);
    out.m[0] = c;
    out.m[1] = -s;
    out.m[4] = s;
    out.m[5] = c;
}

void Matrix_BuildTRS(Matrix& out, float x, float y, float z, float ax, float ay, float az,
                     float sx, float sy, float sz)
{
    const float sa = Sin32(ax), ca = Cos32(ax);
    const float sb = Sin32(ay), cb = Cos32(ay);
    const float sc = Sin32(az), cc = Cos32(az);
    float* o = out.m;
    o[0] = (cc * cb - sc * sa * sb) * sx;
    o[1] = (sc * cb + cc * sa * sb) * sy;
    o[2] = -sb * ca * sz;
    o[3] = 0.0f;
    o[4] = -sc * ca * sx;
    o[5] = cc * ca * sy;
    o[6] = sa * sz;
    o[7] = 0.0f;
    o[8] = (sc * sa * cb + cc * sb) * sx;
    o[9] = (sc * sb - cc * sa * cb) * sy;
    o[10] = cb * ca * sz;
    o[11] = 0.0f;
    o[12] = x;
    o[13] = y;
    o[14] = z;
    o[15] = 1.0f;
}

uint32_t Alpha_ToByte(float alpha)
{
    // Written so that NaN fails the first test: a NaN must not reach the
    // float-to-integer conversion.
    if (!(alpha > 0.0f)) return 0;
    if (alpha > 1.0f) alpha = 1.0f;
    return static_cast<uint32_t>(alpha * 255.0f);
}

uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float t)
{
    const float u = 1.0f - t;
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float a = static_cast<float>((colour1 >> shift) & 0xFF);
        const float b = static_cast<float>((colour2 >> shift) & 0xFF);
        const float v = a * u + b * t;
        // lrint rounds ties to even in the default rounding mode and gives an
        // unspecified (not undefined) value for NaN or out-of-range input.
        const long rounded = std::lrint(v);
        result |= (static_cast<uint32_t>(rounded) & 0xFFu) << shift;
    }
    return result;
}

uint32_t Colour_WithAlphaByte(uint32_t colour, uint32_t alpha)
{
    return alpha << 24 | (colour & 0xFFFFFF);
}
