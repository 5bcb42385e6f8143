#include <gtest/gtest.h>

#include "kvplatformutilities/coregraphics.h"

namespace {

TEST(CoreGraphicsStandIn, NullEmptyAndStandardisedRectangles)
{
    EXPECT_TRUE(CGRectIsNull(CGRectNull));
    EXPECT_TRUE(CGRectIsEmpty(CGRectNull));
    EXPECT_TRUE(CGRectIsEmpty(CGRectMake(1, 1, 0, 5)));
    EXPECT_FALSE(CGRectIsNull(CGRectMake(1, 1, 0, 5)));
    const CGRect neg = CGRectMake(10, 10, -4, -6);
    EXPECT_EQ(CGRectGetMinX(neg), 6);
    EXPECT_EQ(CGRectGetMaxY(neg), 10);
    EXPECT_TRUE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 4, 4), 3, 0)));
    EXPECT_TRUE(CGRectEqualToRect(CGRectUnion(CGRectNull, CGRectMake(1, 2, 3, 4)), CGRectMake(1, 2, 3, 4)));
    // An empty but not null rectangle still takes part in a union.
    EXPECT_TRUE(CGRectEqualToRect(CGRectUnion(CGRectMake(0, 0, 0, 0), CGRectMake(5, 5, 1, 1)),
                                  CGRectMake(0, 0, 6, 6)));
    EXPECT_TRUE(CGRectContainsPoint(CGRectMake(0, 0, 1, 1), {0, 0}));
    EXPECT_FALSE(CGRectContainsPoint(CGRectMake(0, 0, 1, 1), {1, 0.5}));
    EXPECT_FALSE(CGRectContainsRect(CGRectNull, CGRectMake(0, 0, 1, 1)));
}

TEST(CoreGraphicsStandIn, ConcatenationAppliesTheFirstTransformFirst)
{
    const CGAffineTransform scale = CGAffineTransformMakeScale(2, 2);
    const CGAffineTransform move = CGAffineTransformMakeTranslation(10, 0);
    const CGPoint p = CGPointApplyAffineTransform({1, 1}, CGAffineTransformConcat(scale, move));
    EXPECT_EQ(p.x, 12); // scaled, then moved
    EXPECT_EQ(p.y, 2);
    const CGPoint q = CGPointApplyAffineTransform({1, 1}, CGAffineTransformConcat(move, scale));
    EXPECT_EQ(q.x, 22);
    // Translate puts the translation in front: applied before the existing scale.
    const CGPoint r = CGPointApplyAffineTransform({1, 1}, CGAffineTransformTranslate(scale, 10, 0));
    EXPECT_EQ(r.x, 22);
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformIdentity));
    EXPECT_FALSE(CGAffineTransformIsIdentity(move));
}

TEST(CoreGraphicsStandIn, PathBoxAndWindingContainment)
{
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(nullptr)));
    QPainterPath empty;
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(&empty)));
    // Two overlapping squares drawn the same way: the overlap is inside by the
    // winding rule and outside by the even-odd rule, whatever the path's own rule.
    QPainterPath twice;
    twice.setFillRule(Qt::OddEvenFill);
    twice.addRect(0, 0, 10, 10);
    twice.addRect(5, 5, 10, 10);
    EXPECT_TRUE(CGPathContainsPoint(&twice, nullptr, {7, 7}, false));
    EXPECT_FALSE(CGPathContainsPoint(&twice, nullptr, {7, 7}, true));
    const CGRect box = CGPathGetBoundingBox(&twice);
    EXPECT_EQ(box.size.width, 15);
    const CGAffineTransform move = CGAffineTransformMakeTranslation(100, 0);
    EXPECT_TRUE(CGPathContainsPoint(&twice, &move, {102, 2}, false));
}

} // namespace
