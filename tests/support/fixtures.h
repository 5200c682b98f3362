#pragma once

#include <QString>
#include <QTemporaryDir>

namespace velkor::test {

// A digest of a file's bytes, to tell whether it changed.
QByteArray fileHash(const QString &path);

// The build's program folder (template, report templates).
QString builtProgramFolder();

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

}  // namespace velkor::test
