/*
 * Test helpers for data-table literals, file digests, spoiling a database page, the build's
 * program folder and report templates, and a plain `sqlcipher` shell run. TempProgramFolder copies
 * the template database, and optionally every `.rpt` and `.pdf` of the build folder, into a
 * temporary directory and makes that the program root; its destructor finalizes and resets the
 * process-wide state. SeededFolder builds on it: it opens the working copy, adds two bodies and
 * selects the first.
 */
#include "fixtures.h"

#include "rows.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace velkor::test {

QStringList strs(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out << QString::fromUtf8(s);
    return out;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which no SHA-256 digest equals.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

bool damagePage(const QString &path, qint64 page)
{
    QFile f(path);
    // With 1024-byte pages this is the middle of the page: page 3 gives (3 - 1) * 1024 + 512 =
    // 2560.
    const qint64 at = (page - 1) * 1024 + 512;
    char c = 0;
    // The byte is read and then written back XORed with a nonzero value, so it always changes; any
    // failing step makes the result false.
    return f.open(QIODevice::ReadWrite) && f.seek(at) && f.getChar(&c) && f.seek(at) && f.putChar(char(c ^ 0x5a));
}

QString builtProgramFolder()
{
    return QStringLiteral(VELKOR_BIN_DIR);
}

QStringList reportTemplateNames()
{
    return {QStringLiteral("vkrapose.rpt"), QStringLiteral("Vkremenda70.rpt"), QStringLiteral("vkrposcom.rpt"),
            QStringLiteral("vkrconcu.rpt"), QStringLiteral("vkrtempo.rpt"), QStringLiteral("vkrconcubaixa.rpt"),
            QStringLiteral("vkrtempobaixa.rpt"), QStringLiteral("vkrpensa.rpt"), QStringLiteral("vkrpbene.rpt"),
            QStringLiteral("vkremenda70pensao.rpt"), QStringLiteral("vkrrefor.rpt"), QStringLiteral("daziriri.rpt")};
}

void addReportTemplateRows(const char *column)
{
    QTest::addColumn<QString>(column);
    for (const QString &name : reportTemplateNames())
        QTest::newRow(qPrintable(name)) << name;
}

PlainShellResult runPlainShell(const QString &databasePath, const QString &statements)
{
    PlainShellResult r;
    r.shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    // No shell installed: the empty `shell` tells the caller to skip.
    if (r.shell.isEmpty())
        return r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(r.shell, {QStringLiteral("-batch"), databasePath});
    p.waitForStarted();
    // The key goes first, since an encrypted file can be read only after it.
    p.write("PRAGMA key = '" + databaseKey() + "';\n");
    p.write(statements.toUtf8());
    p.write("\n.quit\n");
    // Closing input lets the shell reach `.quit` and end; the wait is capped at 30 seconds.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    r.output = QString::fromUtf8(p.readAll());
    r.exitCode = p.exitCode();
    return r;
}

TempProgramFolder::TempProgramFolder(bool withReports, bool withWorkingDatabase)
{
    const QDir bin(builtProgramFolder());
    QStringList names{QStringLiteral("Duv5.0.mdb")};
    if (withReports)
        names += bin.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.pdf")}, QDir::Files);
    for (const QString &n : names)
        QFile::copy(bin.filePath(n), m_dir.filePath(n));
    // The working database rur.mdb is a second copy of the same template.
    if (withWorkingDatabase)
        QFile::copy(bin.filePath(QStringLiteral("Duv5.0.mdb")), m_dir.filePath(QStringLiteral("rur.mdb")));
    // The root is set only after the files are in place, so nothing sees a half-filled folder.
    ProgramFolder::setRoot(m_dir.path());
}

TempProgramFolder::~TempProgramFolder()
{
    // Every later test starts from a state no test before it touched.
    Finalizar();
    state() = Module1();
}

QString TempProgramFolder::path(const QString &name) const
{
    return m_dir.filePath(name);
}

void TempProgramFolder::openState()
{
    openWorkingDatabase();
}

SeededFolder::SeededFolder(bool withReports) : TempProgramFolder(withReports, true)
{
    // The database must be open before the bodies are written into it.
    openState();
    addBody(Body);
    addBody(OtherBody);
    state().CodigoOrgaoAtual = Body;
    state().NomeOrgaoAtual = QStringLiteral("PREFEITURA 1");
}

}  // namespace velkor::test
