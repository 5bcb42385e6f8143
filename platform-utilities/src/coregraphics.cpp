/*
 * Rectangle, point and affine-transform helpers in value form, plus path queries that work on the
 * path as a QPainterPath. A null rectangle is marked by an infinite origin. Most rectangle
 * functions check for null first and otherwise work on a standardized copy with non-negative width
 * and height, so edge getters, comparison and union agree for rectangles given with negative
 * sizes. A transform is six values mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty). Translate,
 * Rotate and Scale put the new step in front of an existing transform.
 */
#include "kvplatformutilities/coregraphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

// CGRectIsNull looks only at the origin, so any rectangle with an infinite x or y counts as null,
// whatever its size.
const CGRect CGRectNull = {{std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity()},
                           {0, 0}};
const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return {{x, y}, {width, height}};
}

// Moves the origin to the minimum corner. For example, x 5 with width -10 becomes x -5 with width
// 10, covering the same span.
CGRect CGRectStandardize(CGRect r)
{
    if (CGRectIsNull(r))
        return CGRectNull;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }

CGFloat CGRectGetMaxX(CGRect r)
{
    r = CGRectStandardize(r);
    return r.origin.x + r.size.width;
}

CGFloat CGRectGetMaxY(CGRect r)
{
    r = CGRectStandardize(r);
    return r.origin.y + r.size.height;
}

CGFloat CGRectGetMidX(CGRect r)
{
    r = CGRectStandardize(r);
    return r.origin.x + r.size.width / 2;
}

CGFloat CGRectGetMidY(CGRect r)
{
    r = CGRectStandardize(r);
    return r.origin.y + r.size.height / 2;
}

bool CGRectIsNull(CGRect r)
{
    return std::isinf(r.origin.x) || std::isinf(r.origin.y);
}

bool CGRectIsEmpty(CGRect r)
{
    // Only a zero width or height makes a non-null rectangle empty; a negative size does not,
    // because the size is not standardized here.
    return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0;
}

bool CGRectEqualToRect(CGRect a, CGRect b)
{
    // Two null rectangles are equal whatever their sizes, and a null rectangle never equals a
    // non-null one.
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectIsNull(a) && CGRectIsNull(b);
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width
        && a.size.height == b.size.height;
}

CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(r))
        return r;
    // The result is standardized, so the offset is applied to the minimum corner rather than to
    // the origin as it was given.
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(r))
        return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Negative dx or dy grow the rectangle. Insetting by more than half a side gives null: a width
    // of 10 inset by 6 would become -2. Insetting by exactly half leaves a zero-size rectangle,
    // not null.
    if (r.size.width < 0 || r.size.height < 0)
        return CGRectNull;
    return r;
}

CGRect CGRectUnion(CGRect a, CGRect b)
{
    // Null acts as the identity for union, so a running union can start from CGRectNull.
    if (CGRectIsNull(a))
        return b;
    if (CGRectIsNull(b))
        return a;
    const CGFloat minX = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
    const CGFloat minY = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    const CGFloat maxX = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
    const CGFloat maxY = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

bool CGRectContainsPoint(CGRect r, CGPoint p)
{
    if (CGRectIsNull(r))
        return false;
    // The test is half-open: min edges are inside and max edges outside, so a rectangle spanning
    // 0..10 holds x 0 but not x 10.
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}

bool CGRectContainsRect(CGRect outer, CGRect inner)
{
    if (CGRectIsNull(outer))
        return false;
    // A null inner rectangle counts as contained in any non-null outer one.
    if (CGRectIsNull(inner))
        return true;
    return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMaxX(inner) <= CGRectGetMaxX(outer)
        && CGRectGetMinY(inner) >= CGRectGetMinY(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty)
{
    return {a, b, c, d, tx, ty};
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty)
{
    return {1, 0, 0, 1, tx, ty};
}

CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle)
{
    const CGFloat s = std::sin(angle);
    const CGFloat c = std::cos(angle);
    // Counter-clockwise rotation in the x-right, y-up sense, matching the mapping in
    // CGPointApplyAffineTransform.
    return {c, s, -s, c, 0, 0};
}

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy)
{
    return {sx, 0, 0, sy, 0, 0};
}

CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2)
{
    // t1 is applied first and t2 second: the row-vector product t1 × t2. t1's translation passes
    // through t2's linear part before t2's own translation is added.
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty)
{
    // The translation is applied before t, so it moves points in t's input space, and t maps the
    // moved points afterwards.
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle)
{
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy)
{
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

bool CGAffineTransformIsIdentity(CGAffineTransform t)
{
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t)
{
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

CGRect CGPathGetBoundingBox(const CGPath* path)
{
    // An empty path has no bounds, so it returns null rather than a zero rectangle at the origin.
    if (!path || path->elementCount() == 0)
        return CGRectNull;
    // controlPointRect includes Bézier control points, so the box can be larger than the drawn
    // curve.
    const QRectF box = path->controlPointRect();
    return CGRectMake(box.x(), box.y(), box.width(), box.height());
}

bool CGPathContainsPoint(const CGPath* path, const CGAffineTransform* m, CGPoint p, bool eoFill)
{
    if (!path)
        return false;
    // The path is copied so that the fill rule and the transform do not change the caller's path.
    QPainterPath local = *path;
    local.setFillRule(eoFill ? Qt::OddEvenFill : Qt::WindingFill);
    if (m) {
        const QTransform t(m->a, m->b, m->c, m->d, m->tx, m->ty);
        // The path is mapped into the transformed space and the point is tested there; the point
        // itself is not mapped back.
        local = t.map(local);
    }
    return local.contains(QPointF(p.x, p.y));
}
