#include "engine/graphics/matrix.h"

#include "tests/engine/graphics/graphics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

Matrix Identity()
{
    Matrix m;
    Matrix_SetIdentity(m);
    return m;
}

bool SameBits(const Matrix& a, const Matrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// The rotations and scale of the TRS definition, written out row by row.
Matrix RotX(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return MatrixFrom({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
}
Matrix RotY(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return MatrixFrom({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}
Matrix RotZ(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return MatrixFrom({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}
Matrix Scale(float x, float y, float z)
{
    return MatrixFrom({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1});
}

// A small set of well-conditioned transforms for the product and inverse tables.
std::vector<Matrix> SampleMatrices()
{
    std::vector<Matrix> samples;
    Matrix m;
    Matrix_SetTranslation(m, 3, -7, 11);
    samples.push_back(m);
    Matrix_BuildRotationZ(m, 30);
    samples.push_back(m);
    Matrix_BuildTRS(m, 1, 2, 3, 0.3f, -0.7f, 1.1f, 2, 0.5f, 1.5f);
    samples.push_back(m);
    Matrix_BuildLookAt(m, {10, 20, -50}, {0, 5, 0}, {0.2f, 1, 0});
    samples.push_back(m);
    Matrix_BuildOrtho(m, 480, -270, 1, 32000);
    samples.push_back(m);
    Matrix_BuildPerspective(m, 1, 0.5625f, 1, 32000);
    samples.push_back(m);
    return samples;
}

TEST(MatrixMath, OrthoMapsTheViewVolumeToClipSpace)
{
    Matrix m;
    Matrix_BuildOrtho(m, 480, 270, 0, 32000);
    const Vec4 corner = TransformPoint(m, 240, 135, 0);
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_FLOAT_EQ(corner.z, 0.0f);
    const Vec4 far = TransformPoint(m, 0, 0, 32000);
    EXPECT_FLOAT_EQ(far.x, 0.0f);
    EXPECT_FLOAT_EQ(far.y, 0.0f);
    EXPECT_FLOAT_EQ(far.z, 1.0f);
    EXPECT_FLOAT_EQ(far.w, 1.0f);
}

TEST(MatrixMath, DegenerateProjectionsAreIdentity)
{
    struct Case {
        const char* name;
        void (*build)(Matrix&);
    };
    const Case cases[] = {
        {"ortho near == far", [](Matrix& m) { Matrix_BuildOrtho(m, 480, 270, 5, 5); }},
        {"ortho width 0", [](Matrix& m) { Matrix_BuildOrtho(m, 0, 270, 1, 100); }},
        {"ortho height 0", [](Matrix& m) { Matrix_BuildOrtho(m, 480, 0, 1, 100); }},
        {"perspective width 0", [](Matrix& m) { Matrix_BuildPerspective(m, 0, 1, 1, 100); }},
        {"perspective near == far", [](Matrix& m) { Matrix_BuildPerspective(m, 1, 1, 3, 3); }},
        {"fov 0", [](Matrix& m) { Matrix_BuildPerspectiveFov(m, 0, 1.5f, 1, 100); }},
        {"aspect 0", [](Matrix& m) { Matrix_BuildPerspectiveFov(m, 1, 0, 1, 100); }},
    };
    for (const Case& c : cases) {
        Matrix m;
        std::memset(m.m, 0x7F, sizeof m.m);
        c.build(m);
        EXPECT_TRUE(SameBits(m, Identity())) << c.name;
    }
}

TEST(MatrixMath, PerspectiveMapsNearToZeroAndFarToOne)
{
    Matrix m;
    Matrix_BuildPerspective(m, 2, 1, 1, 101);
    EXPECT_FLOAT_EQ(m.m[0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[5], 2.0f);
    EXPECT_FLOAT_EQ(m.m[11], 1.0f);
    EXPECT_FLOAT_EQ(m.m[15], 0.0f);
    const Vec4 nearPoint = TransformPoint(m, 1, 0.5f, 1);
    EXPECT_FLOAT_EQ(nearPoint.x / nearPoint.w, 1.0f);
    EXPECT_FLOAT_EQ(nearPoint.y / nearPoint.w, 1.0f);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
    const Vec4 farPoint = TransformPoint(m, 0, 0, 101);
    EXPECT_FLOAT_EQ(farPoint.z / farPoint.w, 1.0f);

    Matrix fov;
    Matrix_BuildPerspectiveFov(fov, 1.5707964f, 2, 1, 101);
    EXPECT_NEAR(fov.m[5], 1.0f, 1e-6f);
    EXPECT_NEAR(fov.m[0], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(fov.m[10], m.m[10]);
    EXPECT_FLOAT_EQ(fov.m[14], m.m[14]);
}

TEST(MatrixMath, LookAtDownThePositiveZAxisIsAPureTranslation)
{
    Matrix m;
    Matrix_BuildLookAt(m, {0, 0, -16000}, {0, 0, 0}, {0, 1, 0});
    Matrix expected;
    Matrix_SetTranslation(expected, 0, 0, 16000);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], expected.m[i]) << "element " << i;
}

TEST(MatrixMath, LookAtPutsTheTargetOnThePositiveZAxis)
{
    const Vector3 eye = {10, 20, -50}, at = {0, 5, 0};
    Matrix m;
    Matrix_BuildLookAt(m, eye, at, {0, 1, 0});
    const Vec4 target = TransformPoint(m, at.x, at.y, at.z);
    const float distance = std::sqrt(10.0f * 10 + 15.0f * 15 + 50.0f * 50);
    EXPECT_NEAR(target.x, 0.0f, 1e-4f);
    EXPECT_NEAR(target.y, 0.0f, 1e-4f);
    EXPECT_NEAR(target.z, distance, 1e-4f);
    const Vec4 self = TransformPoint(m, eye.x, eye.y, eye.z);
    EXPECT_NEAR(self.x, 0.0f, 1e-4f);
    EXPECT_NEAR(self.z, 0.0f, 1e-4f);
}

TEST(MatrixMath, RotationZTurnsPointsByTheGivenDegrees)
{
    Matrix m;
    Matrix_BuildRotationZ(m, 90);
    // The float angle is not exactly pi / 2, so the cosine is not exactly 0.
    EXPECT_NE(m.m[0], 0.0f);
    EXPECT_NEAR(m.m[0], -4.37e-8f, 1e-9f);
    EXPECT_FLOAT_EQ(m.m[1], -1.0f);
    EXPECT_FLOAT_EQ(m.m[4], 1.0f);

    const float degrees[] = {0, 45, 90, 180, -90, 390};
    for (float d : degrees) {
        Matrix_BuildRotationZ(m, d);
        const double a = d * 0.017453292;
        const Vec4 p = TransformPoint(m, 1, 2, 5);
        EXPECT_NEAR(p.x, std::cos(a) + 2 * std::sin(a), 1e-5) << d;
        EXPECT_NEAR(p.y, -std::sin(a) + 2 * std::cos(a), 1e-5) << d;
        EXPECT_FLOAT_EQ(p.z, 5.0f) << d;
    }
}

TEST(MatrixMath, TrsIsRotYRotXRotZScaleTranslation)
{
    struct Case {
        float x, y, z, ax, ay, az, sx, sy, sz;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 1, 1, 1},
        {5, -3, 2, 0.5f, 0, 0, 1, 1, 1},
        {0, 0, 0, 0, 0.8f, 0, 2, 3, 4},
        {1, 2, 3, 0.3f, -0.7f, 1.1f, 2, 0.5f, 1.5f},
        {-10, 4, 9, 3.0f, 2.0f, -1.0f, -1, 1, 0.25f},
    };
    for (const Case& c : cases) {
        Matrix t;
        Matrix_SetTranslation(t, c.x, c.y, c.z);
        Matrix ab, abc, abcd, expected;
        Matrix_Multiply(ab, RotY(c.ay), RotX(c.ax));
        Matrix_Multiply(abc, ab, RotZ(c.az));
        Matrix_Multiply(abcd, abc, Scale(c.sx, c.sy, c.sz));
        Matrix_Multiply(expected, abcd, t);
        Matrix m;
        Matrix_BuildTRS(m, c.x, c.y, c.z, c.ax, c.ay, c.az, c.sx, c.sy, c.sz);
        ExpectMatrixNear(m, expected, 1e-5f);
    }
}

TEST(MatrixMath, ProductAppliesTheLeftTransformFirst)
{
    Matrix t1, t2, sum;
    Matrix_SetTranslation(t1, 1, 2, 3);
    Matrix_SetTranslation(t2, 4, 5, 6);
    Matrix_Multiply(sum, t1, t2);
    Matrix expected;
    Matrix_SetTranslation(expected, 5, 7, 9);
    EXPECT_TRUE(SameBits(sum, expected));

    // Scale then translate: (p x S) + t, not (p + t) x S.
    Matrix scaleThenMove;
    Matrix_Multiply(scaleThenMove, Scale(2, 2, 2), t1);
    const Vec4 p = TransformPoint(scaleThenMove, 1, 1, 1);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    EXPECT_FLOAT_EQ(p.z, 5.0f);
}

TEST(MatrixMath, ProductIsAssociativeAndIdentityIsNeutral)
{
    const std::vector<Matrix> samples = SampleMatrices();
    for (size_t i = 0; i < samples.size(); ++i) {
        Matrix left, right;
        Matrix_Multiply(left, Identity(), samples[i]);
        Matrix_Multiply(right, samples[i], Identity());
        EXPECT_TRUE(SameBits(left, samples[i])) << i;
        EXPECT_TRUE(SameBits(right, samples[i])) << i;
    }
    for (size_t i = 0; i + 2 < samples.size(); ++i) {
        const Matrix& a = samples[i];
        const Matrix& b = samples[i + 1];
        const Matrix& c = samples[i + 2];
        Matrix ab, abThenC, bc, aThenBc;
        Matrix_Multiply(ab, a, b);
        Matrix_Multiply(abThenC, ab, c);
        Matrix_Multiply(bc, b, c);
        Matrix_Multiply(aThenBc, a, bc);
        float scale = 1.0f;
        for (float v : abThenC.m) scale = std::max(scale, std::fabs(v));
        ExpectMatrixNear(abThenC, aThenBc, scale * 1e-5f);
    }
}

TEST(MatrixMath, SafeProductMayWriteIntoItsLeftOperand)
{
    const std::vector<Matrix> samples = SampleMatrices();
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        Matrix expected;
        Matrix_Multiply(expected, samples[i], samples[i + 1]);
        Matrix inPlace = samples[i];
        Matrix_MultiplySafe(inPlace, inPlace, samples[i + 1]);
        EXPECT_TRUE(SameBits(inPlace, expected)) << i;
    }
}

TEST(MatrixMath, InverseTimesMatrixIsIdentity)
{
    for (const Matrix& sample : SampleMatrices()) {
        Matrix inverse = sample;
        ASSERT_TRUE(Matrix_Inverse(inverse));
        Matrix product;
        Matrix_Multiply(product, sample, inverse);
        ExpectMatrixNear(product, Identity(), 1e-4f);
    }
}

TEST(MatrixMath, SingularMatrixFailsAndStaysUnchanged)
{
    const Matrix cases[] = {
        MatrixFrom({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}),   // zero row 0
        MatrixFrom({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}),   // zero row 3
        MatrixFrom({1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1}),   // equal rows
        MatrixFrom({1, 2, 3, 4, 2, 4, 6, 8, 9, 1, 1, 0, 3, 0, 0, 1}),   // proportional rows
        MatrixFrom({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),   // zero matrix
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Matrix m = cases[i];
        EXPECT_FALSE(Matrix_Inverse(m)) << i;
        EXPECT_TRUE(SameBits(m, cases[i])) << i;
    }
}

TEST(ColourMath, AlphaToByteClampsAndTruncates)
{
    struct Case {
        float alpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {0.0f, 0},    {1.0f, 255},   {0.5f, 127},   {-1.0f, 0},
        {2.0f, 255},  {0.999f, 254}, {1.0f / 255, 1}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Alpha_ToByte(c.alpha), c.expected) << c.alpha;
}

TEST(ColourMath, MergeRoundsEachChannelTiesToEven)
{
    struct Case {
        const char* name;
        uint32_t c1, c2;
        float t;
        uint32_t expected;
    };
    const Case cases[] = {
        {"red to blue halfway", 0x0000FF, 0xFF0000, 0.5f, 0x800080},
        {"t 0 keeps the first, drops alpha", 0xAA123456, 0x00FFFFFF, 0.0f, 0x123456},
        {"t 1 takes the second", 0x123456, 0xFF654321, 1.0f, 0x654321},
        {"0.5 rounds to even 0", 0x000000, 0x000001, 0.5f, 0x000000},
        {"1.5 rounds to even 2", 0x000000, 0x000003, 0.5f, 0x000002},
        {"t 2 overflows to the low 8 bits", 0x000000, 0x000080, 2.0f, 0x000000},
        {"t -1 goes negative, low 8 bits", 0x000000, 0x000001, -1.0f, 0x0000FF},
    };
    for (const Case& c : cases) EXPECT_EQ(Colour_Merge(c.c1, c.c2, c.t), c.expected) << c.name;
}

TEST(ColourMath, WithAlphaByteReplacesTheTopByte)
{
    EXPECT_EQ(Colour_WithAlphaByte(0x12345678, 0xAB), 0xAB345678u);
    EXPECT_EQ(Colour_WithAlphaByte(0xFFFFFFFF, 0), 0x00FFFFFFu);
}

} // namespace
