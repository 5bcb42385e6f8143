// Starts quillmap-host --screenshot and the minimal one-window program in turn,
// a fresh process each time, and reports wall time and peak resident memory
// (wait4's ru_maxrss) of each, with the median and spread of the per-round
// ratios host/minimal. The host without its ribbon (--no-ribbon) runs in the
// same rounds, to tell the ribbon's share of the difference from the rest.
// A plain program: no assertions, figures on stdout.
//
// Usage: bench_host_start [rounds] [--host PATH] [--minimal PATH]
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise, with
// HOME and XDG_CONFIG_HOME in a temporary folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "spread.h"

namespace {

struct Run {
    bool ok = false;
    double ms = 0;
    double maxRssMiB = 0;
};

// Runs program --screenshot png [extraArg]; stdout and stderr go to logPath.
Run runOnce(const std::string& program, const std::string& png, const std::string& logPath,
            const std::vector<std::string>& extraEnv = {}, const char* extraArg = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        for (const std::string& assignment : extraEnv)
            putenv(const_cast<char*>(assignment.c_str()));
        execl(program.c_str(), program.c_str(), "--screenshot", png.c_str(), extraArg, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    const auto end = std::chrono::steady_clock::now();
    Run run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.ms = std::chrono::duration<double, std::milli>(end - start).count();
    run.maxRssMiB = usage.ru_maxrss / 1024.0;  // kibibytes on Linux
    return run;
}

// Shared objects the dynamic linker initialised, start to exit.
int sharedObjects(const std::string& program, const std::string& png, const std::string& logPath)
{
    runOnce(program, png, logPath, {"LD_DEBUG=files"});
    std::ifstream log(logPath);
    int count = 0;
    for (std::string line; std::getline(log, line);)
        if (line.find("calling init:") != std::string::npos)
            ++count;
    return count;
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 15;
    std::string host = HOST_PATH;
    std::string minimal = MINIMAL_PATH;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--host") && i + 1 < argc)
            host = argv[++i];
        else if (!std::strcmp(argv[i], "--minimal") && i + 1 < argc)
            minimal = argv[++i];
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }

    char folderTemplate[] = "/tmp/bench_host_start.XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder(folderTemplate);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    const std::string hostPng = folder / "host.png", minimalPng = folder / "minimal.png";
    const std::string hostLog = folder / "host.log", minimalLog = folder / "minimal.log";

    std::printf("host:    %s\nminimal: %s\nplatform: %s, rounds: %d, load average before: %s\n", host.c_str(),
                minimal.c_str(), std::getenv("QT_QPA_PLATFORM"), rounds, loadAverage().c_str());
    // One start of each first: the host writes its preferences and log on the
    // first start, and the files come into the page cache.
    if (!runOnce(host, hostPng, hostLog).ok || !runOnce(minimal, minimalPng, minimalLog).ok) {
        std::fprintf(stderr, "a program failed to start; see %s\n", folder.c_str());
        return 1;
    }

    std::vector<double> hostMs, minimalMs, hostRss, minimalRss, timeRatios, rssRatios, bareTimeRatios, bareRssRatios;
    for (int round = 0; round < rounds; ++round) {
        // Interleaved, the order turning each round, so drifts in machine
        // load hit all three.
        Run h, m, b;
        auto runHost = [&] { h = runOnce(host, hostPng, hostLog); };
        auto runMinimal = [&] { m = runOnce(minimal, minimalPng, minimalLog); };
        auto runBare = [&] { b = runOnce(host, hostPng, hostLog, {}, "--no-ribbon"); };
        switch (round % 3) {
        case 0: runHost(), runMinimal(), runBare(); break;
        case 1: runMinimal(), runBare(), runHost(); break;
        default: runBare(), runHost(), runMinimal(); break;
        }
        if (!h.ok || !m.ok || !b.ok) {
            std::fprintf(stderr, "round %d: a program failed; see %s\n", round, folder.c_str());
            return 1;
        }
        hostMs.push_back(h.ms);
        minimalMs.push_back(m.ms);
        hostRss.push_back(h.maxRssMiB);
        minimalRss.push_back(m.maxRssMiB);
        timeRatios.push_back(h.ms / m.ms);
        rssRatios.push_back(h.maxRssMiB / m.maxRssMiB);
        bareTimeRatios.push_back(b.ms / m.ms);
        bareRssRatios.push_back(b.maxRssMiB / m.maxRssMiB);
        std::printf("round %2d: host %7.1f ms %6.1f MiB   minimal %7.1f ms %6.1f MiB   host without ribbon %7.1f ms %6.1f MiB\n",
                    round, h.ms, h.maxRssMiB, m.ms, m.maxRssMiB, b.ms, b.maxRssMiB);
    }

    const Spread t = spread(timeRatios), r = spread(rssRatios);
    std::printf("\nmedian host %.1f ms %.1f MiB, minimal %.1f ms %.1f MiB\n", spread(hostMs).median,
                spread(hostRss).median, spread(minimalMs).median, spread(minimalRss).median);
    std::printf("time ratio host/minimal:        median %.2fx (min %.2fx, max %.2fx)\n", t.median, t.min, t.max);
    std::printf("peak memory ratio host/minimal: median %.2fx (min %.2fx, max %.2fx)\n", r.median, r.min, r.max);
    const Spread bt = spread(bareTimeRatios), br = spread(bareRssRatios);
    std::printf("without the ribbon (--no-ribbon), time ratio:        median %.2fx (min %.2fx, max %.2fx)\n", bt.median,
                bt.min, bt.max);
    std::printf("without the ribbon (--no-ribbon), peak memory ratio: median %.2fx (min %.2fx, max %.2fx)\n", br.median,
                br.min, br.max);
    std::printf("shared objects initialised: host %d, minimal %d\n", sharedObjects(host, hostPng, hostLog),
                sharedObjects(minimal, minimalPng, minimalLog));
    std::printf("load average after: %s\n", loadAverage().c_str());
    std::filesystem::remove_all(folder);
    return 0;
}
