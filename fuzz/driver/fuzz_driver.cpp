// Replay and seeded-mutation driver for fuzz harnesses, linked in builds
// without libFuzzer so the ordinary compiler and ctest run every harness.
//
//   fuzz_x [--seed N] [--runs N] [--seconds S] [--dict FILE] PATH...
//
// Every file under the PATHs (files or folders, missing ones skipped) is run
// once. With --runs, that many mutated inputs follow, drawn from those files
// and the dictionary (libFuzzer's format), stopping early after --seconds.
// An input that crashes is written to ./fuzz-crash.bin before the process dies.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

using Bytes = std::vector<uint8_t>;

// Points at the input currently inside LLVMFuzzerTestOneInput and is null at all other times, so a
// fatal signal outside a run writes no crash file and prints nothing.
const Bytes *g_current = nullptr;

// Uses only open, write and close on the raw descriptor, and loops because write may store fewer
// bytes than asked. It then restores the default action and raises the signal again, so the
// process still dies by the same signal it would have without the handler.
void onFatalSignal(int sig)
{
    if (g_current) {
        int fd = ::open("fuzz-crash.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            const uint8_t *p = g_current->data();
            size_t left = g_current->size();
            while (left > 0) {
                ssize_t n = ::write(fd, p, left);
                if (n <= 0)
                    break;
                p += n;
                left -= size_t(n);
            }
            ::close(fd);
        }
        // sizeof counts the terminating NUL, so one is subtracted to keep it out of the output.
        static const char msg[] = "fuzz: crashing input written to fuzz-crash.bin\n";
        (void)!::write(2, msg, sizeof msg - 1);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Returns false only when the file cannot be opened, and reads the contents byte for byte with no
// newline translation.
bool readFile(const std::filesystem::path &path, Bytes &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Errors come back through ec rather than as exceptions. A missing path, or one that is neither a
// regular file nor a folder, adds nothing. A folder walk stops at its first error, and its order
// is not fixed, which is why main sorts the list.
void collect(const std::filesystem::path &path, std::vector<std::filesystem::path> &files)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        files.push_back(path);
        return;
    }
    if (!std::filesystem::is_directory(path, ec))
        return;
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    }
}

// One entry per line: name="value" or "value", with \\, \" and \xNN escapes.
std::vector<Bytes> readDictionary(const std::string &path)
{
    std::vector<Bytes> tokens;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The first and last quotes bound the value, so any name before the first quote is
        // ignored. Lines starting with '#' and lines with fewer than two quotes are skipped, and
        // an unreadable file yields an empty list.
        auto open = line.find('"');
        auto close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;
        Bytes token;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                if (line[i + 1] == 'x' && i + 3 < close) {
                    token.push_back(uint8_t(std::strtoul(line.substr(i + 2, 2).c_str(), nullptr, 16)));
                    i += 3;
                } else {
                    token.push_back(uint8_t(line[++i]));
                }
            } else {
                token.push_back(uint8_t(line[i]));
            }
        }
        // Empty tokens are dropped, so inserting a dictionary token always adds at least one byte.
        if (!token.empty())
            tokens.push_back(std::move(token));
    }
    return tokens;
}

// Keeps references to the corpus and the dictionary, so both must outlive it. For one seed and one
// corpus, the sequence of inputs it produces is always the same.
class Mutator
{
public:
    Mutator(uint64_t seed, const std::vector<Bytes> &corpus, const std::vector<Bytes> &dict)
        : m_rng(seed), m_corpus(corpus), m_dict(dict) {}

    Bytes next()
    {
        // Starts from a copy of a random corpus entry, or from nothing when the corpus is empty.
        // It then applies one to four mutations and caps the result at 1 MiB.
        Bytes data = m_corpus.empty() ? Bytes() : m_corpus[below(m_corpus.size())];
        const size_t steps = 1 + below(4);
        for (size_t i = 0; i < steps; ++i)
            mutate(data);
        if (data.size() > kMaxSize)
            data.resize(kMaxSize);
        return data;
    }

private:
    static constexpr size_t kMaxSize = 1 << 20;

    // Returns 0 for n == 0, so calls such as below(size + 1) and below on an empty list never
    // divide by zero.
    size_t below(size_t n) { return n == 0 ? 0 : size_t(m_rng() % n); }

    void insert(Bytes &data, const Bytes &piece)
    {
        // The position runs from 0 to size inclusive, so a piece may also go after the last byte.
        data.insert(data.begin() + std::ptrdiff_t(below(data.size() + 1)), piece.begin(), piece.end());
    }

    void mutate(Bytes &data)
    {
        static const char *const kNumbers[] = {"0", "-1", "1", "255", "256", "65535", "2147483647",
                                               "-2147483648", "4294967296", "9223372036854775807",
                                               "1e308", "NaN"};
        switch (below(9)) {
        case 0: // flip a bit
            if (!data.empty())
                data[below(data.size())] ^= uint8_t(1u << below(8));
            break;
        case 1: // replace a byte
            if (!data.empty())
                data[below(data.size())] = uint8_t(m_rng());
            break;
        case 2: // insert random bytes
            // Inserts a run of 1 to 8 copies of one random byte value.
            insert(data, Bytes(1 + below(8), uint8_t(m_rng())));
            break;
        case 3: // delete a range
            if (!data.empty()) {
                size_t at = below(data.size());
                // The length is between 1 and the bytes left from at, capped at 64. For example,
                // with size 10 and at 7, min(3,64) is 3, so len is 1 to 3 and the erase ends by
                // byte 10.
                size_t len = 1 + below(std::min<size_t>(data.size() - at, 64));
                data.erase(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + len));
            }
            break;
        case 4: // copy a range elsewhere
            if (!data.empty()) {
                size_t at = below(data.size());
                size_t len = 1 + below(std::min<size_t>(data.size() - at, 256));
                // The range is copied into its own vector first, because inserting into data
                // invalidates iterators that point into data.
                insert(data, Bytes(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + len)));
            }
            break;
        case 5: // splice with another input
            if (!m_corpus.empty()) {
                const Bytes &other = m_corpus[below(m_corpus.size())];
                // Keeps the first cut bytes of data and appends other from offset from onward. The
                // result may be shorter, longer or empty.
                size_t cut = below(data.size() + 1);
                size_t from = below(other.size() + 1);
                data.resize(cut);
                data.insert(data.end(), other.begin() + std::ptrdiff_t(from), other.end());
            }
            break;
        case 6: // a dictionary token
            if (!m_dict.empty())
                insert(data, m_dict[below(m_dict.size())]);
            break;
        case 7: { // an interesting number
            const char *n = kNumbers[below(std::size(kNumbers))];
            // The number goes in as ASCII text, not as binary.
            insert(data, Bytes(n, n + std::strlen(n)));
            break;
        }
        default: // truncate
            data.resize(below(data.size() + 1));
            break;
        }
    }

    std::mt19937_64 m_rng;
    const std::vector<Bytes> &m_corpus;
    const std::vector<Bytes> &m_dict;
};

int run(const Bytes &input)
{
    // g_current is cleared after the call. The return code is passed back, but main ignores it.
    g_current = &input;
    int rc = LLVMFuzzerTestOneInput(input.data(), input.size());
    g_current = nullptr;
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    // Called before any handler is installed or any argument is read, so it may rewrite argc and
    // argv first.
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    // Only these signals save the input; a plain exit or a kill by any other signal writes no
    // crash file.
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        std::signal(sig, onFatalSignal);

    uint64_t seed = 1;
    long runs = 0;
    double seconds = 0;
    std::vector<Bytes> dict;
    std::vector<std::filesystem::path> files;
    // Any argument that is not one of the four options, including an unknown "--x", is treated as
    // a path. A malformed number parses as 0, and --runs 0 turns mutation off.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "fuzz: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--seed")
            seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (arg == "--runs")
            runs = std::strtol(value().c_str(), nullptr, 10);
        else if (arg == "--seconds")
            seconds = std::strtod(value().c_str(), nullptr);
        else if (arg == "--dict")
            dict = readDictionary(value());
        else
            collect(arg, files);
    }
    // Sorting fixes the replay order and the corpus indices, so the same seed reproduces the same
    // mutated inputs.
    std::sort(files.begin(), files.end());

    std::vector<Bytes> corpus;
    for (const auto &file : files) {
        Bytes data;
        // A file that was found but cannot be opened ends the run with status 2.
        if (!readFile(file, data)) {
            std::fprintf(stderr, "fuzz: cannot read %s\n", file.c_str());
            return 2;
        }
        run(data);
        corpus.push_back(std::move(data));
    }
    std::printf("fuzz: replayed %zu inputs\n", corpus.size());

    if (runs > 0) {
        const auto start = std::chrono::steady_clock::now();
        Mutator mutator(seed, corpus, dict);
        long done = 0;
        for (; done < runs; ++done) {
            // The clock is checked before each input, and a --seconds value of 0 or less means no
            // time limit. done counts only inputs that actually ran.
            if (seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
                break;
            run(mutator.next());
        }
        std::printf("fuzz: %ld mutated inputs (seed %llu)\n", done, static_cast<unsigned long long>(seed));
    }
    return 0;
}
