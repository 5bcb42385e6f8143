// A host of the platform utilities alone: one entry in the XML log and a
// GUID that survives its text form.
//
//   quillmap-utilities-consumer <log settings file> <log folder>
#include <kvplatformutilities/cvqguid.h>
#include <kvplatformutilities/cvqlogwriter.h>

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <log settings file> <log folder>\n", argv[0]);
        return 2;
    }
    CvqLogWriter::Init(CString(QString::fromLocal8Bit(argv[1])), CString(QString::fromLocal8Bit(argv[2])));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(QStringLiteral("utilities consumer: XML log line")));
    CvqLogWriter::Uninitialize();

    const CFUUIDBytes guid = CvqGuid::CreateGuid();
    const bool same = CvqGuid::AreGuidsEqual(guid, CvqGuid::StringToGuid(CvqGuid::GuidToString(guid)));
    std::printf("guid round trip: %d\n", int(same && !CvqGuid::IsNullGuid(guid)));
    return same ? 0 : 1;
}
