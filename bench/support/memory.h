#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace velkor::bench {

// The peak memory of some work done in the program opened on a program folder, beside the open
// program's. It is measured in a process of its own (this benchmark run again), so that what the
// benchmark did before, generating its files, does not count.
using MemoryWork = std::function<void(QWidget *mainWindow, const QString &folder, const QString &body, int sheet)>;

// In the run started by startMemoryRun (arguments "--memoria FOLDER BODY SHEET"): opens the
// program on the folder, runs the work, prints its line (with the limit when above 0) and gives
// the exit code; -1 when this is not that run.
int memoryRun(int argc, char **argv, const QString &workload, double limit, const MemoryWork &work);
// Runs this benchmark again for the memory run and waits for it.
void startMemoryRun(const QString &folder, const QString &body, int sheet);

}  // namespace velkor::bench
