/*
 * Times callables with QElapsedTimer and turns the times into medians and spreads for the report
 * lines. measure and alternateAll both go through timed, which runs the optional prepare step
 * outside the timed span, and through spreadOf, which sorts a copy of the times. alternateAll
 * interleaves the sides round by round so that drift in the machine's state falls on every side
 * alike. printComparison then reports the ratio of the two medians against an optional limit.
 */
#include "benchtimer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace velkor::bench {

double bestSeconds(const std::function<void()> &work, int runs)
{
    double best = std::numeric_limits<double>::max();
    // A run count below one still makes one run, so the max() start value is never returned.
    for (int i = 0; i < std::max(1, runs); ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

void printRatio(const QString &workload, double seconds, double baselineSeconds)
{
    // A zero baseline prints a ratio of 0 rather than dividing by zero.
    const double ratio = baselineSeconds > 0 ? seconds / baselineSeconds : 0.0;
    std::printf("%-60s %10.4f s  baseline %10.4f s  ratio %7.2f\n", workload.toLocal8Bit().constData(), seconds,
                baselineSeconds, ratio);
    std::fflush(stdout);
}

namespace {

double timed(const std::function<void()> &work, const std::function<void()> &prepare)
{
    // prepare runs before the timer starts, so its cost never enters the measured time.
    if (prepare)
        prepare();
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Takes the vector by value so it can sort its own copy; an empty one gives an all-zero Spread
// with runs 0.
Spread spreadOf(std::vector<double> times)
{
    Spread s;
    if (times.empty())
        return s;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    // Odd counts take the middle time, even counts average the two middle ones, e.g. sorted {1, 2,
    // 3, 4} gives (2 + 3) / 2 = 2.5.
    s.median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    s.min = times.front();
    s.max = times.back();
    s.runs = int(n);
    return s;
}

}  // namespace

std::pair<Spread, Spread> alternate(const std::function<void()> &program, const std::function<void()> &baseline,
                                    int runs, const std::function<void()> &prepare)
{
    const std::vector<Spread> s = alternateAll({program, baseline}, runs, prepare);
    // The sides go in as {program, baseline}, so s[0] and s[1] come back in that order.
    return {s[0], s[1]};
}

std::vector<Spread> alternateAll(const std::vector<std::function<void()>> &sides, int runs,
                                 const std::function<void()> &prepare)
{
    std::vector<std::vector<double>> times(sides.size());
    // Each round runs every side once in the order given, and prepare runs before each single run,
    // not once per round.
    for (int i = 0; i < std::max(1, runs); ++i) {
        for (size_t side = 0; side < sides.size(); ++side)
            times[side].push_back(timed(sides[side], prepare));
    }
    std::vector<Spread> out;
    for (std::vector<double> &t : times)
        out.push_back(spreadOf(std::move(t)));
    return out;
}

Spread measure(const std::function<void()> &work, int runs, const std::function<void()> &prepare)
{
    std::vector<double> t;
    for (int i = 0; i < std::max(1, runs); ++i)
        t.push_back(timed(work, prepare));
    return spreadOf(std::move(t));
}

void printComparison(const QString &workload, const Spread &program, const Spread &baseline, double limit)
{
    // The limit is compared with the ratio of medians; a ratio equal to the limit still counts as
    // "ok".
    const double ratio = baseline.median > 0 ? program.median / baseline.median : 0.0;
    std::printf("%-56s %9.4f s [%.4f-%.4f]  baseline %9.4f s [%.4f-%.4f]  ratio %6.2f", workload.toLocal8Bit().constData(),
                program.median, program.min, program.max, baseline.median, baseline.min, baseline.max, ratio);
    if (limit > 0)
        std::printf("  limit %.2f %s", limit, ratio <= limit ? "ok" : "OVER");
    // Only the program side's run count is printed; alternate gives both sides the same count.
    std::printf("  (median of %d alternating runs)\n", program.runs);
    std::fflush(stdout);
}

}  // namespace velkor::bench
