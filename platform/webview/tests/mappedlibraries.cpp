#include "mappedlibraries.h"

#include <fstream>
#include <string>

namespace webviewtest {

bool isMapped(const QString& namePart)
{
    // Read line by line: /proc files report no size, which QFile takes for empty.
    std::ifstream maps("/proc/self/maps");
    const std::string needle = namePart.toStdString();
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.find(needle, slash) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace webviewtest
