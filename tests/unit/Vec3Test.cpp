#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>

#include "measure/Hermite.h"
#include "measure/Vec3.h"

namespace curvetally {
namespace {

struct DistanceCase {
  Vec3 a;
  Vec3 b;
  double distance;  // both ways round, to the bit
};

TEST(Vec3, DistanceEitherWayRound) {
  const DistanceCase cases[] = {
      {{0, 0, 0}, {3, 4, 0}, 5.0},
      {{-0.5, 10, 3}, {1.5, 7, -3}, 7.0},           // differences 2, 3, 6 with mixed signs
      {{0.125, -4, 0.25}, {8.125, -8, 1.25}, 9.0},  // 8, 4, 1
      {{0.1, -7.25e3, 1e-300}, {0.1, -7.25e3, 1e-300}, 0.0},
      {{3.3e8, 2.0 / 3.0, -4.0}, {3.3e8, 2.0 / 3.0, -4.0}, 0.0},
      {{-0.0, 0.0, -0.0}, {0.0, -0.0, 0.0}, 0.0},
  };
  for (const DistanceCase& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Distance(c.a, c.b)), std::bit_cast<std::uint64_t>(c.distance))
        << c.a.x << " " << c.a.y << " " << c.a.z << " to " << c.b.x << " " << c.b.y << " " << c.b.z;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Distance(c.b, c.a)), std::bit_cast<std::uint64_t>(c.distance))
        << c.b.x << " " << c.b.y << " " << c.b.z << " to " << c.a.x << " " << c.a.y << " " << c.a.z;
  }
}

TEST(Vec3, DistanceAddsSquaresZFirst) {
  // The squares of y and z are each 0.5625 ulp of 1. Added to each other
  // first they make 1.125 ulp, and 1 + 1.125 ulp rounds to 1 + 1 ulp, whose
  // root rounds to 1. Added to x's square one at a time they would round up
  // twice, to 1 + 2 ulp, whose root is 1 + 1 ulp.
  const double tiny = 0.75 * 0x1p-26;
  EXPECT_EQ(Distance({1.0, 0.0, 0.0}, {0.0, tiny, tiny}), 1.0);
  EXPECT_EQ(Distance({0.0, tiny, tiny}, {1.0, 0.0, 0.0}), 1.0);
}

TEST(Vec3, DistanceStaysFiniteWhenOnlyTheSumOfSquaresOverflows) {
  EXPECT_EQ(Distance({0, 0, 0}, {1e200, 0, 0}), 1e200);
  EXPECT_EQ(Distance({-1e300, 0, 0}, {1e300, 0, 0}), 2e300);
  EXPECT_EQ(Distance({0, 0, 0}, {3e300, 4e300, 0}), 5e300);
  EXPECT_EQ(Distance({-DBL_MAX, 0, 0}, {DBL_MAX, 0, 0}), HUGE_VAL);
  EXPECT_EQ(Distance({0, 0, 0}, {HUGE_VAL, 0, 0}), HUGE_VAL);
  EXPECT_TRUE(std::isnan(Distance({0, 0, 0}, {NAN, 0, 0})));
}

TEST(Vec3, ScalarProducts) {
  const Vec3 v{1.5, -2.0, 0x1p-1074};
  const Vec3 one = v * 1.0;
  EXPECT_EQ(one.x, v.x);
  EXPECT_EQ(one.y, v.y);
  EXPECT_EQ(one.z, v.z);
  const Vec3 zero = v * 0.0;
  EXPECT_EQ(zero.x, 0.0);
  EXPECT_EQ(zero.y, 0.0);
  const Vec3 half = v * 0.5;
  EXPECT_EQ(half.x, 0.75);
  EXPECT_EQ(half.y, -1.0);
  EXPECT_EQ(half.z, 0.0);  // halving the smallest subnormal underflows
  Vec3 w = v;
  w *= 2.0;
  EXPECT_EQ(w.x, 3.0);
  EXPECT_EQ(w.y, -4.0);
  EXPECT_EQ(w.z, 0x1p-1073);
  EXPECT_EQ(v.x, 1.5);  // operands of * and + are left alone
  const Vec3 sum = v + Vec3{0.5, 2.0, 0.0};
  EXPECT_EQ(sum.x, 2.0);
  EXPECT_EQ(sum.y, 0.0);
  EXPECT_EQ(v.y, -2.0);
}

struct WeightCase {
  double t;
  double h1, h2, h3, h4;
};

// The weights at 0, 1/2 and 1, exact in any order, and at three parameters
// where the closed forms of h1 and h2 differ from the six steps in the last
// bit; the values are the six steps in doubles, as `weights` in
// tests/reference/curvelength.py forms them.
TEST(HermiteWeights, MatchTheSixStepForms) {
  const WeightCase cases[] = {
      {0.0, 1.0, 0.0, 0.0, 0.0},
      {1.0, 0.0, 1.0, 0.0, 0.0},
      {0.5, 0.5, 0.5, 0.125, -0.125},
      {35 * 0.01, 0.7182499999999999, 0.28175000000000006, 0.14787499999999998, -0.07962500000000002},
      {20 * 0.01, 0.8959999999999999, 0.10400000000000004, 0.128, -0.03200000000000001},
      {99 * 0.01, 0.00029799999999990945, 0.9997020000000001, 9.899999999996023e-05, -0.00980100000000006},
  };
  for (const WeightCase& c : cases) {
    double h1, h2, h3, h4;
    HermiteWeights(c.t, h1, h2, h3, h4);
    EXPECT_EQ(h1, c.h1) << "t = " << c.t;
    EXPECT_EQ(h2, c.h2) << "t = " << c.t;
    EXPECT_EQ(h3, c.h3) << "t = " << c.t;
    EXPECT_EQ(h4, c.h4) << "t = " << c.t;
  }
}

}  // namespace
}  // namespace curvetally
