#pragma once

#include <QString>

#include <functional>

namespace velkor::bench {

// Seconds taken by the best of `runs` calls of `work` (the least disturbed one).
double bestSeconds(const std::function<void()> &work, int runs = 3);

// One line of the report: the workload, its time, its baseline's time and the ratio.
void printRatio(const QString &workload, double seconds, double baselineSeconds);

}  // namespace velkor::bench
