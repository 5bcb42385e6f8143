// What a probe reads of the log while its writer works: a probe waits on it
// until its lines are written, since the exit's drain is bounded in time
// and a busy machine may not give the writer enough of it. Header only:
// each probe links what it needs alone.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace logfilelines {

// The line feeds in the file at path; 0 when it cannot be read.
inline long count(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    long lines = 0;
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        lines += static_cast<long>(std::count(buffer, buffer + n, '\n'));
    std::fclose(file);
    return lines;
}

// Whether the file's last line ends in text. Reads the end alone, so a
// wait for the last of many lines does not read them all at every look.
inline bool lastLineEndsWith(const char* path, const char* text)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    const std::string wanted = std::string(text) + '\n';
    std::string end(wanted.size(), '\0');
    const bool read = std::fseek(file, -static_cast<long>(wanted.size()), SEEK_END) == 0
        && std::fread(end.data(), 1, end.size(), file) == end.size();
    std::fclose(file);
    return read && end == wanted;
}

} // namespace logfilelines
