// Sized operator delete in front of AddressSanitizer's, in every executable
// of the sanitised build. A call from a library named by an
// "interceptor_via_lib:" line of the suppressions file in ASAN_OPTIONS is
// passed on as an unsized delete, which ASan does not check for a size that
// differs from the allocation (its suppressions do not cover that report);
// every other call reaches ASan's sized delete and is checked as before.
//
// No allocation happens here: the names and the address ranges of the loaded
// libraries live in fixed arrays.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

// Named, not anonymous: the file may share a unity batch with others.
namespace quillmap_new_delete_filter {

constexpr std::size_t kMaxNames = 16;
constexpr std::size_t kNameLength = 128;
constexpr std::size_t kMaxRanges = 1024;

struct Range {
    std::uintptr_t begin;
    std::uintptr_t end;
    bool exempt;
};

char g_names[kMaxNames][kNameLength];
std::size_t g_nameCount = 0;
Range g_ranges[kMaxRanges];
std::size_t g_rangeCount = 0;
unsigned long long g_loads = 0; // objects ever loaded and unloaded when the ranges were read
std::mutex g_mutex;
std::once_flag g_namesRead;

// The value of "suppressions=" in ASAN_OPTIONS, copied into path.
bool suppressionsPath(char* path, std::size_t size)
{
    const char* options = std::getenv("ASAN_OPTIONS");
    const char* found = options ? std::strstr(options, "suppressions=") : nullptr;
    if (!found)
        return false;
    found += std::strlen("suppressions=");
    std::size_t n = std::strcspn(found, ": ");
    if (n == 0 || n >= size)
        return false;
    std::memcpy(path, found, n);
    path[n] = '\0';
    return true;
}

void readNames()
{
    char path[4096];
    if (!suppressionsPath(path, sizeof path))
        return;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    static char text[16384];
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (size <= 0)
        return;
    text[size] = '\0';
    static const char prefix[] = "interceptor_via_lib:";
    for (char* line = text; line && *line;) {
        char* next = std::strchr(line, '\n');
        if (next)
            *next++ = '\0';
        if (std::strncmp(line, prefix, sizeof prefix - 1) == 0 && g_nameCount < kMaxNames) {
            const char* name = line + sizeof prefix - 1;
            std::size_t n = std::strcspn(name, " \t\r#");
            if (n > 0 && n < kNameLength) {
                std::memcpy(g_names[g_nameCount], name, n);
                g_names[g_nameCount++][n] = '\0';
            }
        }
        line = next;
    }
}

bool isExempt(const char* file)
{
    for (std::size_t i = 0; i < g_nameCount; ++i) {
        if (file && std::strstr(file, g_names[i]))
            return true;
    }
    return false;
}

int addObject(dl_phdr_info* info, std::size_t, void*)
{
    g_loads = info->dlpi_adds + info->dlpi_subs;
    const bool exempt = isExempt(info->dlpi_name);
    for (int i = 0; i < info->dlpi_phnum && g_rangeCount < kMaxRanges; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
            continue;
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        g_ranges[g_rangeCount++] = {begin, begin + segment.p_memsz, exempt};
    }
    return 0;
}

int readLoads(dl_phdr_info* info, std::size_t, void* loads)
{
    *static_cast<unsigned long long*>(loads) = info->dlpi_adds + info->dlpi_subs;
    return 1;
}

// Whether code at address belongs to an exempt library. The ranges are read
// again when libraries were loaded or unloaded since (code outside every
// library, such as generated code, is not exempt).
bool calledFromExempt(const void* address)
{
    std::call_once(g_namesRead, readNames);
    if (g_nameCount == 0)
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::lock_guard guard(g_mutex);
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (std::size_t i = 0; i < g_rangeCount; ++i) {
            if (at >= g_ranges[i].begin && at < g_ranges[i].end)
                return g_ranges[i].exempt;
        }
        unsigned long long loads = 0;
        dl_iterate_phdr(readLoads, &loads);
        if (g_rangeCount > 0 && loads == g_loads)
            return false;
        g_rangeCount = 0;
        dl_iterate_phdr(addObject, nullptr);
    }
    return false;
}

template <typename Function>
Function following(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace quillmap_new_delete_filter

// Only the sized forms are replaced; the unsized ones stay ASan's. Weak: an
// executable that replaces operator delete itself keeps its own.
#pragma GCC diagnostic ignored "-Wsized-deallocation"

using quillmap_new_delete_filter::calledFromExempt;
using quillmap_new_delete_filter::following;

__attribute__((weak)) void operator delete(void* pointer, std::size_t size) noexcept
{
    static const auto sized = following<void (*)(void*, std::size_t)>("_ZdlPvm");
    static const auto unsized = following<void (*)(void*)>("_ZdlPv");
    if (calledFromExempt(__builtin_return_address(0)))
        unsized(pointer);
    else
        sized(pointer, size);
}

__attribute__((weak)) void operator delete[](void* pointer, std::size_t size) noexcept
{
    static const auto sized = following<void (*)(void*, std::size_t)>("_ZdaPvm");
    static const auto unsized = following<void (*)(void*)>("_ZdaPv");
    if (calledFromExempt(__builtin_return_address(0)))
        unsized(pointer);
    else
        sized(pointer, size);
}

__attribute__((weak)) void operator delete(void* pointer, std::size_t size, std::align_val_t align) noexcept
{
    static const auto sized = following<void (*)(void*, std::size_t, std::align_val_t)>("_ZdlPvmSt11align_val_t");
    static const auto unsized = following<void (*)(void*, std::align_val_t)>("_ZdlPvSt11align_val_t");
    if (calledFromExempt(__builtin_return_address(0)))
        unsized(pointer, align);
    else
        sized(pointer, size, align);
}

__attribute__((weak)) void operator delete[](void* pointer, std::size_t size, std::align_val_t align) noexcept
{
    static const auto sized = following<void (*)(void*, std::size_t, std::align_val_t)>("_ZdaPvmSt11align_val_t");
    static const auto unsized = following<void (*)(void*, std::align_val_t)>("_ZdaPvSt11align_val_t");
    if (calledFromExempt(__builtin_return_address(0)))
        unsized(pointer, align);
    else
        sized(pointer, size, align);
}
