#include "safefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {
namespace {

QString systemError(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

QString copyFileSafely(const QString &src, const QString &dst)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("Não foi possível ler ") + src + QStringLiteral(": ") + in.errorString();
    const QString temp = dst + QStringLiteral(".part");
    const QByteArray tempName = QFile::encodeName(temp);
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemError(QStringLiteral("Não foi possível criar ") + temp);
    char buffer[1 << 16];
    bool ok = true;
    QString error;
    while (ok) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            error = QStringLiteral("Falha ao ler ") + src;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        qint64 written = 0;
        while (written < n) {
            const ssize_t w = ::write(fd, buffer + written, size_t(n - written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                error = systemError(QStringLiteral("Falha ao gravar ") + temp);
                ok = false;
                break;
            }
            written += w;
        }
    }
    if (ok && ::fsync(fd) != 0) {
        error = systemError(QStringLiteral("Falha ao gravar ") + temp);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = systemError(QStringLiteral("Falha ao gravar ") + temp);
        ok = false;
    }
    if (ok && QFileInfo(temp).size() != in.size()) {
        error = QStringLiteral("A cópia de ") + src + QStringLiteral(" ficou incompleta.");
        ok = false;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        return error;
    }
    return replaceFile(temp, dst);
}

QString replaceFile(const QString &src, const QString &dst)
{
    const QByteArray from = QFile::encodeName(src);
    const QByteArray to = QFile::encodeName(dst);
    // The file that takes the name keeps the permissions of the one it replaces.
    struct stat old {};
    if (::stat(to.constData(), &old) == 0)
        ::chmod(from.constData(), old.st_mode & 07777);
    if (::rename(from.constData(), to.constData()) != 0) {
        const QString e = systemError(QStringLiteral("Não foi possível substituir ") + dst);
        ::unlink(from.constData());
        return e;
    }
    syncFolderOf(dst);
    return QString();
}

void syncFolderOf(const QString &path)
{
    // Without this a power cut may bring the old name back after the rename.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool isWritableFile(const QString &path)
{
    // The owner's write bit counts too: a process with every right still honours a file or
    // folder that was made read-only.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    return ::access(name.constData(), W_OK) == 0 && (st.st_mode & S_IWUSR);
}

}  // namespace velkor
