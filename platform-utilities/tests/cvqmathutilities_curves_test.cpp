#include <gtest/gtest.h>

#include "kvplatformutilities/cvqmathutilities.h"

#include <numbers>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using M = CvqMathUtilities;

void expectPoint(CvqFloatPoint actual, CvqFloatPoint expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(CvqMathUtilitiesEdges, RectangleEdgePointTable)
{
    struct Case { CvqFloatPoint direction; float grow; CvqFloatPoint expected; };
    const Case cases[] = {
        {{1, 0}, 0, {100, 25}},
        {{-1, 0}, 0, {0, 25}},
        {{0, 0}, 0, {50, 50}},   // the zero vector counts as vertical, downwards
        {{0, -1}, 0, {50, 0}},
        {{1, 1}, 0, {75, 50}},   // bottom side
        {{4, 1}, 0, {100, 37.5f}}, // right side
        {{-4, -1}, 0, {0, 12.5f}}, // left side
        {{-1, -1}, 0, {25, 0}},  // top side
        {{1, 0}, 5, {105, 25}},  // grown
    };
    for (const Case& c : cases)
        expectPoint(M::GetRectangleEdgePoint({0, 0, 100, 50}, c.direction, c.grow), c.expected);
}

// Axis-parallel and zero directions end in the middle of the side they face,
// also from an origin off the centre; other directions stay on the ray.
TEST(CvqMathUtilitiesEdges, RectangleEdgePointFromAnOriginOffTheCentre)
{
    struct Case { CvqFloatRect r; CvqFloatPoint direction, origin; float grow; CvqFloatPoint expected; };
    const Case cases[] = {
        {{0, 0, 100, 50}, {1, 0}, {10, 10}, 0, {100, 25}},
        {{0, 0, 100, 50}, {-1, 0}, {10, 10}, 0, {0, 25}},
        {{0, 0, 100, 50}, {0, 1}, {10, 10}, 0, {50, 50}},
        {{0, 0, 100, 50}, {0, -1}, {90, 40}, 0, {50, 0}},
        {{0, 0, 100, 50}, {0, 0}, {10, 10}, 0, {50, 50}},     // zero: vertical, downwards
        {{0, 0, 100, 50}, {0, 0}, {90, 2}, 0, {50, 50}},
        {{0, 0, 100, 50}, {3, 0}, {70, 45}, 4, {104, 25}},    // grown; length does not matter
        {{0, 0, 100, 50}, {0, -2}, {70, 45}, 4, {50, -4}},
        {{-20, 10, 40, 20}, {-1, 0}, {15, 12}, 0, {-20, 20}}, // off the axes
        {{-20, 10, 40, 20}, {0, 1}, {-15, 28}, 1, {0, 31}},
        // Not axis-parallel: the ray itself meets the side.
        {{0, 0, 100, 50}, {1, 1}, {10, 10}, 0, {50, 50}},
        {{0, 0, 100, 50}, {4, 1}, {10, 10}, 0, {100, 32.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction (" << c.direction.x << ", " << c.direction.y << ") origin ("
                                        << c.origin.x << ", " << c.origin.y << ")");
        expectPoint(M::GetRectangleEdgePoint(c.r, c.direction, c.origin, c.grow), c.expected);
    }
}

TEST(CvqMathUtilitiesEdges, EllipseEdgePointTable)
{
    const float r45 = 10 / std::sqrt(2.0f);
    struct Case { CvqFloatRect r; CvqFloatPoint direction, origin; float grow; CvqFloatPoint expected; };
    const Case cases[] = {
        {{-10, -10, 20, 20}, {1, 1}, {0, 0}, 0, {r45, r45}},
        {{-10, -10, 20, 20}, {0, 1}, {0, 0}, 0, {0, 10}},
        {{-10, -10, 20, 20}, {0, -1}, {0, 0}, 0, {0, -10}},
        {{-10, -10, 20, 20}, {-1, 0}, {0, 0}, 2, {-12, 0}},
        // A vertical ray off the centre line meets the circle at its own x.
        {{-10, -10, 20, 20}, {0, 1}, {6, 0}, 0, {6, 8}},
        {{-10, -10, 20, 20}, {0, -1}, {-6, 0}, 0, {-6, -8}},
        // An ellipse twice as wide as high, from the centre along +x.
        {{0, 0, 40, 20}, {1, 0}, {20, 10}, 0, {40, 10}},
        // Origin outside the ellipse: origin back.
        {{-10, -10, 20, 20}, {1, 0}, {20, 20}, 0, {20, 20}},
        // No area: origin back, no NaN.
        {{5, 5, 0, 0}, {1, 1}, {5, 5}, 0, {5, 5}},
        {{5, 5, 0, 10}, {1, 0}, {5, 10}, 0, {5, 10}},
    };
    for (const Case& c : cases) {
        const CvqFloatPoint e = M::GetEllipseEdgePoint(c.r, c.direction, c.origin, c.grow);
        expectPoint(e, c.expected, 1e-3f);
    }
    // A zero-size rectangle with a grow is a circle of that radius.
    expectPoint(M::GetEllipseEdgePoint({5, 5, 0, 0}, {1, 0}, 3), {8, 5});
}

TEST(CvqMathUtilitiesEdges, PathEdgePointOfACircle)
{
    QPainterPath circle;
    circle.addEllipse(QPointF(50, 50), 20, 20);
    for (int deg = 0; deg < 360; deg += 30) {
        const float a = static_cast<float>(deg * std::numbers::pi / 180);
        const CvqFloatPoint e = M::GetPathEdgePoint(&circle, {std::cos(a), std::sin(a)}, 0);
        EXPECT_NEAR(std::hypot(e.x - 50, e.y - 50), 20, 0.2) << deg;
    }
}

TEST(CvqMathUtilitiesEdges, PathEdgePointEndsForAnyTolerance)
{
    QPainterPath square;
    square.addRect(0, 0, 10, 10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float tolerance : {0.0f, -1.0f, nan, 1e-30f}) {
        const CvqFloatPoint e = M::GetPathEdgePoint(&square, {1, 0}, {5, 5}, tolerance, 0);
        EXPECT_NEAR(e.x, 10, 1e-3) << tolerance;
        EXPECT_NEAR(e.y, 5, 1e-3);
    }
    // Coordinates so large that float steps exceed the tolerance still end.
    QPainterPath big;
    big.addRect(1e7, 1e7, 1e7, 1e7);
    const CvqFloatPoint b = M::GetPathEdgePoint(&big, {1, 0}, {1.5e7f, 1.5e7f}, 0.001f, 0);
    EXPECT_NEAR(b.x, 2e7, 10);
    // An empty path or a null one gives back the origin.
    QPainterPath empty;
    expectPoint(M::GetPathEdgePoint(&empty, {1, 0}, {3, 4}, 0.2f, 0), {3, 4}, 0.2f);
    expectPoint(M::GetPathEdgePoint(nullptr, {1, 0}, {3, 4}, 0.2f, 0), {3, 4});
}

TEST(CvqMathUtilitiesCurves, QuadraticSolver)
{
    float a2 = 1, a1 = -3, a0 = 2, r1 = 0, r2 = 0;
    M::SolveQuadraticEquation(a2, a1, a0, &r1, &r2);
    EXPECT_FLOAT_EQ(r1, 2);
    EXPECT_FLOAT_EQ(r2, 1);
    a1 = 3;
    M::SolveQuadraticEquation(a2, a1, a0, &r1, &r2);
    EXPECT_FLOAT_EQ(r1, -1);
    EXPECT_FLOAT_EQ(r2, -2);
    // Coefficients are only read.
    EXPECT_EQ(a2, 1);
    EXPECT_EQ(a1, 3);
    EXPECT_EQ(a0, 2);
    // Cancellation-free: the small root of x² - 1e4·x + 1 = 0 keeps its digits.
    a2 = 1, a1 = -1e4f, a0 = 1;
    M::SolveQuadraticEquation(a2, a1, a0, &r1, &r2);
    EXPECT_NEAR(r2, 1e-4f, 1e-9f);
    float untouched = 42;
    M::SolveQuadraticEquation(a2, a1, a0, &untouched, nullptr);
    EXPECT_EQ(untouched, 42);
    a2 = 1, a1 = 0, a0 = 1; // no real roots
    M::SolveQuadraticEquation(a2, a1, a0, &r1, &r2);
    EXPECT_TRUE(std::isnan(r1));
}

TEST(CvqMathUtilitiesCurves, BezierPoints)
{
    const std::vector<CvqFloatPoint> c{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    expectPoint(M::FindPointOnCubicBezier(c, 0), {0, 0});
    expectPoint(M::FindPointOnCubicBezier(c, 1), {10, 0});
    expectPoint(M::FindPointOnCubicBezier(c, 0.5f), {5, 7.5f}); // (0 + 3·10 + 3·10 + 0)/8 for y
    expectPoint(M::FindPointOnCubicBezier({{2, 3}}, 0.7f), {2, 3});
    expectPoint(M::FindPointOnCubicBezier({}, 0.5f), {0, 0});
}

TEST(CvqMathUtilitiesCurves, SmoothPathControlPoints)
{
    // Hand-solved for the three knots (0,0), (1,1), (2,0).
    const auto three = M::CalculateSmoothPathBezierControlPoints({{0, 0}, {1, 1}, {2, 0}});
    ASSERT_EQ(three.size(), 4u);
    expectPoint(three[0], {1.0f / 3, 0.5f});
    expectPoint(three[1], {2.0f / 3, 1});
    expectPoint(three[2], {4.0f / 3, 1});
    expectPoint(three[3], {5.0f / 3, 0.5f});

    // Collinear, evenly spaced knots: control points at the thirds.
    const auto line = M::CalculateSmoothPathBezierControlPoints({{0, 0}, {3, 0}, {6, 0}, {9, 0}, {12, 0}});
    ASSERT_EQ(line.size(), 8u);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const float segmentStart = 3.0f * static_cast<float>(i / 2);
        EXPECT_NEAR(line[i].x, segmentStart + (i % 2 == 0 ? 1 : 2), 1e-4) << i;
        EXPECT_NEAR(line[i].y, 0, 1e-6);
    }

    EXPECT_TRUE(M::CalculateSmoothPathBezierControlPoints({}).empty());
    EXPECT_TRUE(M::CalculateSmoothPathBezierControlPoints({{1, 1}}).empty());
    EXPECT_TRUE(M::CalculateSmoothPathBezierControlPoints({{1, 1}, {2, 2}}).empty());
}

struct Arc {
    CvqFloatPoint t0, t1;
    CvqFloatRect rect;
    float start = 0, sweep = 0;
};

Arc facet(CvqFloatPoint p0, CvqFloatPoint p1, CvqFloatPoint corner, float radius)
{
    Arc a;
    M::CalculateFacetArcPoints(p0, p1, corner, radius, a.t0, a.t1, a.rect, a.start, a.sweep);
    return a;
}

TEST(CvqMathUtilitiesCurves, FacetArcAtARightAngle)
{
    const Arc a = facet({10, 0}, {0, 10}, {0, 0}, 2);
    expectPoint(a.t0, {2, 0});
    expectPoint(a.t1, {0, 2});
    EXPECT_NEAR(a.rect.x, 0, 1e-4);
    EXPECT_NEAR(a.rect.y, 0, 1e-4);
    EXPECT_NEAR(a.rect.width, 4, 1e-4);
    EXPECT_NEAR(a.start, -std::numbers::pi / 2, 1e-5);
    EXPECT_NEAR(std::fabs(a.sweep), std::numbers::pi / 2, 1e-5);
}

TEST(CvqMathUtilitiesCurves, FacetArcRadiusShrinksToTheShorterSegment)
{
    const Arc a = facet({10, 0}, {0, 4}, {0, 0}, 10);
    expectPoint(a.t0, {4, 0});
    expectPoint(a.t1, {0, 4}); // the shorter segment's far end
    EXPECT_NEAR(a.rect.width, 8, 1e-4); // radius reduced to 4
}

TEST(CvqMathUtilitiesCurves, FacetArcWithoutACornerGivesTheCorner)
{
    struct Case { CvqFloatPoint p0, p1, corner; float radius; };
    const Case cases[] = {
        {{10, 0}, {0, 10}, {0, 0}, 0},     // radius 0
        {{-10, 0}, {10, 0}, {0, 0}, 2},    // straight through the corner
        {{0, 0}, {0, 10}, {0, 0}, 2},      // zero-length segment
        {{10, 0}, {5, 0}, {0, 0}, 2},      // folded back
    };
    for (const Case& c : cases) {
        const Arc a = facet(c.p0, c.p1, c.corner, c.radius);
        expectPoint(a.t0, c.corner);
        expectPoint(a.t1, c.corner);
        EXPECT_FALSE(std::isnan(a.rect.x) || std::isnan(a.start) || std::isnan(a.sweep));
        EXPECT_EQ(a.rect.width, 0);
        EXPECT_EQ(a.sweep, 0);
    }
}

TEST(CvqMathUtilitiesOutline, NormalOuterPointOfASquare)
{
    const CvqFloatPoint sq[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    expectPoint(M::GetNormalOuterPoint(sq, 4, {5, 1}, 2), {5, -2});
    expectPoint(M::GetNormalOuterPoint(sq, 4, {9, 5}, 2), {12, 5});
    expectPoint(M::GetNormalOuterPoint(sq, 4, {5, 12}, 2), {5, 12}); // already outside at that distance
    const float d = std::sqrt(2.0f);
    expectPoint(M::GetNormalOuterPoint(sq, 4, {-1, -1}, 2), {-d, -d});
    // The other orientation gives the same outer side.
    const CvqFloatPoint rev[4] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    expectPoint(M::GetNormalOuterPoint(rev, 4, {5, 1}, 2), {5, -2});
    expectPoint(M::GetNormalOuterPoint(rev, 4, {-1, -1}, 2), {-d, -d});
    // On the boundary itself.
    expectPoint(M::GetNormalOuterPoint(sq, 4, {5, 0}, 2), {5, -2});
    expectPoint(M::GetNormalOuterPoint(sq, 0, {5, 1}, 2), {5, 1});
}

} // namespace
