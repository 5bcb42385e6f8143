// 2-D geometry for the host's drawing: numbers, angles, points, rectangles,
// lines, edge points of shapes, Bézier curves, rounded corners and outlines.
//
// All members are pure computations on their arguments and may run on any
// thread at once; the only shared state is the process-wide random() generator
// behind RandomInRange.
//
// The library angle of a vector is 0 along -y, π/2 along +x, π along +y and
// 3π/2 along -x: it grows clockwise on a y-down screen and stays in [0, 2π]
// ((0, -1) gives 2π, the zero vector π/2).
//
// Tolerances: ε = 2^-23 (float epsilon) unless a member names its own.
#pragma once

#include "kvplatformutilities/coregraphics.h"
#include "kvplatformutilities/cvqgeometrytypes.h"
#include "kvplatformutilities_export.h"

#include <vector>

class KVPLATFORMUTILITIES_EXPORT CvqMathUtilities {
public:
    // For callers' own comparisons; the members use their own tolerances.
    static float Epsilon;

    // Numbers
    static double Pi();
    static double RadiansToDegrees(double radians);
    static double DegreesToRadians(double degrees);
    static int RoundToNearestInt(double x);                 // halves away from zero
    static double RoundToNearest(double x, double step);    // x when step is 0
    static double SnapAngle(double angle, double step);
    static double RoundToDecimalPlaces(double x, unsigned long places);
    static double NormalizeAngle(double angle, double low, double high); // into [low, high)
    static bool FloatsEqual(float a, float b);
    static bool FloatsEqual(float a, float b, float tolerance);
    static bool FloatsEqual(double a, double b);
    static bool FloatsEqual(double a, double b, double tolerance);
    static bool FloatsBetween(float value, float low, float high, float tolerance);
    static double Length(double a, double b);
    // Truncated; exact for every int input (wide arithmetic), INT_MAX when the
    // length itself passes an int.
    static int Length(int a, int b);
    // (a·b)/c with a 64-bit product, truncated towards zero; -1 when c is 0 or
    // the result does not fit an int.
    static int MulDiv(int a, int b, int c);
    // From low to high, both included; draws from random().
    static int RandomInRange(int low, int high);

    // Points and vectors
    static float Length(CvqFloatPoint v);
    static float Length(CvqFloatPoint p, CvqFloatPoint q);
    static int Length(CvqIntPoint p, CvqIntPoint q);
    static float SquareLength(const CvqFloatPoint& v);
    static float DotProduct(const CvqFloatPoint& a, const CvqFloatPoint& b);
    static CvqFloatPoint Mult(CvqFloatPoint v, float k);
    static bool PointsEqual(const CvqFloatPoint& a, const CvqFloatPoint& b, float tolerance);
    // The point at distance length from b towards a; a when a and b coincide or length is 0.
    static CvqFloatPoint ExtendVector(CvqFloatPoint a, CvqFloatPoint b, float length);
    static CvqIntPoint ExtendVector(CvqIntPoint a, CvqIntPoint b, int length);
    // The point at distance length from p, square to the line p-q; turn picks the side.
    static CvqFloatPoint CalculateNormalFromPointLine(const CvqFloatPoint& p, const CvqFloatPoint& q, bool turn,
                                                      float length);
    // The same with q the next and r the previous point of a line: both give
    // the normal on the same side (r is used when p and q coincide).
    static CvqFloatPoint CalculateNormalFromPointLine(const CvqFloatPoint& p, const CvqFloatPoint& q,
                                                      const CvqFloatPoint& r, float length);

    // Angles and rotation
    static double CalculateAngle(float x, float y);
    static double CalculateAngle(const CvqFloatPoint& v);
    static double CalculateDegreesAngle(float x, float y);
    static double CalculateDegreesAngle(const CvqFloatPoint& v);
    // The angle from the ray center->p1 to the ray center->p2, from 0 to 2π in the library's direction.
    static double CalculateAngle(const CvqFloatPoint& p1, const CvqFloatPoint& p2, CvqFloatPoint center);
    static double CalculateDegreesAngle(const CvqFloatPoint& p1, const CvqFloatPoint& p2, CvqFloatPoint center);
    static void RotatePoint(CvqFloatPoint* p, float degrees, CvqFloatPoint center);
    // Rotation about center through an affine transform in double precision.
    static void RotatePointsAt(CvqFloatPoint* points, int count, float degrees, CvqFloatPoint center);
    static void RotatePointAt(CvqFloatPoint* p, float degrees, CvqFloatPoint center);

    // Rectangles
    static bool RectsEqual(const CvqFloatRect& a, const CvqFloatRect& b, float tolerance);
    static bool IsPointInRect(const CvqFloatPoint& p, const CvqFloatRect& r); // borders included
    // inner may stick out of outer by up to tolerance.
    static bool RectContains(const CvqFloatRect& outer, const CvqFloatRect& inner, float tolerance);
    static void UnionRects(CvqFloatRect& r, const CvqFloatRect& other);
    static CvqFloatPoint ClampPoint(CvqFloatPoint& p, CvqFloatRect& r);
    static CvqFloatRect CalculatePointsBoundingRectangle(const CvqFloatPoint* points, int count);
    static CvqFloatRect CalculatePointsBoundingRectangle(const std::vector<CvqFloatPoint>& points);
    static CvqFloatRect CalculateTransformedRectBoundingRectangle(const CvqFloatRect& r, CGAffineTransform t);
    static bool WidthChangedMore(const CvqFloatSize& before, const CvqFloatSize& after);

    // Lines and polylines (a line through a and b)
    // The vector from a to the foot of the perpendicular from p; (0, 0) when a and b coincide.
    static CvqFloatPoint CalculateProjectionToLine(const CvqFloatPoint& p, const CvqFloatPoint& a,
                                                   const CvqFloatPoint& b);
    static float CalculateDistanceToLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b);
    // a when a and b coincide.
    static CvqFloatPoint FindClosestPointOnLineSegment(const CvqFloatPoint& p, const CvqFloatPoint& a,
                                                       const CvqFloatPoint& b);
    static bool IsPointOnLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b,
                              float tolerance);
    static bool IsPointOnPolyline(const CvqFloatPoint& p, const CvqFloatPoint* points, int count, float tolerance,
                                  bool closed);
    // Signed: positive above (smaller y on a y-down screen) a line given left to
    // right, and right of a vertical line; 0 on an end point.
    static float IsPointAboveLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b);
    static float IsPointRightOfLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b);
    static float IsPointBelowLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b);
    static float IsPointLeftOfLine(const CvqFloatPoint& p, const CvqFloatPoint& a, const CvqFloatPoint& b);
    // Parallel (also collinear) segments never cross; endsCount false ignores a
    // crossing within 0.01 of an end point.
    static bool IsLineCrossingLine(const CvqFloatPoint& a1, const CvqFloatPoint& a2, const CvqFloatPoint& b1,
                                   const CvqFloatPoint& b2, bool endsCount, CvqFloatPoint* crossing);
    static bool IsLineCrossingRect(CvqFloatPoint& a, CvqFloatPoint& b, CvqFloatRect& r);
    static bool IsPolylineCrossingRect(CvqFloatPoint* points, int count, CvqFloatRect& r);
    // For horizontal and vertical segments only; a slanted one never crosses.
    static bool IsRightAngleLineCrossingRect(CvqFloatPoint a, CvqFloatPoint b, CvqFloatRect r);
    // The point halfway along the polyline; (0, 0) for fewer than 2 points or zero length.
    static CvqFloatPoint GetPolylineMidpoint(const CvqFloatPoint* points, int count);
    // Shoelace area, positive for an anticlockwise polygon in a y-up system.
    static float GetSignedArea(const std::vector<CvqFloatPoint>& points);

    // Edge points: where the ray from origin (inside the shape) along direction leaves it.
    // Bisection to within tolerance (at least 1e-4, at most 200 halvings); the last float is unused.
    static CvqFloatPoint GetPathEdgePoint(const CGPath* path, CvqFloatPoint direction, CvqFloatPoint origin,
                                          float tolerance, float unused);
    // From the centre of the path's bounding box, tolerance 0.2.
    static CvqFloatPoint GetPathEdgePoint(const CGPath* path, CvqFloatPoint direction, float unused);
    // On r grown by grow on every side.
    static CvqFloatPoint GetRectangleEdgePoint(CvqFloatRect r, CvqFloatPoint direction, CvqFloatPoint origin,
                                               float grow);
    static CvqFloatPoint GetRectangleEdgePoint(CvqFloatRect r, CvqFloatPoint direction, float grow);
    // On the ellipse inscribed in r grown by grow; origin when origin is not
    // inside it, the ray does not leave it, or the ellipse has no area.
    static CvqFloatPoint GetEllipseEdgePoint(CvqFloatRect r, CvqFloatPoint direction, CvqFloatPoint origin,
                                             float grow);
    static CvqFloatPoint GetEllipseEdgePoint(CvqFloatRect r, CvqFloatPoint direction, float grow);

    // a2·x² + a1·x + a0 = 0 without cancellation: root1 = (-a1 + s)/2a2,
    // root2 = (-a1 - s)/2a2; NaN for a negative discriminant. Writes nothing
    // when either output is null.
    static void SolveQuadraticEquation(float& a2, float& a1, float& a0, float* root1, float* root2);

    // Curves
    // De Casteljau for any number of control points; (0, 0) for none.
    static CvqFloatPoint FindPointOnCubicBezier(const std::vector<CvqFloatPoint>& controls, float t);
    // The control points P1[0], P2[0], P1[1], P2[1], ... of a C²-smooth chain of
    // cubic segments through the knots; empty for fewer than 3 knots.
    static std::vector<CvqFloatPoint> CalculateSmoothPathBezierControlPoints(const std::vector<CvqFloatPoint>& knots);
    // The rounded corner between corner-p0 and corner-p1: tangent points, the
    // arc's square and its angles (the short way from t0 to t1). The radius is
    // reduced to fit the shorter segment. A corner that cannot be rounded (radius
    // 0, a zero-length segment, a straight or folded-back line) gives the corner
    // itself: t0 = t1 = corner, an empty square there and zero angles.
    static void CalculateFacetArcPoints(const CvqFloatPoint& p0, const CvqFloatPoint& p1, const CvqFloatPoint& corner,
                                        float radius, CvqFloatPoint& t0, CvqFloatPoint& t1, CvqFloatRect& arcRect,
                                        float& startAngle, float& sweepAngle);
    // The point at distance outside the closed polygon, along the normal
    // through the boundary point nearest to p; p when there are no points.
    static CvqFloatPoint GetNormalOuterPoint(const CvqFloatPoint* points, int count, const CvqFloatPoint& p,
                                             float distance);
};
