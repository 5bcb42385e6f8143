// Parses the input as JSON text (UTF-8, as files and servers give it), reads
// it through the inspection functions, writes it back and parses that again:
// a value is only ever an object or array, and what Dump writes Parse reads
// back to a value that Dump writes the same way (numbers keep their kind,
// strings their units, lone surrogates of a cut string included).
#include "kvplatformutilities/cvqjsonutilities.h"

#include "../qt_quiet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void inspect(const QVariant& value)
{
    using J = CvqJsonUtilities;
    J::JsonToString(value);
    J::SerializeValue(value);
    J::isString(value);
    J::isArray(value);
    J::isBool(value);
    J::isNumber(value);
    J::isLongLong(value);
    J::isInt(value);
    if (J::isDictionary(value)) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            J::GetStringValue(value, CString(it.key()));
            J::GetBoolValue(value, CString(it.key()));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceQtMessages();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QVariant value = CvqJsonUtilities::Parse(CString(text));
    if (!value.isValid())
        return 0;
    if (!CvqJsonUtilities::isDictionary(value) && !CvqJsonUtilities::isArray(value))
        std::abort();
    inspect(value);
    CvqJsonUtilities::SetStringValue(&value, CString("added"), CString(text.left(16)));
    CvqJsonUtilities::SetJsonValue(&value, CString("copy"), value);
    const CString written = CvqJsonUtilities::Dump(value);
    const QVariant reread = CvqJsonUtilities::Parse(written);
    if (!written.IsEmpty() && (!reread.isValid() || CvqJsonUtilities::Dump(reread) != written))
        std::abort();
    inspect(reread);
    return 0;
}
