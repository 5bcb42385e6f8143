/*
 * Checks the number, angle, vector, rectangle and line helpers of CvqMathUtilities, which are
 * reached through the alias M, against hand-worked values. Most tests build a table of cases, loop
 * over it and stream the inputs into the failure message so a failing row can be identified. The
 * tests share no state, except that the random test seeds the C library generator with srandom.
 * Several cases cover edge inputs where the expected result is a fixed fallback rather than NaN or
 * an overflowed value: zero counts, coinciding points, zero divisors and values near INT_MAX.
 */
#include <gtest/gtest.h>

#include "kvplatformutilities/cvqmathutilities.h"

#include <numbers>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using M = CvqMathUtilities;

// Halves round away from zero: 7.5 with step 5 is 1.5 steps, which becomes 2 steps, or 10, and
// -7.5 gives -10. A step of 0 gives x back unchanged. RoundToNearestInt and RoundToDecimalPlaces
// follow the same rule, and an infinite scale gives the input back.
TEST(CvqMathUtilitiesNumbers, RoundingTable)
{
    // Each case holds the value to round, the grid step and the expected result.
    struct Case { double x, step, expected; };
    const Case cases[] = {
        {7, 5, 5}, {7.5, 5, 10}, {-7, 5, -5}, {-7.5, 5, -10}, {3.14159, 0, 3.14159}, {0.26, 0.25, 0.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(M::RoundToNearest(c.x, c.step), c.expected, 1e-12) << c.x << " step " << c.step;
    EXPECT_EQ(M::RoundToNearestInt(2.5), 3);
    EXPECT_EQ(M::RoundToNearestInt(-2.5), -3);
    EXPECT_EQ(M::RoundToNearestInt(2.49), 2);
    // 44 lies nearer to 45 than to 0, so it snaps up to the next multiple.
    EXPECT_DOUBLE_EQ(M::SnapAngle(44, 45), 45);
    EXPECT_NEAR(M::RoundToDecimalPlaces(1.23456, 2), 1.23, 1e-12);
    EXPECT_DOUBLE_EQ(M::RoundToDecimalPlaces(1.23456, 400), 1.23456); // 10^400 is infinite
}

// The range is half open: the upper bound 2π maps to the lower bound 0. Values below the range
// gain one period, so -1 becomes 2π-1. Values above lose one, so 190 in [-180, 180) becomes
// 190-360 = -170.
TEST(CvqMathUtilitiesNumbers, NormalizeAngleIntoHalfOpenRange)
{
    EXPECT_DOUBLE_EQ(M::NormalizeAngle(-1, 0, 2 * std::numbers::pi), 2 * std::numbers::pi - 1);
    EXPECT_DOUBLE_EQ(M::NormalizeAngle(2 * std::numbers::pi, 0, 2 * std::numbers::pi), 0);
    EXPECT_DOUBLE_EQ(M::NormalizeAngle(190, -180, 180), -170);
}

// The tolerance test is strict: a difference of exactly 0.5 with tolerance 0.5 is not equal. The
// float overload's default tolerance accepts a 1e-8 difference, while the double overload rejects
// 1e-15. FloatsBetween widens both ends by the tolerance, so 1.05 passes for [0, 1] with 0.1, but
// 1.2 does not.
TEST(CvqMathUtilitiesNumbers, ToleranceComparisonsAreStrict)
{
    EXPECT_FALSE(M::FloatsEqual(1.0f, 1.5f, 0.5f));
    EXPECT_TRUE(M::FloatsEqual(1.0f, 1.4f, 0.5f));
    EXPECT_TRUE(M::FloatsEqual(1.0f, 1.0f + 1e-8f));
    EXPECT_FALSE(M::FloatsEqual(1.0, 1.0 + 1e-15));
    EXPECT_TRUE(M::FloatsBetween(1.05f, 0, 1, 0.1f));
    EXPECT_FALSE(M::FloatsBetween(1.2f, 0, 1, 0.1f));
    EXPECT_FLOAT_EQ(M::Epsilon, 0.01f);
}

// Integer lengths truncate and saturate. For (50000, 50000), √5e9 = 70710.67 becomes 70710. Any
// result above INT_MAX is clamped, including a 4e9 span between two points. The two-point form
// uses the difference, so dx 60000 and dy 80000 give 100000.
TEST(CvqMathUtilitiesNumbers, IntegerLengthsDoNotOverflow)
{
    EXPECT_EQ(M::Length(3, 4), 5);
    EXPECT_EQ(M::Length(-3, 4), 5);
    // 50000² overflows 32 bits.
    EXPECT_EQ(M::Length(50000, 50000), 70710);
    EXPECT_EQ(M::Length(INT_MAX, 0), INT_MAX);
    EXPECT_EQ(M::Length(INT_MAX, INT_MAX), INT_MAX); // 1.41·INT_MAX does not fit
    EXPECT_EQ(M::Length(CvqIntPoint{-2000000000, 0}, CvqIntPoint{2000000000, 0}), INT_MAX);
    EXPECT_EQ(M::Length(CvqIntPoint{-60000, 0}, CvqIntPoint{0, 80000}), 100000);
    EXPECT_DOUBLE_EQ(M::Length(3.0, 4.0), 5.0);
}

// 1e6·1e6 = 1e12 only fits in a 64-bit intermediate. Division truncates toward zero, so -7/2 gives
// -3. A zero divisor and a quotient above INT_MAX both return -1.
TEST(CvqMathUtilitiesNumbers, MulDivTruncatesAndRefusesZeroAndOverflow)
{
    EXPECT_EQ(M::MulDiv(1000000, 1000000, 1000000), 1000000); // 64-bit product
    EXPECT_EQ(M::MulDiv(7, 1, 2), 3);
    EXPECT_EQ(M::MulDiv(-7, 1, 2), -3);
    EXPECT_EQ(M::MulDiv(5, 5, 0), -1);
    EXPECT_EQ(M::MulDiv(INT_MAX, INT_MAX, 1), -1);
}

// Both bounds are inclusive, and equal bounds return that bound. Seeding with srandom(7) makes the
// 2000 draws repeatable between runs. The full int range is only exercised, because its span
// exceeds 32 bits.
TEST(CvqMathUtilitiesNumbers, RandomInRangeStaysInRange)
{
    EXPECT_EQ(M::RandomInRange(5, 5), 5);
    srandom(7);
    for (int i = 0; i < 2000; ++i) {
        const int v = M::RandomInRange(0, 100);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 100);
    }
    for (int i = 0; i < 200; ++i) {
        const int v = M::RandomInRange(INT_MIN, INT_MAX);
        (void)v; // the span passes 32 bits and must not wrap into UB
    }
}

// Angles are measured from -y clockwise on a y-down screen: +x is π/2, +y is π, and -x is 3π/2.
// Straight up gives 2π rather than 0. The zero vector gives π/2.
TEST(CvqMathUtilitiesAngles, LibraryAngleTable)
{
    struct Case { float x, y; double expected; };
    const Case cases[] = {
        {0, -1, 2 * std::numbers::pi},          // along -y: 2π, as the x ≤ 0, y ≤ 0 rule adds
        {1, 0, std::numbers::pi / 2},           // +x
        {0, 1, std::numbers::pi},               // +y
        {-1, 0, 3 * std::numbers::pi / 2},      // -x stays 3π/2
        {-1, -1, 7 * std::numbers::pi / 4},
        {1, -1, std::numbers::pi / 4},
        {-1, 1, 5 * std::numbers::pi / 4},
        {0, 0, std::numbers::pi / 2},           // the zero vector stays in range
    };
    // Each case also checks the range [0, 2π] and that the degree form equals radians·180/π.
    for (const Case& c : cases) {
        const double a = M::CalculateAngle(c.x, c.y);
        EXPECT_NEAR(a, c.expected, 1e-6) << c.x << "," << c.y;
        EXPECT_GE(a, 0);
        EXPECT_LE(a, 2 * std::numbers::pi + 1e-6);
        EXPECT_NEAR(M::CalculateDegreesAngle(CvqFloatPoint{c.x, c.y}), c.expected * 180 / std::numbers::pi, 1e-4);
    }
}

// The angle runs from the first ray, a-o, to the second ray, b-o. With (1,0) then (0,1) this is
// π/2, and swapping them gives 3π/2, so the order of arguments matters.
TEST(CvqMathUtilitiesAngles, RelativeAngleFromFirstRay)
{
    const CvqFloatPoint o{10, 10};
    EXPECT_NEAR(M::CalculateAngle(CvqFloatPoint{11, 10}, CvqFloatPoint{10, 11}, o), std::numbers::pi / 2, 1e-5);
    EXPECT_NEAR(M::CalculateAngle(CvqFloatPoint{10, 11}, CvqFloatPoint{11, 10}, o), 3 * std::numbers::pi / 2, 1e-5);
    EXPECT_NEAR(M::CalculateDegreesAngle(CvqFloatPoint{11, 10}, CvqFloatPoint{9, 10}, o), 180, 1e-3);
}

// Rotation uses degrees about the given centre. For (2,1) about (1,1), the offset (1,0) turns by
// +90° into (0,1), giving (1,2). The array form applies the same rotation to each point.
TEST(CvqMathUtilitiesAngles, RotationAboutACentre)
{
    CvqFloatPoint p{2, 1};
    M::RotatePoint(&p, 90, {1, 1});
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);

    CvqFloatPoint pts[2] = {{2, 1}, {1, 0}};
    M::RotatePointsAt(pts, 2, 90, {1, 1});
    EXPECT_NEAR(pts[0].x, 1, 1e-6);
    EXPECT_NEAR(pts[0].y, 2, 1e-6);
    EXPECT_NEAR(pts[1].x, 2, 1e-6);
    EXPECT_NEAR(pts[1].y, 1, 1e-6);

    CvqFloatPoint q{5, 5};
    // A count of 0 touches no point, so q keeps x = 5 for the 180° check below.
    M::RotatePointsAt(&q, 0, 45, {0, 0}); // count 0: untouched
    EXPECT_EQ(q.x, 5);
    M::RotatePointAt(&q, 180, {0, 0});
    EXPECT_NEAR(q.x, -5, 1e-5);
    EXPECT_NEAR(q.y, -5, 1e-5);
}

// ExtendVector returns the point at the given length from the second point toward the first: from
// (0,0) toward (10,0) with length 3 this is (3,0). When the two points coincide, the first point
// comes back unchanged in both the float and the int form.
TEST(CvqMathUtilitiesVectors, ExtendAndNormals)
{
    const CvqFloatPoint e = M::ExtendVector(CvqFloatPoint{10, 0}, CvqFloatPoint{0, 0}, 3);
    EXPECT_FLOAT_EQ(e.x, 3);
    EXPECT_FLOAT_EQ(e.y, 0);
    const CvqFloatPoint same = M::ExtendVector(CvqFloatPoint{1, 1}, CvqFloatPoint{1, 1}, 3);
    EXPECT_FLOAT_EQ(same.x, 1);

    const CvqIntPoint ie = M::ExtendVector(CvqIntPoint{0, 10}, CvqIntPoint{0, 0}, 4);
    EXPECT_EQ(ie.x, 0);
    EXPECT_EQ(ie.y, 4);
    EXPECT_EQ(M::ExtendVector(CvqIntPoint{7, 7}, CvqIntPoint{7, 7}, 4).x, 7);
    // Far points: the 64-bit product must not wrap.
    const CvqIntPoint far = M::ExtendVector(CvqIntPoint{2000000000, 0}, CvqIntPoint{-2000000000, 0}, 2000000000);
    // The offset here is 4e9, which exceeds int. From -2e9, moving 2e9 along it lands on 0.
    EXPECT_EQ(far.x, 0);

    // Right of travel along +x on a y-down screen is +y with turn false.
    const CvqFloatPoint n1 = M::CalculateNormalFromPointLine(CvqFloatPoint{0, 0}, CvqFloatPoint{10, 0}, false, 2);
    // With turn false the normal of travel along +x points to +y, and with turn true it points to
    // -y. In both cases its length is the last argument.
    EXPECT_NEAR(n1.x, 0, 1e-5);
    EXPECT_NEAR(n1.y, 2, 1e-5);
    const CvqFloatPoint n2 = M::CalculateNormalFromPointLine(CvqFloatPoint{0, 0}, CvqFloatPoint{10, 0}, true, 2);
    EXPECT_NEAR(n2.y, -2, 1e-5);
    // The previous-point form gives the same side as the next-point form.
    const CvqFloatPoint viaPrev = M::CalculateNormalFromPointLine(CvqFloatPoint{0, 0}, CvqFloatPoint{0, 0},
                                                                  CvqFloatPoint{-10, 0}, 2);
    // Here the travel is given by a previous point at (-10,0), which is again +x travel, and the
    // result is expected on the turn-true side.
    EXPECT_NEAR(viaPrev.x, n2.x, 1e-5);
    EXPECT_NEAR(viaPrev.y, n2.y, 1e-5);
}

// Containment includes the right and bottom edges, so (10,5) lies inside a 10×5 rectangle. With
// tolerance 1, a rectangle shifted 0.5 to the left still counts as contained, but one shifted 2
// does not.
TEST(CvqMathUtilitiesRects, ContainmentUnionAndBounds)
{
    const CvqFloatRect r{0, 0, 10, 5};
    EXPECT_TRUE(M::IsPointInRect({10, 5}, r));
    EXPECT_TRUE(M::IsPointInRect({0, 0}, r));
    EXPECT_FALSE(M::IsPointInRect({10.01f, 5}, r));
    EXPECT_TRUE(M::RectContains(r, r, 0));
    EXPECT_TRUE(M::RectContains(r, {-0.5f, 0, 10, 5}, 1));
    EXPECT_FALSE(M::RectContains(r, {-2, 0, 10, 5}, 1));
    EXPECT_TRUE(M::RectsEqual(r, {0.001f, 0, 10, 5}, 0.01f));

    // A zero rectangle is replaced by the first rectangle rather than grown to include (0,0). The
    // union of (5,5,1,1) and (0,0,2,2) then spans 0 to 6 on both axes.
    CvqFloatRect u{};
    M::UnionRects(u, {5, 5, 1, 1}); // empty: replaced
    EXPECT_FLOAT_EQ(u.x, 5);
    M::UnionRects(u, {0, 0, 2, 2});
    EXPECT_FLOAT_EQ(u.x, 0);
    EXPECT_FLOAT_EQ(u.width, 6);
    EXPECT_FLOAT_EQ(u.height, 6);

    CvqFloatRect negative{10, 10, -10, -10}; // standardised to (0, 0, 10, 10)
    CvqFloatPoint outside{-3, 20};
    // After the negative size is standardised, the rectangle spans 0 to 10. So x = -3 clamps to 0
    // and y = 20 clamps to 10.
    const CvqFloatPoint c = M::ClampPoint(outside, negative);
    EXPECT_FLOAT_EQ(c.x, 0);
    EXPECT_FLOAT_EQ(c.y, 10);

    // No points give a zero rectangle, and one point gives a zero-size rectangle at that point.
    // The three points below span x from -2 to 4 and y from -1 to 5.
    EXPECT_FLOAT_EQ(M::CalculatePointsBoundingRectangle(nullptr, 0).width, 0);
    const CvqFloatPoint one{3, 4};
    const CvqFloatRect b1 = M::CalculatePointsBoundingRectangle(&one, 1);
    EXPECT_FLOAT_EQ(b1.x, 3);
    EXPECT_FLOAT_EQ(b1.y, 4);
    EXPECT_FLOAT_EQ(b1.width, 0);
    const CvqFloatRect b = M::CalculatePointsBoundingRectangle(std::vector<CvqFloatPoint>{{1, 5}, {-2, 3}, {4, -1}});
    EXPECT_FLOAT_EQ(b.x, -2);
    EXPECT_FLOAT_EQ(b.y, -1);
    EXPECT_FLOAT_EQ(b.width, 6);
    EXPECT_FLOAT_EQ(b.height, 6);
}

// A π/2 rotation maps (x,y) to (-y,x). The corners (10,0), (10,20) and (0,20) become (0,10),
// (-20,10) and (-20,0), so the box is (-20, 0, 20, 10). A translation only moves the origin.
TEST(CvqMathUtilitiesRects, TransformedBoundingRectangle)
{
    const CvqFloatRect r{0, 0, 10, 20};
    const CvqFloatRect same = M::CalculateTransformedRectBoundingRectangle(r, CGAffineTransformIdentity);
    EXPECT_FLOAT_EQ(same.height, 20);
    const CvqFloatRect rotated = M::CalculateTransformedRectBoundingRectangle(r, CGAffineTransformMakeRotation(std::numbers::pi / 2));
    EXPECT_NEAR(rotated.x, -20, 1e-4);
    EXPECT_NEAR(rotated.y, 0, 1e-4);
    EXPECT_NEAR(rotated.width, 20, 1e-4);
    EXPECT_NEAR(rotated.height, 10, 1e-4);
    const CvqFloatRect moved =
        M::CalculateTransformedRectBoundingRectangle(r, CGAffineTransformMakeTranslation(5, -5));
    EXPECT_FLOAT_EQ(moved.x, 5);
    EXPECT_FLOAT_EQ(moved.y, -5);
}

// This table fixes a signed comparison. A width shrink of 5 against a height shrink of 2 gives
// false, equal growth of 2 each gives true, and no change at all gives false.
TEST(CvqMathUtilitiesRects, WidthChangedMoreTable)
{
    struct Case { CvqFloatSize before, after; bool expected; };
    const Case cases[] = {
        {{10, 10}, {10, 10}, false}, {{10, 10}, {8, 12}, false}, {{10, 10}, {12, 8}, true},
        {{10, 10}, {15, 12}, true},  {{10, 10}, {12, 15}, false}, {{10, 10}, {5, 8}, false},
        {{10, 10}, {8, 5}, true},    {{10, 10}, {12, 12}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::WidthChangedMore(c.before, c.after), c.expected)
            << c.after.width << "x" << c.after.height;
}

TEST(CvqMathUtilitiesLines, ProjectionDistanceAndClosestPoint)
{
    // The projection goes onto the infinite line through a and b, so (3,4) drops to (3,0) at
    // distance 4. When a and b coincide, the distance is measured to a, which is 5 here.
    const CvqFloatPoint proj = M::CalculateProjectionToLine({3, 4}, {0, 0}, {10, 0});
    EXPECT_FLOAT_EQ(proj.x, 3);
    EXPECT_FLOAT_EQ(proj.y, 0);
    EXPECT_FLOAT_EQ(M::CalculateDistanceToLine({3, 4}, {0, 0}, {10, 0}), 4);
    EXPECT_FLOAT_EQ(M::CalculateDistanceToLine({3, 4}, {0, 0}, {0, 0}), 5); // coinciding: to a
    // The closest point on a segment clamps to its end points. A zero-length segment returns that
    // point without NaN.
    const CvqFloatPoint beyond = M::FindClosestPointOnLineSegment({20, 3}, {0, 0}, {10, 0});
    EXPECT_FLOAT_EQ(beyond.x, 10);
    const CvqFloatPoint before = M::FindClosestPointOnLineSegment({-5, 3}, {0, 0}, {10, 0});
    EXPECT_FLOAT_EQ(before.x, 0);
    const CvqFloatPoint degenerate = M::FindClosestPointOnLineSegment({-5, 3}, {1, 1}, {1, 1});
    EXPECT_FLOAT_EQ(degenerate.x, 1);
    EXPECT_FALSE(std::isnan(degenerate.y));
}

TEST(CvqMathUtilitiesLines, PointOnLineAndPolyline)
{
    // A point must lie within the tolerance of the line and inside the segment's bounding box.
    // (12,0) is on the line but fails the box test.
    EXPECT_TRUE(M::IsPointOnLine({5, 0.5f}, {0, 0}, {10, 0}, 1));
    EXPECT_FALSE(M::IsPointOnLine({12, 0}, {0, 0}, {10, 0}, 1)); // beyond the segment's box
    EXPECT_FALSE(M::IsPointOnLine({5, 2}, {0, 0}, {10, 0}, 1));
    const CvqFloatPoint square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The last flag adds the side from the last point back to the first. (0,5) lies only on that
    // closing side. A single point forms no segment.
    EXPECT_TRUE(M::IsPointOnPolyline({10, 5}, square, 4, 0.5f, false));
    EXPECT_FALSE(M::IsPointOnPolyline({0, 5}, square, 4, 0.5f, false)); // the closing side
    EXPECT_TRUE(M::IsPointOnPolyline({0, 5}, square, 4, 0.5f, true));
    EXPECT_FALSE(M::IsPointOnPolyline({0, 0}, square, 1, 0.5f, false)); // one point: no segment
}

// All four side tests share one signed value: Right equals Above, while Below and Left are its
// negation. For a→b along +x, points with smaller y are positive. A point on the line gives 0.
TEST(CvqMathUtilitiesLines, SideOfLineTable)
{
    struct Case { CvqFloatPoint p, a, b; int sign; };
    const Case cases[] = {
        {{5, -1}, {0, 0}, {10, 0}, +1}, // above a horizontal line (smaller y)
        {{5, 1}, {0, 0}, {10, 0}, -1},
        {{1, 5}, {0, 0}, {0, 10}, +1},  // right of a vertical line
        {{-1, 5}, {0, 0}, {0, 10}, -1},
        {{0, -5}, {0, 0}, {10, 10}, +1}, // above a slanted line
        {{0, 0}, {0, 0}, {10, 10}, 0},  // on an end point
    };
    for (const Case& c : cases) {
        const float v = M::IsPointAboveLine(c.p, c.a, c.b);
        // The subtraction of two comparisons turns the float into -1, 0 or +1.
        EXPECT_EQ((v > 0) - (v < 0), c.sign) << c.p.x << "," << c.p.y;
        EXPECT_EQ(M::IsPointRightOfLine(c.p, c.a, c.b), v);
        EXPECT_EQ(M::IsPointBelowLine(c.p, c.a, c.b), -v);
        EXPECT_EQ(M::IsPointLeftOfLine(c.p, c.a, c.b), -v);
    }
}

// The crossing point is written through the last pointer, which may be nullptr. The fifth flag
// decides whether touching at a shared end point counts. Collinear, overlapping segments are
// reported as not crossing.
TEST(CvqMathUtilitiesLines, CrossingLines)
{
    CvqFloatPoint x{};
    EXPECT_TRUE(M::IsLineCrossingLine({0, 0}, {10, 10}, {0, 10}, {10, 0}, false, &x));
    EXPECT_FLOAT_EQ(x.x, 5);
    EXPECT_FLOAT_EQ(x.y, 5);
    // Meeting only at a shared end point.
    EXPECT_TRUE(M::IsLineCrossingLine({0, 0}, {10, 0}, {10, 0}, {10, 10}, true, nullptr));
    EXPECT_FALSE(M::IsLineCrossingLine({0, 0}, {10, 0}, {10, 0}, {10, 10}, false, nullptr));
    // Collinear and overlapping: parallel, no crossing.
    EXPECT_FALSE(M::IsLineCrossingLine({0, 0}, {10, 0}, {5, 0}, {15, 0}, true, nullptr));
    // The lines cross, the segments do not.
    EXPECT_FALSE(M::IsLineCrossingLine({0, 0}, {1, 1}, {0, 10}, {10, 0}, true, nullptr));
}

// A segment crosses when it passes through the rectangle or starts inside it. A segment that
// passes beside the rectangle does not cross. A polyline crosses if any of its segments does, and
// a single point never does.
TEST(CvqMathUtilitiesLines, CrossingRectangles)
{
    CvqFloatRect r{0, 0, 10, 10};
    CvqFloatPoint a{-5, 5}, b{15, 5};
    EXPECT_TRUE(M::IsLineCrossingRect(a, b, r));
    CvqFloatPoint c{-5, -5}, d{-1, 20};
    EXPECT_FALSE(M::IsLineCrossingRect(c, d, r));
    CvqFloatPoint in{5, 5}, out{50, 50};
    EXPECT_TRUE(M::IsLineCrossingRect(in, out, r));

    CvqFloatPoint one[1] = {{5, 5}};
    EXPECT_FALSE(M::IsPolylineCrossingRect(one, 1, r));
    CvqFloatPoint poly[3] = {{-5, -5}, {-5, 20}, {20, 20}};
    EXPECT_FALSE(M::IsPolylineCrossingRect(poly, 3, r));
    CvqFloatPoint poly2[3] = {{-5, -5}, {-5, 5}, {20, 5}};
    EXPECT_TRUE(M::IsPolylineCrossingRect(poly2, 3, r));

    // Only axis-parallel segments are tested, and the test is strict: ending exactly on the edge x
    // = 0 does not count. A slanted segment is rejected even when it passes through the rectangle.
    EXPECT_TRUE(M::IsRightAngleLineCrossingRect({-5, 5}, {5, 5}, r));
    EXPECT_FALSE(M::IsRightAngleLineCrossingRect({-5, 5}, {0, 5}, r)); // touches only: strict
    EXPECT_TRUE(M::IsRightAngleLineCrossingRect({5, -5}, {5, 1}, r));
    EXPECT_FALSE(M::IsRightAngleLineCrossingRect({-5, -5}, {15, 15}, r)); // slanted never
}

// The midpoint lies at half of the total length. For l the segments are 10 and 10, so the halfway
// point of 10 is the corner (10,0). For l2 the segments are 4 and 2, so the halfway point of 3 is
// (3,0). A single point or a zero-length polyline gives x = 0.
TEST(CvqMathUtilitiesLines, PolylineMidpointAndSignedArea)
{
    const CvqFloatPoint l[3] = {{0, 0}, {10, 0}, {10, 10}};
    const CvqFloatPoint mid = M::GetPolylineMidpoint(l, 3);
    EXPECT_FLOAT_EQ(mid.x, 10);
    EXPECT_FLOAT_EQ(mid.y, 0);
    const CvqFloatPoint l2[3] = {{0, 0}, {4, 0}, {4, 2}};
    const CvqFloatPoint mid2 = M::GetPolylineMidpoint(l2, 3);
    EXPECT_FLOAT_EQ(mid2.x, 3);
    EXPECT_FLOAT_EQ(M::GetPolylineMidpoint(l, 1).x, 0);
    const CvqFloatPoint zero[2] = {{3, 3}, {3, 3}};
    EXPECT_FLOAT_EQ(M::GetPolylineMidpoint(zero, 2).x, 0);

    // The sign of the area follows the order of the points. The unit square gives +1, its reverse
    // gives -1, and no points give 0.
    const std::vector<CvqFloatPoint> sq{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_FLOAT_EQ(M::GetSignedArea(sq), 1);
    EXPECT_FLOAT_EQ(M::GetSignedArea({sq.rbegin(), sq.rend()}), -1);
    EXPECT_FLOAT_EQ(M::GetSignedArea({}), 0);
}

} // namespace
