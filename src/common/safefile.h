#pragma once

#include <QString>

class QIODevice;

namespace velkor {

// Copies src to dst through a temporary file beside dst, flushed to disk and renamed over dst;
// with a length, only the first length bytes of src. A src written to meanwhile (its size or
// times changed) is not copied: the copy "ficou incompleta". Returns an empty text on success,
// else what went wrong for the window to show; systemError, when given, receives the system's
// error number of the failed step (0 when none).
QString copyFileSafely(const QString &src, const QString &dst, qint64 length = -1, int *systemError = nullptr);
// The same from a device open for reading; src names it in the messages.
QString copyFileSafely(QIODevice &in, const QString &src, const QString &dst, qint64 length = -1,
                       int *systemError = nullptr);

// The system's error number described in Portuguese.
QString systemErrorText(int number);

// Moves src over dst in one step (same folder), keeping dst's permissions, and syncs the
// folder so that the new name lasts. Returns an empty text on success.
QString replaceFile(const QString &src, const QString &dst);

// Flushes a folder's entries (after a rename into it) to disk.
void syncFolderOf(const QString &path);

// What tells one state of a file from another: whether it is there, which file it is, its size,
// and when it was last written and changed, to the nanosecond.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0;  // nanoseconds since the epoch
    qint64 changed = 0;
    bool operator==(const FileStamp &) const = default;
};
// The file at path as it is now; `exists` false when nothing can be looked at there.
FileStamp fileStamp(const QString &path);

// Whether the program may write the file or folder: allowed, and not marked read-only.
bool isWritableFile(const QString &path);

}  // namespace velkor
