// Reads the input as a property list; what is read is written back in both
// formats and read again, as a saved customisation or host data would be.
#include "cocoa/propertylist.h"

#include "../qt_quiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceQtMessages();
    using cocoa::PropertyList::Format;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVariant value = cocoa::PropertyList::read(bytes);
    if (!value.isValid())
        return 0;
    for (Format format : {Format::Xml, Format::Binary}) {
        const QByteArray written = cocoa::PropertyList::write(value, format);
        if (!written.isEmpty())
            cocoa::PropertyList::read(written);
    }
    return 0;
}
