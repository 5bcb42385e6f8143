#include "kvplatformutilities/cvqsystemutilities.h"

#include <QByteArray>
#include <QFile>
#include <QSysInfo>
#include <QtGlobal>

#include <cctype>

namespace {

// The files that may hold the machine id, in order. QUILLMAP_MACHINE_ID_FILES
// (a ":"-separated list) replaces them, so that tests can give their own.
QStringList machineIdFiles()
{
    const QString overridden = qEnvironmentVariable("QUILLMAP_MACHINE_ID_FILES");
    if (!overridden.isEmpty())
        return overridden.split(u':', Qt::SkipEmptyParts);
    return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

// An id is 32 hexadecimal digits and not all zero (systemd's null id); a
// file that holds anything else ("uninitialized" on a first boot, an empty
// or cut line) holds no id.
bool isMachineId(const QByteArray& text)
{
    if (text.size() != 32)
        return false;
    bool nonZero = false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        nonZero = nonZero || c != '0';
    }
    return nonZero;
}

QByteArray readMachineId()
{
    for (const QString& path : machineIdFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // One line of 32 digits and a line feed; more is no id (and a
        // device that never ends is not read on).
        const QByteArray text = file.read(64).trimmed();
        if (isMachineId(text))
            return text.toUpper();
    }
    return {};
}

} // namespace

CString CvqSystemUtilities::GetMachineGuid()
{
    const QString hex = QString::fromLatin1(readMachineId());
    if (hex.isEmpty())
        return {};
    return CString(hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-'
                   + hex.mid(20));
}

CString CvqSystemUtilities::GetOperatingSystemName()
{
    return CString(QSysInfo::prettyProductName());
}

bool CvqSystemUtilities::Is64BitOs()
{
    return QSysInfo::WordSize == 64;
}

bool CvqSystemUtilities::IsARM64()
{
#if defined(Q_PROCESSOR_ARM_64)
    return true;
#else
    return false;
#endif
}
