#include "game/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "tests/lcg.h"

namespace {

// Distance in units in the last place between two floats of the same sign.
std::int64_t ulpsApart(float a, float b)
{
    std::int32_t ia, ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    return std::llabs(static_cast<std::int64_t>(ia) - ib);
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// Zeros, infinities and NaN answer as the C library's functions do, signs
// of zero included: the racket code takes the angle of vectors with zero
// components.
TEST(PortableMath, SpecialValues)
{
    const struct {
        float y, x, angle;
    } atan2Cases[] = {
        {0.0f, 0.0f, 0.0f},         {-0.0f, 0.0f, -0.0f},
        {0.0f, -0.0f, 3.14159274f}, {-0.0f, -0.0f, -3.14159274f},
        {0.0f, -2.0f, 3.14159274f}, {-0.0f, 5.0f, -0.0f},
        {1.0f, 0.0f, 1.57079637f},  {-1.0f, -0.0f, -1.57079637f},
        {Inf, 1.0f, 1.57079637f},   {Inf, Inf, 0.785398185f},
        {Inf, -Inf, 2.3561945f},    {-Inf, -Inf, -2.3561945f},
        {1.0f, Inf, 0.0f},          {-1.0f, -Inf, -3.14159274f},
        {1.0f, 1.0f, 0.785398185f}, {1.0f, -1.0f, 2.3561945f},
        {-1e-30f, 1e30f, -0.0f},    {1e30f, 1e-30f, 1.57079637f},
    };
    for (const auto& c : atan2Cases)
        EXPECT_TRUE(sameBits(portableAtan2f(c.y, c.x), c.angle))
            << "atan2(" << c.y << ", " << c.x << ") = " << portableAtan2f(c.y, c.x);
    EXPECT_TRUE(std::isnan(portableAtan2f(NaN, 1.0f)));
    EXPECT_TRUE(std::isnan(portableAtan2f(1.0f, NaN)));

    EXPECT_TRUE(sameBits(portableSinf(0.0f), 0.0f));
    EXPECT_TRUE(sameBits(portableSinf(-0.0f), -0.0f));
    EXPECT_TRUE(sameBits(portableSinf(1e-20f), 1e-20f));
    EXPECT_EQ(portableCosf(0.0f), 1.0f);
    EXPECT_EQ(portableCosf(-0.0f), 1.0f);
    for (float x : {Inf, -Inf, NaN}) {
        EXPECT_TRUE(std::isnan(portableSinf(x)));
        EXPECT_TRUE(std::isnan(portableCosf(x)));
    }
}

// Against the double-precision functions rounded to float: never more than
// one unit in the last place apart, and nearly always the same float, over
// the angles the match makes and beyond (every quadrant, both signs, the
// multiples of pi / 2 where the reduction cancels).
TEST(PortableMath, CloseToDoublePrecision)
{
    Lcg random{20261220};
    int differing = 0;
    constexpr int Samples = 300000;
    for (int i = 0; i < Samples; ++i) {
        const float range = i % 3 == 0 ? 10.0f : (i % 3 == 1 ? 1000.0f : 500000.0f);
        const float x = random.uniform(-range, range);
        const float y = random.uniform(-2.0f, 2.0f) * (i % 5 == 0 ? 1e-6f : 1.0f);
        const float expected[3] = {static_cast<float>(std::sin(static_cast<double>(x))),
                                   static_cast<float>(std::cos(static_cast<double>(x))),
                                   static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)))};
        const float actual[3] = {portableSinf(x), portableCosf(x), portableAtan2f(y, x)};
        for (int k = 0; k < 3; ++k) {
            ASSERT_LE(ulpsApart(actual[k], expected[k]), 1) << "function " << k << " at " << x << ", " << y;
            differing += actual[k] != expected[k];
        }
    }
    EXPECT_LT(differing, Samples * 3 / 10000) << differing << " results one unit apart";
    for (int k = 1; k < 8; ++k) {
        const float nearMultiple = static_cast<float>(k * 1.5707963267948966);
        EXPECT_LE(
            ulpsApart(portableSinf(nearMultiple), static_cast<float>(std::sin(static_cast<double>(nearMultiple)))), 1);
        EXPECT_LE(
            ulpsApart(portableCosf(nearMultiple), static_cast<float>(std::cos(static_cast<double>(nearMultiple)))), 1);
    }
}
