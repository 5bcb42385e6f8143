// Small vector helpers shared by the geometry sources; float arithmetic with
// lengths taken as double square roots, as the public members document.
#pragma once

#include "kvplatformutilities/coregraphics.h"
#include "kvplatformutilities/cvqgeometrytypes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace cvqmath {

inline constexpr double kPi = 3.141592653589793;
inline constexpr float kFloatEpsilon = 1.1920929e-07f;

inline CvqFloatPoint add(CvqFloatPoint a, CvqFloatPoint b) { return {a.x + b.x, a.y + b.y}; }
inline CvqFloatPoint sub(CvqFloatPoint a, CvqFloatPoint b) { return {a.x - b.x, a.y - b.y}; }
inline CvqFloatPoint mul(CvqFloatPoint v, float k) { return {v.x * k, v.y * k}; }
inline float dot(CvqFloatPoint a, CvqFloatPoint b) { return a.x * b.x + a.y * b.y; }
inline float vecLength(CvqFloatPoint v) { return static_cast<float>(std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y))); }

inline bool near(CvqFloatPoint a, CvqFloatPoint b, float tolerance)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

// Truncated √(a² + b²), exact for any pair of 32-bit differences: the squares
// and their sum are formed in 128 bits.
inline std::int64_t intLength(std::int64_t a, std::int64_t b)
{
    using U = unsigned __int128;
    const U sum = static_cast<U>(a < 0 ? -a : a) * static_cast<U>(a < 0 ? -a : a)
                + static_cast<U>(b < 0 ? -b : b) * static_cast<U>(b < 0 ? -b : b);
    auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(sum)));
    while (static_cast<U>(r) * r > sum)
        --r;
    while (static_cast<U>(r + 1) * (r + 1) <= sum)
        ++r;
    return static_cast<std::int64_t>(r);
}

inline int clampToInt(std::int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

// The library angle: 0 along -y, growing towards +x, in [0, 2π]. 2π is added
// only where atan2 + π/2 is not positive in the x ≤ 0, y ≤ 0 quarter, so -x
// gives 3π/2 and (0, -1) gives 2π.
template<typename T>
T libraryAngleT(T x, T y)
{
    const T half = static_cast<T>(kPi / 2);
    T a = std::atan2(y, x) + half;
    if (x <= 0 && y <= 0 && a <= 0)
        a += static_cast<T>(2 * kPi);
    return a;
}

inline double libraryAngle(float x, float y)
{
    const double a = static_cast<double>(std::atan2(y, x)) + kPi / 2;
    return (x <= 0 && y <= 0 && a <= 0) ? a + 2 * kPi : a;
}

// The vector from a to the foot of the perpendicular from p on the line ab.
inline CvqFloatPoint projection(CvqFloatPoint p, CvqFloatPoint a, CvqFloatPoint b)
{
    if (near(a, b, 0.001f))
        return {};
    const CvqFloatPoint ab = sub(b, a);
    const float t = dot(sub(p, a), ab) / dot(ab, ab);
    return mul(ab, t);
}

inline float signedArea(const CvqFloatPoint* p, std::size_t n)
{
    if (n == 0)
        return 0;
    float sum = 0;
    for (std::size_t i = 1; i <= n; ++i)
        sum += p[i - 1].x * p[i % n].y - p[i - 1].y * p[i % n].x;
    return sum / 2;
}

inline CGRect toCG(const CvqFloatRect& r) { return CGRectMake(r.x, r.y, r.width, r.height); }
inline CvqFloatRect fromCG(const CGRect& r)
{
    return {static_cast<float>(r.origin.x), static_cast<float>(r.origin.y), static_cast<float>(r.size.width),
            static_cast<float>(r.size.height)};
}

} // namespace cvqmath
