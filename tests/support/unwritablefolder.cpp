/*
 * Takes write permission off a folder by its mode. When the process can still write there anyway,
 * it registers a copy of SQLite's default VFS as the new default; that copy refuses opening for
 * writing, deleting and write access for files directly in the folder. The constructor keeps the
 * real VFS in g_real and the folder's canonical path in g_folder. The hooks check inFolder and
 * otherwise forward to g_real. The destructor unregisters the copy, makes the real VFS the default
 * again and gives the owner write permission back.
 */
#include "unwritablefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

#include <unistd.h>

namespace velkor::test {
namespace {

sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_readOnly;
QString g_folder;  // canonical

// Only files whose own directory canonicalizes to the folder match, so files in its subfolders
// pass through; with no folder set, nothing matches.
bool inFolder(const char *path)
{
    if (!path || g_folder.isEmpty())
        return false;
    const QFileInfo file(QString::fromUtf8(path));
    return QFileInfo(file.absolutePath()).canonicalFilePath() == g_folder;
}

// The real file is opened into the engine's own block: every method but these is the real one's.
int roOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    if (inFolder(name)) {
        if (!QFileInfo::exists(QString::fromUtf8(name))) {
            // A file that is not there is refused before the real VFS is asked, so no -wal or
            // -journal can be created; a null pMethods tells SQLite there is nothing to close.
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        // Write, create and delete-on-close are stripped, so the real VFS opens the existing file
        // read-only.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_DELETEONCLOSE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = g_real->xOpen(g_real, name, file, flags, outFlags);
    // The wal-index of a file opened here would be made beside it by the real file's methods.
    if (rc == SQLITE_OK && inFolder(name) && file->pMethods && file->pMethods->iVersion >= 2) {
        // One static table serves every file opened here; it is refilled from each newly opened
        // file's methods.
        static sqlite3_io_methods methods;
        methods = *file->pMethods;
        // Refusing the shared-memory map keeps the -shm wal-index from being created beside the
        // database.
        methods.xShmMap = [](sqlite3_file *, int, int, int, void volatile **) { return SQLITE_READONLY_CANTLOCK; };
        file->pMethods = &methods;
    }
    return rc;
}

int roDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    if (inFolder(name))
        return SQLITE_IOERR_DELETE;
    return g_real->xDelete(g_real, name, syncDir);
}

int roAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    // Only the read-write check is answered as not allowed; existence and other checks go to the
    // real VFS.
    if (flags == SQLITE_ACCESS_READWRITE && inFolder(name)) {
        *out = 0;
        return SQLITE_OK;
    }
    return g_real->xAccess(g_real, name, flags, out);
}

}  // namespace

UnwritableFolder::UnwritableFolder(const QString &path) : m_path(path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                    | QFile::ReadOther | QFile::ExeOther);
    // Writing is tested after the mode is cleared: when access still succeeds, for instance as
    // root, the VFS copy is needed instead.
    m_byMode = ::access(QFile::encodeName(path).constData(), W_OK) != 0;
    if (m_byMode)
        return;
    g_folder = QFileInfo(path).canonicalFilePath();
    g_real = sqlite3_vfs_find(nullptr);
    g_readOnly = *g_real;
    g_readOnly.zName = "velkor_unwritable_folder";
    g_readOnly.xOpen = roOpen;
    g_readOnly.xDelete = roDelete;
    g_readOnly.xAccess = roAccess;
    g_readOnly.pNext = nullptr;
    // The 1 makes the copy the default VFS, so connections opened afterwards use it.
    sqlite3_vfs_register(&g_readOnly, 1);
}

UnwritableFolder::~UnwritableFolder()
{
    if (!m_byMode) {
        g_folder.clear();
        sqlite3_vfs_unregister(&g_readOnly);
        // Registering the saved real VFS with 1 makes it the default again.
        sqlite3_vfs_register(g_real, 1);
    }
    // Permissions are restored for the owner only, whatever they were before.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace velkor::test
