#pragma once

#include <QString>

namespace velkor::test {

// A folder the program may read but not write, as one on a read-only medium: its mode takes the
// writing away while the object lives. A process that the mode does not stop (run as root) gets
// the same from the database engine instead: for the connections opened while the object lives,
// a file of the folder is opened read-only, one that is not there cannot be opened (no -wal or
// -journal is created there), and none is deleted, as on a read-only medium; the engine's
// wal-index (-shm) beside a file there cannot be made either. Only the engine is stopped that
// way: anything else the program writes there shows in the folder's files. One object at a time.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString &path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    // True when the folder's mode stops this process; false when only the engine is stopped.
    bool byMode() const { return m_byMode; }

private:
    QString m_path;
    bool m_byMode = false;
};

}  // namespace velkor::test
