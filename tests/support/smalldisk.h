#pragma once

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QString>

#include <sched.h>
#include <sys/mount.h>

namespace velkor::test {

// A small disk of its own (tmpfs) mounted on a folder, seen by this thread only. Not mounted
// where the machine does not allow it.
class SmallDisk {
public:
    explicit SmallDisk(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        static const bool ownMounts =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        m_mounted = ownMounts && ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=4m") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    // Shrinks the disk so that `bytes` stay free beside what it holds now.
    bool leaveFree(qint64 bytes)
    {
        const QStorageInfo disk(QString::fromLocal8Bit(m_folder));
        const qint64 used = disk.bytesTotal() - disk.bytesFree();
        const QByteArray options = "size=" + QByteArray::number(used + bytes);
        return ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_REMOUNT, options.constData()) == 0;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

}  // namespace velkor::test
