// Ribbon against a plain-Qt window of the same structure, in one run: each
// repetition starts a fresh process of each program, in alternating order,
// and times build + first show and one host update pass until layout and
// paint have been quiet for 150 ms. Prints the median and the min and max
// of the per-repetition ratios (ribbon / plain), and the time of the
// updateRibbonUI call itself.
//
// Usage: bench_ribbon_settle [repetitions]   (default 11)
#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "spread.h"

namespace {

struct Result {
    double build = 0;
    double update = 0;
    double call = 0;
};

std::optional<Result> runChild(const QString& program)
{
    QProcess process;
    process.start(program, {});
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return std::nullopt;
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 4 && f[0] == "RESULT")
            return Result{f[1].toDouble(), f[2].toDouble(), f[3].toDouble()};
    }
    std::fprintf(stderr, "%s printed no result\n", qPrintable(program));
    return std::nullopt;
}

void print(const char* what, const std::vector<double>& values, const char* unit)
{
    const Spread s = spread(values);
    std::printf("  %-44s median %8.3f%s  min %8.3f%s  max %8.3f%s\n", what, s.median, unit, s.min, unit, s.max, unit);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    const QDir here(QCoreApplication::applicationDirPath());
    const QString ribbon = here.filePath(QStringLiteral("bench_ribbon_settle_ribbon"));
    const QString plain = here.filePath(QStringLiteral("bench_ribbon_settle_plain"));

    std::vector<double> ribbonBuild, plainBuild, ribbonUpdate, plainUpdate, calls, buildRatio, updateRatio;
    for (int r = 0; r < repetitions; ++r) {
        // Alternate which goes first, so neither always meets a warm cache.
        std::optional<Result> a, b;
        if (r % 2 == 0) {
            a = runChild(ribbon);
            b = runChild(plain);
        } else {
            b = runChild(plain);
            a = runChild(ribbon);
        }
        if (!a || !b)
            return 1;
        ribbonBuild.push_back(a->build);
        plainBuild.push_back(b->build);
        ribbonUpdate.push_back(a->update);
        plainUpdate.push_back(b->update);
        calls.push_back(a->call);
        buildRatio.push_back(a->build / b->build);
        updateRatio.push_back(a->update / std::max(b->update, 0.001));
    }
    std::printf("ribbon_settle: %d repetitions, fresh processes, settled after 150 ms without layout or paint\n",
                repetitions);
    print("ribbon build + first show", ribbonBuild, " ms");
    print("plain-Qt build + first show", plainBuild, " ms");
    print("ratio build + first show (ribbon / plain)", buildRatio, "x ");
    print("ribbon update pass, settled", ribbonUpdate, " ms");
    print("plain-Qt update pass, settled", plainUpdate, " ms");
    print("ratio update pass (ribbon / plain)", updateRatio, "x ");
    print("updateRibbonUI call itself", calls, " ms");
    return 0;
}
