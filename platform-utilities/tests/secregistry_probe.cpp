// A second process for the registry tests: reads or writes one value of the
// application's preferences in the given folder and prints what it found.
//   secregistry_probe FOLDER APP-ID get-string|get-bool|get-uint NAME
//   secregistry_probe FOLDER APP-ID set-string|set-uint NAME VALUE
#include <kvplatformutilities/secregistry.h>

#include <cocoa/preferences.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    cocoa::Preferences::setFolder(QString::fromUtf8(argv[1]));
    cocoa::Preferences::setCurrentApplicationId(QString::fromUtf8(argv[2]));
    const std::string command = argv[3];
    const CString name = CString::FromUtf8(argv[4]);
    SECRegistry registry;
    registry.Connect(0);
    registry.Open(CString(u"Software").GetString());
    if (command == "get-string") {
        CString value;
        if (!registry.GetValue(name.GetString(), value))
            return std::puts("missing"), 0;
        std::printf("found:%s\n", value.ToUtf8().c_str());
    } else if (command == "get-bool") {
        bool value = false;
        if (!registry.GetValue(name.GetString(), value))
            return std::puts("missing"), 0;
        std::printf("found:%d\n", value ? 1 : 0);
    } else if (command == "get-uint") {
        unsigned int value = 0;
        if (!registry.GetValue(name.GetString(), value))
            return std::puts("missing"), 0;
        std::printf("found:%u\n", value);
    } else if (command == "set-string" && argc > 5) {
        registry.SetValue(name.GetString(), CString::FromUtf8(argv[5]));
    } else if (command == "set-uint" && argc > 5) {
        registry.SetValue(name.GetString(), static_cast<unsigned int>(std::stoul(argv[5])));
    } else {
        return 2;
    }
    registry.Close();
    return 0;
}
