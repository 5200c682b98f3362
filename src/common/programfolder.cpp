/*
 * Finds names inside one root folder, the executable's folder unless setRoot chose another,
 * matching names without regard to case. path and removeFiles both read the root through root(),
 * so setRoot must come first to take effect. obstacle reports something other than a file standing
 * where the program must write.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace velkor {
namespace {
QString &rootRef()
{
    // The root lives in a function-local static; empty means it has not been set yet.
    static QString r;
    return r;
}
}  // namespace

QString ProgramFolder::root()
{
    QString &r = rootRef();
    // Filled on first use from the running application's folder.
    if (r.isEmpty())
        r = QCoreApplication::applicationDirPath();
    return r;
}

void ProgramFolder::setRoot(const QString &folder)
{
    // Stored as an absolute path so that later lookups do not depend on the current directory.
    rootRef() = QDir(folder).absolutePath();
}

QString ProgramFolder::path(const QString &name)
{
    QString clean = name;
    // Leading slashes and backslashes are stripped, so "\RUR.mdb" names an entry of the folder
    // rather than of the file-system root.
    while (clean.startsWith(QLatin1Char('\\')) || clean.startsWith(QLatin1Char('/')))
        clean.remove(0, 1);
    const QDir dir(root());
    // The exact spelling is tried first; otherwise the first listed entry that matches without
    // case wins, and with no match the name keeps its given spelling, for a file yet to be
    // created.
    if (QFileInfo::exists(dir.filePath(clean)))
        return dir.filePath(clean);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(clean, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(clean);
}

bool ProgramFolder::exists(const QString &name)
{
    return QFileInfo(path(name)).isFile();
}

void ProgramFolder::removeFiles(const QStringList &names)
{
    QSet<QString> wanted;
    for (const QString &n : names)
        wanted.insert(n.toCaseFolded());
    const QFileInfoList entries = QDir(root()).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (wanted.contains(entry.fileName().toCaseFolded()))
            QFile::remove(entry.filePath());
    }
}

QString ProgramFolder::obstacle(const QString &path, const QString &purpose)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return QString();
    const bool folder = info.isDir();
    return (folder ? QStringLiteral("Há uma pasta chamada \"") : QStringLiteral("Há um arquivo especial chamado \""))
           + QDir::toNativeSeparators(path) + QStringLiteral("\" onde ") + purpose
           + QStringLiteral("; mova ou renomeie ")
           + (folder ? QStringLiteral("essa pasta") : QStringLiteral("esse arquivo"));
}

}  // namespace velkor
