/*
 * Provides stateless numeric and plane-geometry helpers over ints, doubles, float points and float
 * rectangles. Many delegate to small helpers from the private header (vector arithmetic, lengths,
 * nearness, projection) or to CoreGraphics for rectangle and affine-transform work. The line tests
 * build on one another: IsPointOnPolyline uses IsPointOnLine, which uses CalculateDistanceToLine,
 * and IsPolylineCrossingRect uses IsLineCrossingRect, which uses IsLineCrossingLine. Apart from
 * RandomInRange, which draws from random()'s generator, nothing is kept between calls.
 */
#include "kvplatformutilities/cvqmathutilities.h"

#include "cvqmathutilities_p.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace cvqmath;

float CvqMathUtilities::Epsilon = 0.01f;

// ---- Numbers ----

double CvqMathUtilities::Pi()
{
    return kPi;
}

double CvqMathUtilities::RadiansToDegrees(double radians)
{
    return radians * 180.0 / kPi;
}

double CvqMathUtilities::DegreesToRadians(double degrees)
{
    return degrees * kPi / 180.0;
}

int CvqMathUtilities::RoundToNearestInt(double x)
{
    // Adds half with x's sign and then drops the fraction, rounding halves away from zero: 2.5
    // becomes 3.0 and gives 3, -2.5 gives -3, and 2.4 becomes 2.9 and gives 2.
    const double y = x + std::copysign(0.5, x);
    return static_cast<int>(y - std::fmod(y, 1.0));
}

double CvqMathUtilities::RoundToNearest(double x, double step)
{
    if (step == 0)
        return x;
    // Pushes x half a step away from zero, then removes the remainder; for x=7 and step=5, y=9.5
    // and fmod gives 4.5, so the result is 5, and x=-7 gives -5.
    const double y = x + std::copysign(std::fabs(step * 0.5), x);
    return y - std::fmod(y, step);
}

double CvqMathUtilities::SnapAngle(double angle, double step)
{
    return RoundToNearest(angle, step);
}

double CvqMathUtilities::RoundToDecimalPlaces(double x, unsigned long places)
{
    // For places=2 the step is 0.01; when places is so large that pow overflows to infinity, the
    // step becomes 0 and x is returned unrounded.
    const double step = 1.0 / std::pow(10.0, static_cast<double>(places));
    return step != 0 ? RoundToNearest(x, step) : x;
}

double CvqMathUtilities::NormalizeAngle(double angle, double low, double high)
{
    const double span = high - low;
    const double a = angle - low;
    // Wraps the angle into [low, high): with low 0 and high 360, an angle of 370 gives 10, and -10
    // gives 350.
    return a - std::floor(a / span) * span + low;
}

bool CvqMathUtilities::FloatsEqual(float a, float b)
{
    return std::fabs(a - b) < kFloatEpsilon;
}

bool CvqMathUtilities::FloatsEqual(float a, float b, float tolerance)
{
    // The comparison is strict, so a difference equal to tolerance counts as unequal.
    return std::fabs(a - b) < tolerance;
}

bool CvqMathUtilities::FloatsEqual(double a, double b)
{
    return std::fabs(a - b) < 4.440892098500626e-16;
}

bool CvqMathUtilities::FloatsEqual(double a, double b, double tolerance)
{
    return std::fabs(a - b) < tolerance;
}

bool CvqMathUtilities::FloatsBetween(float value, float low, float high, float tolerance)
{
    return low - tolerance <= value && value <= high + tolerance;
}

double CvqMathUtilities::Length(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

int CvqMathUtilities::Length(int a, int b)
{
    return clampToInt(intLength(a, b));
}

int CvqMathUtilities::MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, so 100000·100000/1000 gives 10000000 without overflow; the
    // division truncates toward zero.
    const std::int64_t q = static_cast<std::int64_t>(a) * b / c;
    if (q > INT_MAX || q < INT_MIN)
        return -1;
    return static_cast<int>(q);
}

int CvqMathUtilities::RandomInRange(int low, int high)
{
    const std::int64_t r = random();
    const std::int64_t span = static_cast<std::int64_t>(high) - low;
    // random() yields 0 to 2147483647, so the result runs from low up to high, reaching high only
    // when r is the maximum; with 0 and 10, r=2^30 gives 5.
    return static_cast<int>(low + span * r / 2147483647);
}

// ---- Points and vectors ----

float CvqMathUtilities::Length(CvqFloatPoint v)
{
    return vecLength(v);
}

float CvqMathUtilities::Length(CvqFloatPoint p, CvqFloatPoint q)
{
    return vecLength(sub(p, q));
}

int CvqMathUtilities::Length(CvqIntPoint p, CvqIntPoint q)
{
    // The differences are taken in 64 bits so that coordinates far apart do not overflow before
    // the length is taken.
    return clampToInt(intLength(static_cast<std::int64_t>(p.x) - q.x, static_cast<std::int64_t>(p.y) - q.y));
}

float CvqMathUtilities::SquareLength(const CvqFloatPoint& v)
{
    return v.x * v.x + v.y * v.y;
}

float CvqMathUtilities::DotProduct(const CvqFloatPoint& a, const CvqFloatPoint& b)
{
    return dot(a, b);
}

CvqFloatPoint CvqMathUtilities::Mult(CvqFloatPoint v, float k)
{
    return mul(v, k);
}

bool CvqMathUtilities::PointsEqual(const CvqFloatPoint& a, const CvqFloatPoint& b, float tolerance)
{
    return near(a, b, tolerance);
}

CvqFloatPoint CvqMathUtilities::ExtendVector(CvqFloatPoint a, CvqFloatPoint b, float length)
{
    const CvqFloatPoint d = sub(a, b);
    const float n = vecLength(d);
    // Returns the point at distance length from b along the direction from b to a; b=(0,0),
    // a=(3,4) and length 10 give (6,8). When a equals b, or length is about zero, a comes back
    // unchanged.
    if (n < kFloatEpsilon || std::fabs(length) < kFloatEpsilon)
        return a;
    return add(b, mul(d, length / n));
}

CvqIntPoint CvqMathUtilities::ExtendVector(CvqIntPoint a, CvqIntPoint b, int length)
{
    if (length == 0)
        return a;
    const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
    const std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
    const std::int64_t n = intLength(dx, dy);
    if (n == 0)
        return a;
    // dx · length may pass 63 bits.
    const auto step = [&](std::int64_t d) { return static_cast<std::int64_t>(static_cast<__int128>(d) * length / n); };
    return {static_cast<std::int32_t>(b.x + step(dx)), static_cast<std::int32_t>(b.y + step(dy))};
}

CvqFloatPoint CvqMathUtilities::CalculateNormalFromPointLine(const CvqFloatPoint& p, const CvqFloatPoint& q,
                                                             bool turn, float length)
{
    // Rotates q−p by a quarter turn, the other way when turn is set, and scales it to length;
    // p=(0,0), q=(1,0), turn false and length 5 give about (0,5).
    const float theta = turn ? -static_cast<float>(kPi / 2) : static_cast<float>(kPi / 2);
    const CvqFloatPoint d = sub(q, p);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const CvqFloatPoint v{d.x * c - d.y * s, d.x * s + d.y * c};
    const float n = vecLength(v);
    // When q−p or length is about zero, the perpendicular is added unscaled, with the length of
    // q−p.
    if (n < kFloatEpsilon || std::fabs(length) < kFloatEpsilon)
        return add(p, v);
    return add(p, mul(v, length / n));
}

CvqFloatPoint CvqMathUtilities::CalculateNormalFromPointLine(const CvqFloatPoint& p, const CvqFloatPoint& q,
                                                             const CvqFloatPoint& r, float length)
{
    // When p and q nearly coincide, the direction to r is used instead, with the opposite turn.
    if (near(p, q, 0.001f))
        return CalculateNormalFromPointLine(p, r, false, length);
    return CalculateNormalFromPointLine(p, q, true, length);
}

// ---- Angles and rotation ----

double CvqMathUtilities::CalculateAngle(float x, float y)
{
    return libraryAngle(x, y);
}

double CvqMathUtilities::CalculateAngle(const CvqFloatPoint& v)
{
    return libraryAngle(v.x, v.y);
}

double CvqMathUtilities::CalculateDegreesAngle(float x, float y)
{
    return RadiansToDegrees(libraryAngle(x, y));
}

double CvqMathUtilities::CalculateDegreesAngle(const CvqFloatPoint& v)
{
    return RadiansToDegrees(libraryAngle(v.x, v.y));
}

double CvqMathUtilities::CalculateAngle(const CvqFloatPoint& p1, const CvqFloatPoint& p2, CvqFloatPoint center)
{
    // Measures p2's angle about center from the direction of p1: p2−center is rotated by −alpha so
    // that p1's direction lies on the positive x axis, and the angle of the rotated vector is
    // returned.
    const double alpha = CalculateAngle(sub(p1, center));
    // Through float degrees, as the rotation below works in float.
    const double beta = static_cast<float>(-alpha * 180.0 / kPi) * kPi / 180.0;
    const float c = std::cos(static_cast<float>(beta));
    const float s = std::sin(static_cast<float>(beta));
    const CvqFloatPoint v = sub(p2, center);
    return CalculateAngle(v.x * c - v.y * s, v.x * s + v.y * c);
}

double CvqMathUtilities::CalculateDegreesAngle(const CvqFloatPoint& p1, const CvqFloatPoint& p2, CvqFloatPoint center)
{
    return RadiansToDegrees(CalculateAngle(p1, p2, center));
}

void CvqMathUtilities::RotatePoint(CvqFloatPoint* p, float degrees, CvqFloatPoint center)
{
    if (!p)
        return;
    const float radians = static_cast<float>(degrees * kPi / 180.0);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Rotation about center with x·cos−y·sin and x·sin+y·cos; center (0,0), p=(1,0) and 90 degrees
    // give about (0,1).
    const CvqFloatPoint d = sub(*p, center);
    *p = {center.x + d.x * c - d.y * s, center.y + d.x * s + d.y * c};
}

void CvqMathUtilities::RotatePointsAt(CvqFloatPoint* points, int count, float degrees, CvqFloatPoint center)
{
    if (!points || count <= 0)
        return;
    // The composed transform moves each point by −center, rotates it and moves it back, computed
    // in CGFloat and then narrowed to float.
    CGAffineTransform t = CGAffineTransformMakeTranslation(center.x, center.y);
    t = CGAffineTransformRotate(t, degrees * kPi / 180.0);
    t = CGAffineTransformTranslate(t, -center.x, -center.y);
    for (int i = 0; i < count; ++i) {
        const CGPoint q = CGPointApplyAffineTransform({points[i].x, points[i].y}, t);
        points[i] = {static_cast<float>(q.x), static_cast<float>(q.y)};
    }
}

void CvqMathUtilities::RotatePointAt(CvqFloatPoint* p, float degrees, CvqFloatPoint center)
{
    RotatePointsAt(p, 1, degrees, center);
}

// ---- Rectangles ----

bool CvqMathUtilities::RectsEqual(const CvqFloatRect& a, const CvqFloatRect& b, float tolerance)
{
    // All four components must differ by less than tolerance.
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance
        && std::fabs(a.width - b.width) < tolerance && std::fabs(a.height - b.height) < tolerance;
}

bool CvqMathUtilities::IsPointInRect(const CvqFloatPoint& p, const CvqFloatRect& r)
{
    // Edges count as inside; a rectangle with negative width or height contains no point here.
    return r.x <= p.x && p.x <= r.x + r.width && r.y <= p.y && p.y <= r.y + r.height;
}

bool CvqMathUtilities::RectContains(const CvqFloatRect& outer, const CvqFloatRect& inner, float tolerance)
{
    // A positive tolerance shrinks inner on each side, so inner may stick out of outer by up to
    // tolerance.
    return CGRectContainsRect(toCG(outer), CGRectInset(toCG(inner), tolerance, tolerance));
}

void CvqMathUtilities::UnionRects(CvqFloatRect& r, const CvqFloatRect& other)
{
    // A rectangle with zero width or height counts as empty, so the first union simply takes
    // other.
    if (CGRectIsEmpty(toCG(r)))
        r = other;
    else
        r = fromCG(CGRectUnion(toCG(r), toCG(other)));
}

CvqFloatPoint CvqMathUtilities::ClampPoint(CvqFloatPoint& p, CvqFloatRect& r)
{
    const CGRect g = toCG(r);
    const float minX = static_cast<float>(CGRectGetMinX(g));
    const float minY = static_cast<float>(CGRectGetMinY(g));
    const float maxX = static_cast<float>(CGRectGetMaxX(g));
    const float maxY = static_cast<float>(CGRectGetMaxY(g));
    // Returns a clamped copy; CG's min and max handle negative sizes. Neither p nor r is changed.
    return {p.x < minX ? minX : std::min(maxX, p.x), p.y < minY ? minY : std::min(maxY, p.y)};
}

CvqFloatRect CvqMathUtilities::CalculatePointsBoundingRectangle(const CvqFloatPoint* points, int count)
{
    // No points give the all-zero rectangle; one point gives a zero-size rectangle at that point.
    if (!points || count < 1)
        return {};
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

CvqFloatRect CvqMathUtilities::CalculatePointsBoundingRectangle(const std::vector<CvqFloatPoint>& points)
{
    return CalculatePointsBoundingRectangle(points.data(), static_cast<int>(points.size()));
}

CvqFloatRect CvqMathUtilities::CalculateTransformedRectBoundingRectangle(const CvqFloatRect& r, CGAffineTransform t)
{
    // The identity returns r exactly as given; otherwise the four corners are mapped and boxed, so
    // a 90-degree rotation of (0,0,2,1) gives about (-1,0,1,2).
    if (CGAffineTransformIsIdentity(t))
        return r;
    const CGRect g = toCG(r);
    const float minX = static_cast<float>(CGRectGetMinX(g));
    const float minY = static_cast<float>(CGRectGetMinY(g));
    const float maxX = static_cast<float>(CGRectGetMaxX(g));
    const float maxY = static_cast<float>(CGRectGetMaxY(g));
    const CvqFloatPoint corners[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    CvqFloatPoint mapped[4];
    for (int i = 0; i < 4; ++i) {
        const CGPoint q = CGPointApplyAffineTransform({corners[i].x, corners[i].y}, t);
        mapped[i] = {static_cast<float>(q.x), static_cast<float>(q.y)};
    }
    return CalculatePointsBoundingRectangle(mapped, 4);
}

bool CvqMathUtilities::WidthChangedMore(const CvqFloatSize& before, const CvqFloatSize& after)
{
    const float dw = after.width - before.width;
    const float dh = after.height - before.height;
    // Width shrinking or holding while height grows or holds gives false, including no change at
    // all; width growing while height shrinks gives true.
    if (dw <= 0 && dh >= 0)
        return false;
    if (dw >= 0 && dh <= 0)
        return true;
    // When both grow, width wins ties: (10,10) to (15,12) gives true.
    if (dw > 0) // both grew
        return std::fabs(dw) >= std::fabs(dh);
    // When both shrink, the result is true when height shrank at least as much: (10,10) to (8,5)
    // gives true.
    return std::fabs(dh) >= std::fabs(dw); // both shrank
}

// ---- Lines and polylines ----

CvqFloatPoint CvqMathUtilities::CalculateProjectionToLine(const CvqFloatPoint& p, const CvqFloatPoint& a,
                                                          const CvqFloatPoint& b)
{
    return projection(p, a, b);
}

float CvqMathUtilities::CalculateDistanceToLine(const CvqFloatPoint& p, const CvqFloatPoint& a,
                                                const CvqFloatPoint& b)
{
    // The distance is to the infinite line through a and b, not to the segment.
    return vecLength(sub(sub(p, a), projection(p, a, b)));
}

CvqFloatPoint CvqMathUtilities::FindClosestPointOnLineSegment(const CvqFloatPoint& p, const CvqFloatPoint& a,
                                                              const CvqFloatPoint& b)
{
    const CvqFloatPoint ab = sub(b, a);
    const float len2 = dot(ab, ab);
    if (len2 == 0)
        return a;
    // The projection parameter is clamped to the segment: a=(0,0), b=(10,0) and p=(15,3) give
    // t=1.5, clamped to 1, which yields (10,0). A zero-length segment returns a.
    const float t = std::clamp(dot(sub(p, a), ab) / len2, 0.0f, 1.0f);
    return add(a, mul(ab, t));
}

bool CvqMathUtilities::IsPointOnLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b,
                                     float tolerance)
{
    // The segment's bounding box, grown by tolerance, restricts the infinite-line distance test
    // below to the segment; right and bottom equal the larger coordinate plus tolerance.
    const float left = std::min(a.x, b.x) - tolerance;
    const float top = std::min(a.y, b.y) - tolerance;
    const float right = std::min(a.x, b.x) + std::fabs(b.x - a.x) + tolerance;
    const float bottom = std::min(a.y, b.y) + std::fabs(b.y - a.y) + tolerance;
    if (p.x < left || p.x > right || p.y < top || p.y > bottom)
        return false;
    return CalculateDistanceToLine(p, a, b) <= tolerance;
}

bool CvqMathUtilities::IsPointOnPolyline(const CvqFloatPoint& p, const CvqFloatPoint* points, int count,
                                         float tolerance, bool closed)
{
    if (!points || count <= 0)
        return false;
    // A closed polyline adds the segment from the last point back to the first through the modulo;
    // a single open point has no segments and gives false.
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        if (IsPointOnLine(p, points[i], points[(i + 1) % count], tolerance))
            return true;
    }
    return false;
}

float CvqMathUtilities::IsPointAboveLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b)
{
    // A point at either end gives 0; vertical and horizontal lines give plain coordinate
    // differences, while other lines give a cross product that grows with the segment's length, so
    // only the sign compares across the cases.
    if (near(p, a, kFloatEpsilon) || near(p, b, kFloatEpsilon))
        return 0;
    if (std::fabs(b.x - a.x) < kFloatEpsilon)
        return p.x - a.x;
    if (std::fabs(a.y - b.y) < kFloatEpsilon)
        return a.y - p.y;
    // For a=(0,0), b=(1,1) and p=(0,1), this gives 1·(−1) − (−1)·0 = −1.
    return (b.x - a.x) * (a.y - p.y) - (a.y - b.y) * (p.x - a.x);
}

float CvqMathUtilities::IsPointRightOfLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b)
{
    // Right gives the same value as above, and below and left give its negation.
    return IsPointAboveLine(p, a, b);
}

float CvqMathUtilities::IsPointBelowLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b)
{
    return -IsPointAboveLine(p, a, b);
}

float CvqMathUtilities::IsPointLeftOfLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b)
{
    return -IsPointAboveLine(p, a, b);
}

bool CvqMathUtilities::IsLineCrossingLine(const CvqFloatPoint& a1, const CvqFloatPoint& a2, const CvqFloatPoint& b1,
                                          const CvqFloatPoint& b2, bool endsCount, CvqFloatPoint* crossing)
{
    // Each segment becomes A·x + B·y = C; D=0 means parallel or collinear lines, which never count
    // as crossing.
    const float A1 = a2.y - a1.y, B1 = a1.x - a2.x, C1 = A1 * a1.x + B1 * a1.y;
    const float A2 = b2.y - b1.y, B2 = b1.x - b2.x, C2 = A2 * b1.x + B2 * b1.y;
    const float D = A1 * B2 - B1 * A2;
    if (D == 0)
        return false;
    // For (0,0)–(2,2) against (0,2)–(2,0), D=−8 and the crossing is (1,1).
    const CvqFloatPoint c{(B2 * C1 - B1 * C2) / D, (A1 * C2 - A2 * C1) / D};
    const auto within = [](float v, float e1, float e2) {
        return std::min(e1, e2) - 0.0001f <= v && v <= std::max(e1, e2) + 0.0001f;
    };
    // The crossing must lie within both segments' bounding boxes, with 0.0001 slack.
    if (!within(c.x, a1.x, a2.x) || !within(c.y, a1.y, a2.y) || !within(c.x, b1.x, b2.x)
        || !within(c.y, b1.y, b2.y))
        return false;
    // Without endsCount, a crossing within 0.01 of any of the four endpoints is rejected.
    if (!endsCount) {
        for (const CvqFloatPoint& end : {a1, a2, b1, b2}) {
            if (near(c, end, 0.01f))
                return false;
        }
    }
    if (crossing)
        *crossing = c;
    return true;
}

bool CvqMathUtilities::IsLineCrossingRect(CvqFloatPoint& a, CvqFloatPoint& b, CvqFloatRect& r)
{
    // An endpoint inside the rectangle counts at once; otherwise each of the four edges is tested,
    // with endpoints counting.
    if (IsPointInRect(a, r) || IsPointInRect(b, r))
        return true;
    const CGRect g = toCG(r);
    const float minX = static_cast<float>(CGRectGetMinX(g));
    const float minY = static_cast<float>(CGRectGetMinY(g));
    const float maxX = static_cast<float>(CGRectGetMaxX(g));
    const float maxY = static_cast<float>(CGRectGetMaxY(g));
    const CvqFloatPoint corners[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    for (int i = 0; i < 4; ++i) {
        if (IsLineCrossingLine(corners[i], corners[(i + 1) % 4], a, b, true, nullptr))
            return true;
    }
    return false;
}

bool CvqMathUtilities::IsPolylineCrossingRect(CvqFloatPoint* points, int count, CvqFloatRect& r)
{
    if (!points || count < 2)
        return false;
    // Only consecutive points are joined; the polyline is not closed.
    for (int i = 0; i + 1 < count; ++i) {
        if (IsLineCrossingRect(points[i], points[i + 1], r))
            return true;
    }
    return false;
}

bool CvqMathUtilities::IsRightAngleLineCrossingRect(CvqFloatPoint a, CvqFloatPoint b, CvqFloatRect r)
{
    const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const float minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    const CGRect g = toCG(r);
    const float rMaxX = static_cast<float>(CGRectGetMaxX(g));
    const float rMaxY = static_cast<float>(CGRectGetMaxY(g));
    // Applies to horizontal or vertical segments only. The segment's fixed coordinate must lie in
    // the rectangle's span, edges included, while the other span must overlap strictly, so merely
    // touching ends does not count; a slanted segment gives false.
    if (std::fabs(minY - maxY) < kFloatEpsilon && r.y <= minY && minY <= rMaxY)
        return minX < rMaxX && maxX > r.x;
    if (std::fabs(minX - maxX) < kFloatEpsilon && r.x <= minX && minX <= rMaxX)
        return minY < rMaxY && maxY > r.y;
    return false;
}

CvqFloatPoint CvqMathUtilities::GetPolylineMidpoint(const CvqFloatPoint* points, int count)
{
    if (!points || count < 2)
        return {};
    float total = 0;
    for (int i = 0; i + 1 < count; ++i)
        total += vecLength(sub(points[i + 1], points[i]));
    // Walks to the segment where the running length passes half the total and interpolates within
    // it: (0,0), (4,0), (4,2) has total 6, so k=3/4 on the first segment gives (3,0).
    const float half = total / 2;
    float s = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const float l = vecLength(sub(points[i + 1], points[i]));
        if (s + l > half) {
            const float k = l == 0 ? 0 : (half - s) / l;
            return add(points[i], mul(sub(points[i + 1], points[i]), k));
        }
        s += l;
    }
    // This is reached when every segment has zero length, since none passes half of a zero total.
    return {};
}

float CvqMathUtilities::GetSignedArea(const std::vector<CvqFloatPoint>& points)
{
    return signedArea(points.data(), points.size());
}
