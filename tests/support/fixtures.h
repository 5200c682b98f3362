#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velkor::test {

// Texts of a data table, written as plain literals.
QStringList strs(std::initializer_list<const char *> list);

// A digest of a file's bytes, to tell whether it changed.
QByteArray fileHash(const QString &path);

// Spoils page `page` (from 1) of a database file: one byte in its middle, so that the page no
// longer passes the check every page of an encrypted file carries.
bool damagePage(const QString &path, qint64 page);

// The build's program folder (template, report templates).
QString builtProgramFolder();

// The report templates the program ships, and a data table of them: one row per template,
// named after it, in a QString column of the given name.
QStringList reportTemplateNames();
void addReportTemplateRows(const char *column);

// Runs a plain `sqlcipher` shell on a database file with only the system's password given
// (as another tool, the court's, would); returns what it printed, errors included. Empty
// `shell` when the shell is not installed.
struct PlainShellResult {
    QString shell;   // the executable used; empty when none is installed
    QString output;  // standard output and standard error
    int exitCode = -1;
};
PlainShellResult runPlainShell(const QString &databasePath, const QString &statements);

// A temporary program folder holding a fresh copy of the template (and, when asked, the report
// templates), made the program folder for the life of the object.
class TempProgramFolder {
public:
    explicit TempProgramFolder(bool withReports = true, bool withWorkingDatabase = true);
    ~TempProgramFolder();
    QString path(const QString &name) const;
    QString root() const { return m_dir.path(); }
    // Opens rur.mdb into the process-wide state.
    void openState();

private:
    QTemporaryDir m_dir;
};

// A program folder whose working database is open and holds the bodies Body and OtherBody,
// Body selected.
class SeededFolder : public TempProgramFolder {
public:
    explicit SeededFolder(bool withReports = false);
};

}  // namespace velkor::test
