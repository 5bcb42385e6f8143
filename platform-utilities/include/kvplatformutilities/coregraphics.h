// The Core Graphics rectangle, affine-transform and path calls the geometry
// utilities are written against, with Core Graphics' own rules:
// - a rectangle is standardised (negative sizes made positive by moving the
//   origin) before its edges are read;
// - the null rectangle has infinite origin and is what an empty union, a too
//   large inset or an empty path's bounding box gives; an empty rectangle is
//   the null one or one of zero width or height;
// - a point is inside a rectangle on its min edges, outside on its max edges;
// - CGAffineTransformConcat(t1, t2) applies t1 first, then t2; Rotate,
//   Translate and Scale put the new step in front of the given transform.
// The path is a QPainterPath; containment always uses the non-zero winding rule.
#pragma once

#include "kvplatformutilities_export.h"

#include <QPainterPath>

using CGFloat = double;
using CGPath = QPainterPath;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

KVPLATFORMUTILITIES_EXPORT extern const CGRect CGRectNull;
KVPLATFORMUTILITIES_EXPORT extern const CGAffineTransform CGAffineTransformIdentity;

KVPLATFORMUTILITIES_EXPORT CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height);
KVPLATFORMUTILITIES_EXPORT CGRect CGRectStandardize(CGRect r);
KVPLATFORMUTILITIES_EXPORT CGFloat CGRectGetMinX(CGRect r);
KVPLATFORMUTILITIES_EXPORT CGFloat CGRectGetMaxX(CGRect r);
KVPLATFORMUTILITIES_EXPORT CGFloat CGRectGetMidX(CGRect r);
KVPLATFORMUTILITIES_EXPORT CGFloat CGRectGetMinY(CGRect r);
KVPLATFORMUTILITIES_EXPORT CGFloat CGRectGetMaxY(CGRect r);
KVPLATFORMUTILITIES_EXPORT CGFloat CGRectGetMidY(CGRect r);
KVPLATFORMUTILITIES_EXPORT bool CGRectIsNull(CGRect r);
KVPLATFORMUTILITIES_EXPORT bool CGRectIsEmpty(CGRect r);
KVPLATFORMUTILITIES_EXPORT bool CGRectEqualToRect(CGRect a, CGRect b);
KVPLATFORMUTILITIES_EXPORT CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy);
KVPLATFORMUTILITIES_EXPORT CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy);
KVPLATFORMUTILITIES_EXPORT CGRect CGRectUnion(CGRect a, CGRect b);
KVPLATFORMUTILITIES_EXPORT bool CGRectContainsPoint(CGRect r, CGPoint p);
KVPLATFORMUTILITIES_EXPORT bool CGRectContainsRect(CGRect outer, CGRect inner);

KVPLATFORMUTILITIES_EXPORT CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d,
                                                                   CGFloat tx, CGFloat ty);
KVPLATFORMUTILITIES_EXPORT CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
KVPLATFORMUTILITIES_EXPORT CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
KVPLATFORMUTILITIES_EXPORT CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
KVPLATFORMUTILITIES_EXPORT CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
KVPLATFORMUTILITIES_EXPORT CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
KVPLATFORMUTILITIES_EXPORT CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
KVPLATFORMUTILITIES_EXPORT CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
KVPLATFORMUTILITIES_EXPORT bool CGAffineTransformIsIdentity(CGAffineTransform t);
KVPLATFORMUTILITIES_EXPORT CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t);

// The box of the path's points, control points included; CGRectNull for an empty path.
KVPLATFORMUTILITIES_EXPORT CGRect CGPathGetBoundingBox(const CGPath* path);
// Whether p is inside path (optionally transformed), by the even-odd rule when
// eoFill is true, else by the non-zero winding rule. False for a null path.
KVPLATFORMUTILITIES_EXPORT bool CGPathContainsPoint(const CGPath* path, const CGAffineTransform* m, CGPoint p,
                                                    bool eoFill);
