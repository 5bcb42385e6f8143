/*
 * Checks the collection templates by their public calls: array growth and shrinking, map
 * overwrite, lookup and POSITION iteration, and list order when adding at both ends.
 */
#include <tarnwick/atlcoll.h>

#include <gtest/gtest.h>

#include <set>

TEST(CAtlArray, SetCountGrowsAndShrinks)
{
    CAtlArray<bool> flags;
    // Slots added by growing are value-initialised, so index 6 reads false before it is set.
    flags.SetCount(7);
    EXPECT_EQ(flags.GetCount(), 7u);
    EXPECT_FALSE(flags[6]);
    flags[6] = true;
    flags.SetCount(3);
    EXPECT_EQ(flags.GetCount(), 3u);
    // After shrinking to 3, Add appends at index 3 and returns it; the dropped slots do not count.
    EXPECT_EQ(flags.Add(true), 3u);
}

TEST(CAtlMap, IteratesEveryEntryOnce)
{
    CAtlMap<double, bool> days;
    days.InitHashTable(64);
    for (double d : {12.0, 3.0, 100.0})
        days.SetAt(d, true);
    // An existing key is overwritten rather than added, so the count stays 3 and only 3.0 maps to
    // false.
    days.SetAt(3.0, false);
    EXPECT_EQ(days.GetCount(), 3u);
    std::set<double> seen;
    for (POSITION pos = days.GetStartPosition(); pos;) {
        double key;
        bool value;
        days.GetNextAssoc(pos, key, value);
        // set::insert returns false for a repeat, so a key visited twice fails here.
        EXPECT_TRUE(seen.insert(key).second);
        EXPECT_EQ(value, key != 3.0);
    }
    EXPECT_EQ(seen, (std::set<double>{3.0, 12.0, 100.0}));
    bool value = true;
    EXPECT_FALSE(days.Lookup(5.0, value));
    days.RemoveAll();
    EXPECT_EQ(days.GetStartPosition(), nullptr);
}

TEST(CAtlList, KeepsOrderAndWalksByPosition)
{
    CStringList list;
    list.AddTail(CString("b"));
    list.AddTail(CString("c"));
    list.AddHead(CString("a"));
    CString joined;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        joined += list.GetNext(pos);
    EXPECT_EQ(joined, CString("abc"));
    EXPECT_EQ(list.GetCount(), 3u);
}
