#include "benchtimer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace velkor::bench {

double bestSeconds(const std::function<void()> &work, int runs)
{
    double best = std::numeric_limits<double>::max();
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
    const double ratio = baselineSeconds > 0 ? seconds / baselineSeconds : 0.0;
    std::printf("%-60s %10.4f s  baseline %10.4f s  ratio %7.2f\n", workload.toLocal8Bit().constData(), seconds,
                baselineSeconds, ratio);
    std::fflush(stdout);
}

}  // namespace velkor::bench
