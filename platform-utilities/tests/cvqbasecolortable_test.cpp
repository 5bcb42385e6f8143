/*
 * Checks CvqBaseColorTable::GetColorText against a process-wide table installed with Set. With no
 * table, a colour is written as {RR,GG,BB} hex. With a table, the name of the first fully opaque
 * matching entry is returned, passed through the installed Qt translator. TableGuard clears the
 * table when the test ends.
 */
#include <gtest/gtest.h>

#include "kvplatformutilities/cvqbasecolortable.h"

#include <QCoreApplication>
#include <QTranslator>

#include <vector>

namespace {

class TestTable : public CvqBaseColorTable {
public:
    std::vector<SvqColorTableEntry> entries;
    SvqColorTableEntry* GetColorEntries() override { return entries.data(); }
    int GetColorCount() override { return int(entries.size()); }
};

class GermanColours : public QTranslator {
public:
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QString::fromUtf8(source) == "ColorBrown" ? QStringLiteral("Braun") : QString();
    }
    bool isEmpty() const override { return false; }
};

// Set is static, so without this reset the pointer to the local table would outlive it.
struct TableGuard {
    ~TableGuard() { CvqBaseColorTable::Set(nullptr); }
};

TEST(CvqBaseColorTable, NamesFromTheHostTableElseHex)
{
    TableGuard guard;
    EXPECT_EQ(CvqBaseColorTable::Get(), nullptr);
    // The top byte 0x02 is ignored: red 0C, green 0B, blue 0A.
    EXPECT_EQ(CvqBaseColorTable::GetColorText(0x00336699), CString("{99,66,33}"));
    EXPECT_EQ(CvqBaseColorTable::GetColorText(0x020A0B0C), CString("{0C,0B,0A}"));

    int argc = 1;
    char name[] = "colors";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    GermanColours german;
    QCoreApplication::installTranslator(&german);

    TestTable table;
    // 0x80996633 has the same red, green and blue as 0x00336699 but alpha 0x80, so it is skipped.
    // ColorSecond repeats ColorBrown's colour and loses to the earlier entry.
    table.entries = {{0x80996633, "ColorHalfBrown"}, {0xFF996633, "ColorBrown"}, {0xFF996633, "ColorSecond"},
                     {0xFF000000, "ColorBlack"}, {0xFFFFFFFF, ""}};
    CvqBaseColorTable::Set(&table);
    EXPECT_EQ(CvqBaseColorTable::Get(), &table);
    EXPECT_EQ(CvqBaseColorTable::GetColorText(0x00336699), CString("Braun")); // first opaque match
    EXPECT_EQ(CvqBaseColorTable::GetColorText(0x00000000), CString("ColorBlack")); // untranslated key
    EXPECT_EQ(CvqBaseColorTable::GetColorText(0x00FFFFFF), CString("{FF,FF,FF}")); // empty name
    EXPECT_EQ(CvqBaseColorTable::GetColorText(0x00010203), CString("{03,02,01}")); // no entry
    QCoreApplication::removeTranslator(&german);
}

} // namespace
