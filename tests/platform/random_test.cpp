// The shared generator: bounds, uniformity and repeatability.
#include <gtest/gtest.h>

#include <map>

#include "platform/base/random.h"
#include "test_support.h"

namespace {

TEST(Random, ValueStaysInZeroToOneAndSpreadsEvenly) {
    eng::Random r(7);
    int buckets[10] = {};
    double sum = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        // The bounds above let v be exactly 1.0, where v * 10 gives index 10, one past the array.
        // The min folds that draw into the last bucket, 9.
        ++buckets[std::min(9, static_cast<int>(v * 10))];
    }
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    // With 100000 draws each bucket expects 10000 and may be off by 1000, so 9000 to 11000 passes.
    for (int b : buckets) EXPECT_NEAR(b, n / 10, n / 100);
}

struct RangeCase {
    int lo, hi;
};

class RandomRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RandomRange, RangeGivesEveryWholeNumberFromLoToBelowHiEquallyOften) {
    const auto [lo, hi] = GetParam();
    eng::Random r(11);
    std::map<int, int> seen;
    const int perValue = 4000;
    // The draws grow with the width of the range, so one tolerance fits each case: -3 to 4 has 7
    // values, hence 28000 draws, and each value must come up 4000 times give or take 400.
    const int n = perValue * (hi - lo);
    for (int i = 0; i < n; ++i) ++seen[r.range(lo, hi)];
    // The map holds only numbers that were drawn. The right count of keys, with lo as the smallest
    // and hi - 1 as the largest, means none was missed and none fell outside.
    ASSERT_EQ(seen.size(), static_cast<size_t>(hi - lo));
    EXPECT_EQ(seen.begin()->first, lo);
    EXPECT_EQ(seen.rbegin()->first, hi - 1);
    for (auto& [v, count] : seen) EXPECT_NEAR(count, perValue, perValue / 10) << v;
}

INSTANTIATE_TEST_SUITE_P(Random, RandomRange,
                         ::testing::Values(RangeCase{0, 2}, RangeCase{0, 13}, RangeCase{-3, 4},
                                           RangeCase{1, 7}));

TEST(Random, AnEmptyRangeGivesItsLowEnd) {
    eng::Random r(1);
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    eng::World a{bgtest::options(42)}, b{bgtest::options(42)}, c{bgtest::options(43)};
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.random().range(0, 1000);
        EXPECT_EQ(x, b.random().range(0, 1000));
        EXPECT_EQ(a.random().value(), b.random().value());
        differs |= x != c.random().range(0, 1000);
        // The result is dropped; the call keeps c making the same draws as a, so that x is
        // compared with the same position in c's sequence.
        c.random().value();
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.random().seed(), 42u);
    // Reseeding starts the sequence again.
    eng::Random r(9);
    const float first = r.value();
    r.reseed(9);
    EXPECT_EQ(r.value(), first);
}

} // namespace
