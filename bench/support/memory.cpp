/*
 * Measures peak memory of benchmark work in a process of its own. startMemoryRun relaunches this
 * executable with --memoria and the folder, body and sheet, then waits. In that child, memoryRun
 * opens the main window on the folder and records VmRSS as the open program's size. It then resets
 * the high-water mark through clear_refs, runs the work, and compares VmHWM against that size.
 */
#include "memory.h"

#include "benchservices.h"

#include "common/programfolder.h"
#include "shell/MDIPrincipal.h"
#include "shell/mainload.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace velkor::bench {

namespace {

// A value of /proc/self/status in MB; 0 where there is none.
double statusMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

}  // namespace

int memoryRun(int argc, char **argv, const QString &workload, double limit, const MemoryWork &work)
{
    // argv holds the program, --memoria, FOLDER, BODY and SHEET, hence exactly five.
    if (argc != 5 || qstrcmp(argv[1], "--memoria") != 0)
        return -1;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    installUnattendedServices();
    ProgramFolder::setRoot(folder);
    MDIPrincipal main;
    MDIForm_Load(&main);
    main.show();
    QApplication::processEvents();
    const double open = statusMb("VmRSS:");
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");  // the peak starts again from here
    reset.close();
    work(&main, folder, QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    const double peak = statusMb("VmHWM:");
    // A ratio of 0 means the open size could not be read; a peak of 450 MB over an open 150 MB
    // gives 3.00, which a limit of 2.5 reports as OVER.
    const double ratio = open > 0 ? peak / open : 0;
    std::printf("%-56s %7.0f MB  open program %7.0f MB  ratio %6.2f", workload.toLocal8Bit().constData(), peak, open,
                ratio);
    if (limit > 0)
        std::printf("  limit %.2f %s", limit, ratio <= limit ? "ok" : "OVER");
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

void startMemoryRun(const QString &folder, const QString &body, int sheet)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    // ForwardedChannels lets the child's printed line reach this process's own output.
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--memoria"), folder, body, QString::number(sheet)});
    run.waitForFinished(-1);
}

}  // namespace velkor::bench
