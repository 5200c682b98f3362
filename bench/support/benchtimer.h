#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace velkor::bench {

// Seconds taken by the best of `runs` calls of `work` (the least disturbed one).
double bestSeconds(const std::function<void()> &work, int runs = 3);

// One line of the report: the workload, its time, its baseline's time and the ratio.
void printRatio(const QString &workload, double seconds, double baselineSeconds);

// The times of one side of a comparison, over its runs.
struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
    int runs = 0;
};

// Runs the program's work and its baseline alternately (program, baseline, program, …), `runs`
// times each, so that both meet the same state of the machine; `prepare`, when given, runs
// untimed before every single run (fresh files, caches). Returns {program, baseline}.
std::pair<Spread, Spread> alternate(const std::function<void()> &program, const std::function<void()> &baseline,
                                    int runs = 5, const std::function<void()> &prepare = {});

// The same over any number of sides, taken in turn in each round; their spreads in the same order.
std::vector<Spread> alternateAll(const std::vector<std::function<void()>> &sides, int runs = 5,
                                 const std::function<void()> &prepare = {});

// The times of `runs` calls of `work` alone.
Spread measure(const std::function<void()> &work, int runs = 5, const std::function<void()> &prepare = {});

// One line: the workload, the median and spread of each side, the ratio of the medians and,
// when given, the limit it must stay within ("ok" or "OVER").
void printComparison(const QString &workload, const Spread &program, const Spread &baseline, double limit = 0);

}  // namespace velkor::bench
