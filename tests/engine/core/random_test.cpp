// The shared generator: the seeding formula's words, repeatable draws for a
// seed, the real draw's range and scale, and Random_Mod at the ends of the
// int32 range.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint32_t> Draws(uint32_t seed, int count)
{
    Random_Seed(seed);
    std::vector<uint32_t> draws;
    for (int i = 0; i < count; ++i) draws.push_back(Random_Next());
    return draws;
}

} // namespace

TEST(RandomTest, SeedFillsTheStateFromTheLinearSequence)
{
    const struct {
        uint32_t seed;
        uint32_t first, second, last; // words 0, 1 and 15
    } cases[] = {
        // Word 1 is (38 * 214013 + 2531011) >> 16 = 162 for seed 0: the
        // 16-bit word, not the full product, feeds the next step.
        {0, 38, 162, 2886},
        {1, 41, 172, 63400},
        {0xFFFFFFFFu, 35, 152, 23583},
    };
    for (const auto& c : cases) {
        Random_Next(); // the index must be reset by the seeding
        EXPECT_EQ(Random_Seed(c.seed), c.seed);
        EXPECT_EQ(Random_GetSeed(), c.seed);
        EXPECT_EQ(Random_StateIndex(), 0u) << c.seed;
        EXPECT_EQ(Random_StateWord(0), c.first) << c.seed;
        EXPECT_EQ(Random_StateWord(1), c.second) << c.seed;
        EXPECT_EQ(Random_StateWord(15), c.last) << c.seed;
        for (int i = 0; i < 16; ++i) EXPECT_LT(Random_StateWord(i), 0x10000u) << c.seed << " word " << i;
    }
}

TEST(RandomTest, SameSeedSameDrawsOtherSeedOtherDraws)
{
    // The first draws after seed 0, worked out by hand from the WELL512a
    // steps and the seeding formula.
    EXPECT_EQ(Draws(0, 4), (std::vector<uint32_t>{0xCF0C5FECu, 0xE6E40FCEu, 0x4D8D590Eu, 0xEE447205u}));
    const std::vector<uint32_t> first = Draws(42, 64);
    EXPECT_EQ(Draws(42, 64), first);
    EXPECT_NE(Draws(43, 64), first);
    // The index walks backwards through all 16 words.
    Random_Seed(42);
    for (uint32_t i = 1; i <= 16; ++i) {
        Random_Next();
        EXPECT_EQ(Random_StateIndex(), (16 - i) & 15);
    }
}

TEST(RandomTest, RealDrawIsTheDrawScaledBelowItsFactor)
{
    const std::vector<uint32_t> draws = Draws(7, 200);
    Random_Seed(7);
    for (uint32_t draw : draws) {
        const double r = Random_Real(10.0);
        EXPECT_EQ(r, double(draw) / 4294967296.0 * 10.0);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 10.0);
    }
}

TEST(RandomTest, ModTakesTheMagnitude)
{
    const struct {
        int32_t n;
        uint32_t bound; // every result is below it
    } cases[] = {{1, 1}, {6, 6}, {-6, 6}, {INT32_MAX, 0x7FFFFFFFu}, {INT32_MIN, 0x80000000u}};
    for (const auto& c : cases) {
        const std::vector<uint32_t> draws = Draws(11, 50);
        Random_Seed(11);
        for (uint32_t draw : draws) EXPECT_EQ(Random_Mod(c.n), draw % c.bound) << c.n;
    }
    // No draw for 0.
    const uint32_t firstDraw = Draws(11, 1)[0];
    Random_Seed(11);
    EXPECT_EQ(Random_Mod(0), 0u);
    EXPECT_EQ(Random_Next(), firstDraw);
}
