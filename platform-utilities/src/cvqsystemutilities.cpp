#include "kvplatformutilities/cvqsystemutilities.h"

#include <QSysInfo>

CString CvqSystemUtilities::GetMachineGuid()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    if (id.size() != 32)
        return CString(QString::fromLatin1(id).toUpper());
    const QString hex = QString::fromLatin1(id).toUpper();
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
