// Edge points, the quadratic solver, Bézier curves, rounded corners and
// outline points of CvqMathUtilities.
#include "kvplatformutilities/cvqmathutilities.h"

#include "cvqmathutilities_p.h"

#include <algorithm>
#include <cmath>

using namespace cvqmath;

namespace {

// Below this the bisection would stop only by its cap; 200 halvings take any
// float distance to nothing.
constexpr float kMinPathTolerance = 1e-4f;
// Each halving halves the gap between the inside and outside points, so the cap bounds the loop
// even when the tolerance test alone would not end it.
constexpr int kMaxPathHalvings = 200;

// How far along direction a ray must go from inside a box of the given half
// sizes to be sure to have left it.
float reachFactor(CvqFloatPoint direction, float halfWidth, float halfHeight)
{
    // For a nonzero component, halfWidth/|dx| is how many direction lengths reach the box side
    // along x, and 0.1 is a margin. Example: halfWidth 10 and direction (2, 0) give fx = 5.1 and
    // fy = 0.1, so the factor is 5.1.
    const float fx = direction.x == 0 ? 0.1f : halfWidth / std::fabs(direction.x) + 0.1f;
    const float fy = direction.y == 0 ? 0.1f : halfHeight / std::fabs(direction.y) + 0.1f;
    // The floor of 1 keeps the ray at least one direction length long, even for a box of zero
    // size.
    return std::max({fx, fy, 1.0f});
}

// Inclusive at both ends and independent of the order of e1 and e2, so a segment can be given
// either way round.
bool between(float v, float e1, float e2)
{
    return std::min(e1, e2) <= v && v <= std::max(e1, e2);
}

double wrapAngle(double theta)
{
    // Floored modulus that maps theta into [-π, π). Example: 3π/2 gives 5π/2 - floor(5/4)·2π - π =
    // -π/2.
    return (theta + kPi) - std::floor((theta + kPi) / (2 * kPi)) * 2 * kPi - kPi;
}

} // namespace

// Bisects between origin, taken as inside, and a far point beyond the bounding box, keeping
// whichever half the fill test puts the midpoint on, until the bracket is no wider than tolerance.
// The last parameter is ignored.
CvqFloatPoint CvqMathUtilities::GetPathEdgePoint(const CGPath* path, CvqFloatPoint direction, CvqFloatPoint origin,
                                                 float tolerance, float)
{
    // Without a path there is nothing to leave, so the origin itself is the edge point.
    if (!path)
        return origin;
    const CGRect box = CGPathGetBoundingBox(path);
    // A null bounding box (an empty path) counts as zero size, so the reach factor falls to its
    // floor of 1 and the far point is origin + 2·direction.
    const float w = CGRectIsNull(box) ? 0 : static_cast<float>(box.size.width);
    const float h = CGRectIsNull(box) ? 0 : static_cast<float>(box.size.height);
    const float f = reachFactor(direction, w * 0.5f, h * 0.5f);
    CvqFloatPoint inside = origin;
    // The factor is doubled because origin need not be the box centre. From any point inside,
    // leaving along x takes at most the full width over |dx|, and 2f is always larger than that.
    CvqFloatPoint outside = add(origin, mul(direction, 2 * f));
    // A tolerance of 0, a negative one or NaN would never be reached.
    if (!(tolerance >= kMinPathTolerance))
        tolerance = kMinPathTolerance;
    // With the 0.2 tolerance of the short overload, a starting gap of 100 needs 9 halvings (100/2⁹
    // ≈ 0.195).
    for (int i = 0; i < kMaxPathHalvings && vecLength(sub(inside, outside)) > tolerance; ++i) {
        const CvqFloatPoint mid = mul(add(inside, outside), 0.5f);
        const CGPoint m{mid.x, mid.y};
        // The cheap box test runs first, since no point outside the box is inside the path. The
        // even-odd flag is false, so containment follows the nonzero winding rule.
        if (CGRectContainsPoint(box, m) && CGPathContainsPoint(path, nullptr, m, false))
            inside = mid;
        else
            outside = mid;
    }
    // The midpoint of the final bracket lies within half the last gap of both of its ends.
    return mul(add(inside, outside), 0.5f);
}

// Casts from the centre of the bounding box with tolerance 0.2. A null box gives (0, 0) as the
// origin.
CvqFloatPoint CvqMathUtilities::GetPathEdgePoint(const CGPath* path, CvqFloatPoint direction, float unused)
{
    const CGRect box = CGPathGetBoundingBox(path);
    const CvqFloatPoint centre = CGRectIsNull(box) ? CvqFloatPoint{}
                                                   : CvqFloatPoint{static_cast<float>(CGRectGetMidX(box)),
                                                                   static_cast<float>(CGRectGetMidY(box))};
    return GetPathEdgePoint(path, direction, centre, 0.2f, unused);
}

// Works in coordinates where origin is 0: the rectangle is shifted by -origin and grown by grow on
// each side. The ray's library angle is then compared with the angles of the four corners to pick
// the side it leaves through.
CvqFloatPoint CvqMathUtilities::GetRectangleEdgePoint(CvqFloatRect r, CvqFloatPoint direction, CvqFloatPoint origin,
                                                      float grow)
{
    const float alpha = libraryAngleT<float>(direction.x, direction.y);
    // An inset by -grow enlarges each side by grow, so a 10×10 rectangle with grow 2 becomes
    // 14×14.
    const CGRect R = CGRectInset(CGRectOffset(toCG(r), -origin.x, -origin.y), -grow, -grow);
    if (CGRectIsNull(R)) // shrunk past nothing by a negative grow
        return origin;
    const float minX = static_cast<float>(CGRectGetMinX(R));
    const float maxX = static_cast<float>(CGRectGetMaxX(R));
    const float minY = static_cast<float>(CGRectGetMinY(R));
    const float maxY = static_cast<float>(CGRectGetMaxY(R));
    CvqFloatPoint e;
    // An axis-parallel ray (and the zero vector, taken as vertical) ends in
    // the middle of the side it faces, wherever the origin lies.
    if (direction.y == 0 && direction.x != 0) {
        e = {direction.x >= 0 ? maxX : minX, minY + (maxY - minY) / 2};
    } else if (direction.x == 0) {
        e = {minX + (maxX - minX) / 2, direction.y >= 0 ? maxY : minY};
    } else {
        // onHorizontal is where the ray through 0 meets the line y = const, and onVertical where
        // it meets x = const. Both divide by a direction component, and neither component is 0 in
        // this branch.
        const auto onHorizontal = [&](float y) { return CvqFloatPoint{y * direction.x / direction.y, y}; };
        const auto onVertical = [&](float x) { return CvqFloatPoint{x, x * direction.y / direction.x}; };
        // Corners are checked in order of increasing library angle. Example: square -5..5 and
        // direction (1, -2) give alpha ≈ 0.464, below the 0.785 of corner (5, -5), so the ray
        // meets y = -5 at (2.5, -5).
        if (alpha < libraryAngleT<float>(maxX, minY))
            e = onHorizontal(minY);
        else if (alpha < libraryAngleT<float>(maxX, maxY))
            e = onVertical(maxX);
        else if (alpha < libraryAngleT<float>(minX, maxY))
            e = onHorizontal(maxY);
        else if (alpha < libraryAngleT<float>(minX, minY))
            e = onVertical(minX);
        else
            e = minY == 0 ? CvqFloatPoint{0, 0} : onHorizontal(minY);
    }
    // Shift back to the caller's coordinates.
    return add(e, origin);
}

CvqFloatPoint CvqMathUtilities::GetRectangleEdgePoint(CvqFloatRect r, CvqFloatPoint direction, float grow)
{
    // Casts from the centre of the rectangle.
    return GetRectangleEdgePoint(r, direction, {r.x + r.width / 2, r.y + r.height / 2}, grow);
}

// Centres the grown ellipse at 0 and requires origin strictly inside it and a far point Q strictly
// outside it. It then intersects line PQ with the ellipse and returns the crossing that lies on
// segment PQ; every failed check returns origin.
CvqFloatPoint CvqMathUtilities::GetEllipseEdgePoint(CvqFloatRect r, CvqFloatPoint direction, CvqFloatPoint origin,
                                                    float grow)
{
    const CGRect g = toCG(r);
    const CvqFloatPoint m{static_cast<float>(CGRectGetMinX(g) + g.size.width / 2),
                          static_cast<float>(CGRectGetMinY(g) + g.size.height / 2)};
    const CGRect R = CGRectInset(CGRectOffset(g, -m.x, -m.y), -grow, -grow);
    if (CGRectIsEmpty(R))
        return origin; // no area: nothing to leave
    const float rx = static_cast<float>(R.size.width / 2);
    const float ry = static_cast<float>(R.size.height / 2);
    // level is below 1 inside the ellipse, 1 on it and above 1 outside. A NaN level fails both
    // negated tests below, so it returns origin.
    const auto level = [&](CvqFloatPoint q) { return q.x * q.x / (rx * rx) + q.y * q.y / (ry * ry); };
    const CvqFloatPoint P = sub(origin, m);
    // From a point on or outside the ellipse there is no exit along the ray, so origin comes back
    // unchanged.
    if (!(level(P) < 1))
        return origin;
    // Q is P moved reachFactor(direction, rx, ry) direction lengths. The next test must find Q
    // outside before any intersection is solved.
    const CvqFloatPoint Q = add(P, mul(direction, reachFactor(direction, rx, ry)));
    if (!(level(Q) > 1))
        return origin;

    CvqFloatPoint candidates[2];
    if (Q.x == P.x) {
        // A vertical ray meets the ellipse at ±ry·√(1 - x²/rx²) on its own x,
        // which is the top and bottom only on the centre line.
        const float y = ry * std::sqrt(std::max(0.0f, 1 - P.x * P.x / (rx * rx)));
        candidates[0] = {P.x, -y};
        candidates[1] = {P.x, y};
    } else {
        // The line is written as y = kx + e; putting it into x²/rx² + y²/ry² = 1 gives a2·x² +
        // a1·x + a0 = 0. Example: unit circle, P = 0 and direction (1, 1) give k = 1, e = 0, a2 =
        // 2, a1 = 0, a0 = -1, roots ±√½.
        const float k = (Q.y - P.y) / (Q.x - P.x);
        const float e = P.y - k * P.x;
        float a2 = k * k / (ry * ry) + 1 / (rx * rx);
        float a1 = 2 * k * e / (ry * ry);
        float a0 = e * e / (ry * ry) - 1;
        float x1 = 0, x2 = 0;
        SolveQuadraticEquation(a2, a1, a0, &x1, &x2);
        candidates[0] = {x1, k * x1 + e};
        candidates[1] = {x2, k * x2 + e};
    }
    // The line meets the ellipse twice; only the crossing inside the box spanned by P and Q lies
    // ahead of P on the ray.
    for (const CvqFloatPoint& c : candidates) {
        if (between(c.x, P.x, Q.x) && between(c.y, P.y, Q.y))
            return add(m, c);
    }
    return origin;
}

CvqFloatPoint CvqMathUtilities::GetEllipseEdgePoint(CvqFloatRect r, CvqFloatPoint direction, float grow)
{
    return GetEllipseEdgePoint(r, direction, {r.x + r.width / 2, r.y + r.height / 2}, grow);
}

// Each root is taken from whichever of the two equivalent forms adds -a1 and ∓s with the same
// sign, which avoids cancelling nearly equal values. Example: 2x² - 1 gives s ≈ 2.828, root1 ≈
// 0.707 and root2 ≈ -0.707. If either output pointer is null, neither root is written.
void CvqMathUtilities::SolveQuadraticEquation(float& a2, float& a1, float& a0, float* root1, float* root2)
{
    if (!root1 || !root2)
        return;
    const float s = std::sqrt(a1 * a1 - 4 * a2 * a0);
    if (a1 > 0) {
        *root1 = -2 * a0 / (a1 + s);
        *root2 = (-a1 - s) / (2 * a2);
    } else {
        *root1 = (s - a1) / (2 * a2);
        *root2 = -2 * a0 / (a1 - s);
    }
}

// De Casteljau: each pass moves p[j-1] a fraction t towards p[j], so one live point fewer remains
// per pass until p[0] is the result. It works for any number of controls. Example: (0,0), (2,0) at
// t = 0.5 gives (1,0).
CvqFloatPoint CvqMathUtilities::FindPointOnCubicBezier(const std::vector<CvqFloatPoint>& controls, float t)
{
    if (controls.empty())
        return {};
    std::vector<CvqFloatPoint> p = controls;
    for (std::size_t n = p.size(); n > 1; --n) {
        for (std::size_t j = 1; j < n; ++j)
            p[j - 1] = add(p[j - 1], mul(sub(p[j], p[j - 1]), t));
    }
    return p[0];
}

// Fits one cubic segment between each pair of knots, with matching first and second derivatives at
// the inner knots. It solves a tridiagonal system for each segment's first control point, derives
// the second control points, and returns 2n points, two per segment.
std::vector<CvqFloatPoint>
CvqMathUtilities::CalculateSmoothPathBezierControlPoints(const std::vector<CvqFloatPoint>& knots)
{
    // Three knots give n = 2 segments, the least that the index n - 2 below allows.
    if (knots.size() < 3)
        return {};
    const std::size_t n = knots.size() - 1;
    const std::vector<CvqFloatPoint>& K = knots;

    std::vector<CvqFloatPoint> rhs(n);
    // Rows: 2·p1[0] + p1[1] = K0 + 2K1; p1[i-1] + 4p1[i] + p1[i+1] = 4K[i] + 2K[i+1]; 2p1[n-2] +
    // 7p1[n-1] = 8K[n-1] + K[n]. The vectors a, b and c hold the sub-, main and super-diagonals.
    rhs[0] = add(K[0], mul(K[1], 2));
    for (std::size_t i = 1; i + 1 < n; ++i)
        rhs[i] = add(mul(K[i], 4), mul(K[i + 1], 2));
    rhs[n - 1] = add(mul(K[n - 1], 8), K[n]);

    std::vector<float> a(n - 1, 1.0f), b(n, 4.0f), c(n - 1, 1.0f);
    a[n - 2] = 2;
    b[0] = 2;
    b[n - 1] = 7;

    // Thomas algorithm.
    std::vector<float> cp(n - 1);
    std::vector<CvqFloatPoint> X(n);
    // Forward sweep: each row loses a multiple of the row above, so only the diagonal and the
    // modified super-diagonal cp are left.
    cp[0] = c[0] / b[0];
    X[0] = mul(rhs[0], 1 / b[0]);
    for (std::size_t i = 1; i + 1 < n; ++i)
        cp[i] = c[i] / (b[i] - cp[i - 1] * a[i - 1]);
    // Row i uses cp[i-1], so n - 1 entries of cp cover every row.
    for (std::size_t i = 1; i < n; ++i)
        X[i] = mul(sub(rhs[i], mul(X[i - 1], a[i - 1])), 1 / (b[i] - a[i - 1] * cp[i - 1]));

    std::vector<CvqFloatPoint> p1(n);
    p1[n - 1] = X[n - 1];
    // The test i-- > 0 runs i from n - 2 down to 0 without wrapping the unsigned index.
    for (std::size_t i = n - 1; i-- > 0;)
        p1[i] = sub(X[i], mul(p1[i + 1], cp[i]));

    // Example: knots (0,0), (1,1), (2,0) give p1 = (1/3, 0.5), (4/3, 1) and the result (1/3, 0.5),
    // (2/3, 1), (4/3, 1), (5/3, 0.5).
    std::vector<CvqFloatPoint> result;
    result.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // The second control of segment i mirrors the next segment's first control about K[i+1],
        // which keeps the tangent continuous. The last segment's second control lies halfway
        // between its first control and the end knot.
        const CvqFloatPoint p2 = i + 1 < n ? sub(mul(K[i + 1], 2), p1[i + 1]) : mul(add(p1[n - 1], K[n]), 0.5f);
        result.push_back(p1[i]);
        result.push_back(p2);
    }
    return result;
}

// Rounds the corner between p0→corner and corner→p1. The tangent points lie d = radius / tan(half
// angle) from the corner, the centre lies on the bisector, and start and sweep are measured from
// the centre. Degenerate input gives a zero arc at the corner. Example: a right angle with radius
// 10 gives d = 10.
void CvqMathUtilities::CalculateFacetArcPoints(const CvqFloatPoint& p0, const CvqFloatPoint& p1,
                                               const CvqFloatPoint& corner, float radius, CvqFloatPoint& t0,
                                               CvqFloatPoint& t1, CvqFloatRect& arcRect, float& startAngle,
                                               float& sweepAngle)
{
    const auto noArc = [&] {
        t0 = corner;
        t1 = corner;
        arcRect = {corner.x, corner.y, 0, 0};
        startAngle = 0;
        sweepAngle = 0;
    };
    const CvqFloatPoint e0 = sub(corner, p0);
    const CvqFloatPoint e1 = sub(corner, p1);
    const float len0 = vecLength(e0);
    const float len1 = vecLength(e1);
    // A non-positive or NaN radius, or a segment of zero length, leaves no corner to round.
    if (!(radius > 0) || len0 < kFloatEpsilon || len1 < kFloatEpsilon)
        return noArc();
    const double phi0 = std::atan2(static_cast<double>(e0.y), static_cast<double>(e0.x));
    const double phi1 = std::atan2(static_cast<double>(e1.y), static_cast<double>(e1.x));
    const double tau = std::fabs(std::tan((phi0 - phi1) / 2));
    // τ near 0: the segments fold back on each other; τ huge: they form a
    // straight line. Neither has a corner to round.
    if (!(tau > 1e-6) || !(tau < 1e6))
        return noArc();
    double d = radius / tau;
    const double m = std::min(len0, len1);
    // Tangent points beyond the shorter segment are pulled back to its end, and the radius shrinks
    // to tau·d so that the circle still touches both segments. Example: right angle, radius 10,
    // shorter segment 4 gives d = 4 and radius 4.
    if (d > m) {
        radius = static_cast<float>(tau * m);
        d = m;
    }
    t0 = sub(corner, mul(e0, static_cast<float>(d / len0)));
    t1 = sub(corner, mul(e1, static_cast<float>(d / len1)));
    // Both terms have length d, so w runs along the bisector, out through the corner. The centre
    // lies back along w at √(d² + r²), the hypotenuse of the right triangle corner, t0, centre.
    const CvqFloatPoint w = add(sub(corner, t0), sub(corner, t1));
    const float wLen = vecLength(w);
    // Guards the division by wLen below.
    if (wLen < kFloatEpsilon)
        return noArc();
    const CvqFloatPoint M = sub(corner, mul(w, static_cast<float>(std::sqrt(d * d + double(radius) * radius) / wLen)));
    const double start = wrapAngle(std::atan2(t0.y - M.y, t0.x - M.x));
    // Sweep is brought into [-π, π] so the arc takes the short way from t0 to t1, and its sign
    // gives the turning direction. A right-angle corner sweeps ±π/2.
    double sweep = wrapAngle(std::atan2(t1.y - M.y, t1.x - M.x)) - start;
    if (sweep > kPi)
        sweep -= 2 * kPi;
    else if (sweep < -kPi)
        sweep += 2 * kPi;
    startAngle = static_cast<float>(start);
    sweepAngle = static_cast<float>(sweep);
    // The arc's bounding square uses the radius after any shrinking above.
    arcRect = {M.x - radius, M.y - radius, 2 * radius, 2 * radius};
}

// Treats points as a closed polygon and picks the edge nearest to p. It returns a point distance
// away on the outer side, along the corner bisector when p lies beyond the vertex on both sides,
// otherwise off the nearer adjacent edge.
CvqFloatPoint CvqMathUtilities::GetNormalOuterPoint(const CvqFloatPoint* points, int count, const CvqFloatPoint& p,
                                                    float distance)
{
    if (!points || count <= 0)
        return p;
    // Indices wrap both ways, so at(-1) is the last point and at(count) the first.
    const auto at = [&](int i) { return points[((i % count) + count) % count]; };

    int k = 0;
    float best = 0;
    float twiceArea = 0;
    for (int i = 0; i < count; ++i) {
        const CvqFloatPoint a = at(i), b = at(i + 1);
        const float e2 = SquareLength(sub(b, a));
        const float dA = SquareLength(sub(p, a));
        const float dB = SquareLength(sub(p, b));
        float candidate = dA;
        // The perpendicular distance is used only when the edge's squared length exceeds both
        // endpoint distances. Otherwise the squared distance to the start point a stands in.
        if (e2 > dA && e2 > dB)
            candidate = SquareLength(sub(sub(p, a), projection(p, a, b)));
        // Ties keep the earlier edge; k is the index of the chosen edge's start point, which
        // becomes V.
        if (i == 0 || candidate < best) {
            best = candidate;
            k = i;
        }
        // Shoelace sum, twice the polygon's signed area. Its sign gives the polygon's winding,
        // which the triangle signs below are compared with.
        twiceArea += a.x * b.y - a.y * b.x;
    }

    const CvqFloatPoint V = at(k), prev = at(k - 1), next = at(k + 1);
    const CvqFloatPoint u = sub(p, V);
    const float dn = dot(sub(next, V), u);
    // A negative dn or dp means p lies on the far side of V from next or prev.
    const float dp = dot(sub(prev, V), u);

    if (dn < 0 && dp < 0) {
        // p lies off the vertex: go out along the corner's bisector.
        const CvqFloatPoint A = ExtendVector(prev, V, distance);
        const CvqFloatPoint G = ExtendVector(next, V, distance);
        const CvqFloatPoint I = mul(add(A, G), 0.5f);
        const CvqFloatPoint J = sub(I, V);
        const float jLen = vecLength(J);
        if (jLen < kFloatEpsilon || std::fabs(distance) < kFloatEpsilon)
            return I;
        const CvqFloatPoint triangle[3] = {prev, V, next};
        const float s = twiceArea * signedArea(triangle, 3) < 0 ? distance : -distance;
        return add(V, mul(J, s / jLen));
    }

    bool useNext; // the edge (V, next), else (prev, V)
    // If p is beyond V only against prev, the next edge is used; if only against next, the
    // previous edge. If neither holds, the edge with the smaller perpendicular distance is used.
    if (dp < 0 && !(dn < 0))
        useNext = true;
    else if (dn < 0)
        useNext = false;
    else {
        const float toPrev = vecLength(sub(u, projection(p, V, prev)));
        const float toNext = vecLength(sub(u, projection(p, V, next)));
        useNext = toPrev > toNext;
    }
    const CvqFloatPoint E1 = useNext ? V : prev;
    const CvqFloatPoint E2 = useNext ? next : V;
    const CvqFloatPoint X = useNext ? next : prev;

    // F is the foot of the perpendicular from p on the line through V and X.
    const CvqFloatPoint F = add(V, projection(p, V, X));
    CvqFloatPoint R0 = p;
    // A p lying on the edge gives no direction away from F, so a point shifted by the edge's
    // normal (-y, x) is used instead.
    if (near(F, p, 0.001f)) {
        const CvqFloatPoint edge = sub(X, V);
        R0 = add(p, CvqFloatPoint{-edge.y, edge.x});
    }
    const CvqFloatPoint R = ExtendVector(R0, F, distance);
    const CvqFloatPoint triangle[3] = {E1, E2, R};
    // A triangle E1, E2, R that winds as the polygon does puts R on the inner side of the edge, so
    // the extension the other way from F is returned.
    if (signedArea(triangle, 3) * twiceArea > 0)
        return ExtendVector(R0, F, -distance);
    return R;
}
