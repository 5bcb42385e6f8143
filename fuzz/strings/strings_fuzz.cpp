// Parses the input as a .strings table, as the bundle does for every
// localisation it loads.
#include "cocoa/bundle.h"

#include <QHash>
#include "../qt_quiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceQtMessages();
    QHash<QString, QString> table;
    cocoa::parseStringsTable(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &table);
    return 0;
}
