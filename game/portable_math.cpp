#include "game/portable_math.h"

#include <cmath>

namespace {

constexpr double Pi = 0x1.921fb54442d18p+1;
constexpr double HalfPi = 0x1.921fb54442d18p+0;
constexpr double QuarterPi = 0x1.921fb54442d18p-1;
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double TanEighthPi = 0x1.a827999fcef32p-2;
// pi / 2 in three parts, the first two of 33 bits, so that k times either
// is exact for every k below 2^20 (Cody and Waite's reduction).
constexpr double HalfPiHigh = 0x1.921fb54400000p+0;
constexpr double HalfPiMiddle = 0x1.0b4611a600000p-34;
constexpr double HalfPiLow = 0x1.3198a2e037073p-69;
// Past this the reduction by multiples of pi / 2 would lose k's bits; such
// arguments are first brought below it by an exact fmod.
constexpr double ReductionLimit = 0x1p19;

// Taylor series on |r| <= pi / 4, to the term below double precision.
double sinKernel(double r)
{
    const double r2 = r * r;
    return r + r * r2 *
                   (-1.0 / 6.0 +
                    r2 * (1.0 / 120.0 +
                          r2 * (-1.0 / 5040.0 +
                                r2 * (1.0 / 362880.0 +
                                      r2 * (-1.0 / 39916800.0 +
                                            r2 * (1.0 / 6227020800.0 +
                                                  r2 * (-1.0 / 1307674368000.0 + r2 * (1.0 / 355687428096000.0))))))));
}

double cosKernel(double r)
{
    const double r2 = r * r;
    return 1.0 +
           r2 * (-1.0 / 2.0 +
                 r2 * (1.0 / 24.0 +
                       r2 * (-1.0 / 720.0 +
                             r2 * (1.0 / 40320.0 +
                                   r2 * (-1.0 / 3628800.0 +
                                         r2 * (1.0 / 479001600.0 + r2 * (-1.0 / 87178291200.0 +
                                                                         r2 * (1.0 / 20922789888000.0 +
                                                                               r2 * (-1.0 / 6402373705728000.0)))))))));
}

// x = r + quadrant * pi / 2 with |r| <= about pi / 4; x finite.
double reduce(double x, int* quadrant)
{
    if (std::fabs(x) > ReductionLimit) x = std::fmod(x, 4.0 * HalfPiHigh);
    const double k = std::nearbyint(x * TwoOverPi);
    *quadrant = static_cast<int>(static_cast<long long>(k) & 3);
    return ((x - k * HalfPiHigh) - k * HalfPiMiddle) - k * HalfPiLow;
}

// atan t for t >= 0 (infinity included), in [0, pi / 2].
double atanOfPositive(double t)
{
    const bool inverted = t > 1.0;
    if (inverted) t = 1.0 / t;
    double base = 0.0;
    if (t > TanEighthPi) {
        // atan t = pi / 4 + atan((t - 1) / (t + 1)), with |u| <= tan(pi / 8).
        base = QuarterPi;
        t = (t - 1.0) / (t + 1.0);
    }
    // u - u^3 / 3 + u^5 / 5 - ...: u^2 <= 0.172, so 22 terms reach below
    // double precision.
    const double t2 = t * t;
    constexpr int Terms = 22;
    double sum = 1.0 / (2 * Terms - 1);
    for (int n = Terms - 2; n >= 0; --n) sum = 1.0 / (2 * n + 1) - t2 * sum;
    const double angle = base + t * sum;
    return inverted ? HalfPi - angle : angle;
}

}  // namespace

float portableSinf(float x)
{
    if (std::isnan(x) || std::isinf(x)) return x - x;
    // Below 2^-12 the correctly rounded sine is x itself (and keeps -0).
    if (std::fabs(x) < 0x1p-12f) return x;
    int quadrant = 0;
    const double r = reduce(x, &quadrant);
    switch (quadrant) {
    case 0: return static_cast<float>(sinKernel(r));
    case 1: return static_cast<float>(cosKernel(r));
    case 2: return static_cast<float>(-sinKernel(r));
    default: return static_cast<float>(-cosKernel(r));
    }
}

float portableCosf(float x)
{
    if (std::isnan(x) || std::isinf(x)) return x - x;
    int quadrant = 0;
    const double r = reduce(x, &quadrant);
    switch (quadrant) {
    case 0: return static_cast<float>(cosKernel(r));
    case 1: return static_cast<float>(-sinKernel(r));
    case 2: return static_cast<float>(-cosKernel(r));
    default: return static_cast<float>(sinKernel(r));
    }
}

float portableAtan2f(float y, float x)
{
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool left = std::signbit(x);
    double angle;
    if (y == 0.0f) {
        angle = left ? Pi : 0.0;
    } else if (x == 0.0f) {
        angle = HalfPi;
    } else if (std::isinf(y)) {
        angle = std::isinf(x) ? (left ? 3.0 * QuarterPi : QuarterPi) : HalfPi;
    } else if (std::isinf(x)) {
        angle = left ? Pi : 0.0;
    } else {
        // Both finite and not zero: the quotient of two floats neither
        // overflows nor underflows a double.
        angle = atanOfPositive(std::fabs(static_cast<double>(y)) / std::fabs(static_cast<double>(x)));
        if (left) angle = Pi - angle;
    }
    const float magnitude = static_cast<float>(angle);
    return std::signbit(y) ? -magnitude : magnitude;
}
