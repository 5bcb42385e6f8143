// Parses the input as a .strings table, as the bundle does for every
// localisation it loads.
#include "cocoa/bundle.h"

#include <QHash>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(silenced);
    QHash<QString, QString> table;
    cocoa::parseStringsTable(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &table);
    return 0;
}
