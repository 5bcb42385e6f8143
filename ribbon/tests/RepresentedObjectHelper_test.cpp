/*
 * Tests RepresentedObjectHelper's two conversions between a host-side value and its stored
 * variant. Each host form is converted for storage and then read back, and at each step both the
 * meta type and the value are compared. Stored types outside the supported ones read back as an
 * invalid variant. In builds without NDEBUG, converting an unsupported host form must abort with a
 * message that mentions a 64-bit integer.
 */
#include <gtest/gtest.h>

#include "RepresentedObjectHelper.h"

namespace {

TEST(RepresentedObjectHelper, RoundTripOfTheFourForms)
{
    // Each row gives the host value, the expected stored form and the expected read-back. A null
    // pointer is stored as qlonglong 0, and a stored 0 reads back as a null pointer, so null and
    // zero cannot be told apart after storage.
    struct Row { const char* name; QVariant host; QVariant stored; QVariant back; };
    const Row rows[] = {
        {"nothing", QVariant(), QVariant(), QVariant()},
        {"string", QVariant(QString("topic")), QVariant(QString("topic")), QVariant(QString("topic"))},
        {"64-bit", QVariant(qlonglong(1) << 40), QVariant(qlonglong(1) << 40), QVariant(qlonglong(1) << 40)},
        {"negative", QVariant(qlonglong(-5)), QVariant(qlonglong(-5)), QVariant(qlonglong(-5))},
        {"zero reads back as null", QVariant(qlonglong(0)), QVariant(qlonglong(0)), QVariant::fromValue(nullptr)},
        {"null", QVariant::fromValue(nullptr), QVariant(qlonglong(0)), QVariant::fromValue(nullptr)},
    };
    for (const Row& row : rows) {
        const QVariant stored = RepresentedObjectHelper::convertRepresentedObjectToVariant(row.host);
        EXPECT_EQ(stored.metaType(), row.stored.metaType()) << row.name;
        EXPECT_EQ(stored, row.stored) << row.name;
        const QVariant back = RepresentedObjectHelper::convertVariantToRepresentedObject(&stored);
        EXPECT_EQ(back.metaType(), row.back.metaType()) << row.name;
        // A nullptr-typed expectation is checked by meta type only, so the value comparison is
        // skipped for those rows.
        if (row.back.metaType().id() != QMetaType::Nullptr) {
            EXPECT_EQ(back, row.back) << row.name;
        }
    }
}

TEST(RepresentedObjectHelper, OtherStoredTypesReadBackAsNothing)
{
    const QVariant others[] = {QVariant(int(3)), QVariant(true), QVariant(2.5), QVariant(QStringList{"a"})};
    for (const QVariant& other : others)
        EXPECT_FALSE(RepresentedObjectHelper::convertVariantToRepresentedObject(&other).isValid()) << other.typeName();
    // A null pointer to the stored variant also yields an invalid result rather than a crash.
    EXPECT_FALSE(RepresentedObjectHelper::convertVariantToRepresentedObject(nullptr).isValid());
}

#ifndef NDEBUG
TEST(RepresentedObjectHelperDeathTest, OtherHostFormsAreProgrammingErrors)
{
    // The threadsafe style makes the child process re-run the test binary up to this test instead
    // of forking the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second argument is a regular expression matched against the child's stderr, so the abort
    // message must contain "64-bit integer".
    EXPECT_DEATH(RepresentedObjectHelper::convertRepresentedObjectToVariant(QVariant(int(3))), "64-bit integer");
    EXPECT_DEATH(RepresentedObjectHelper::convertRepresentedObjectToVariant(QVariant(2.5)), "64-bit integer");
}
#endif

} // namespace
