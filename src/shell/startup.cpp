#include "startup.h"

#include "common/programfolder.h"
#include "common/ui/desktopservices.h"

#include <QApplication>
#include <QMainWindow>

namespace velkor {

int runProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    installDesktopServices();
    installFontSubstitutions();
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Velkor-Sistema de Orvandel - Versão 5.4"));
    w.show();
    return app.exec();
}

}  // namespace velkor
