#include "safefile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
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
    return what + QStringLiteral(": ") + systemErrorText(errno);
}

// The descriptor of a file read straight from the disk, or -1.
int descriptorOf(QIODevice &in)
{
    auto *file = qobject_cast<QFile *>(&in);
    if (!file || file->handle() < 0 || !(file->openMode() & QIODevice::Unbuffered))
        return -1;
    return file->handle();
}

// Where the bytes that hold data begin, at `at` or after it, up to `end`: a file's hole (never
// written) is skipped. A device that cannot tell reads on at `at`.
qint64 nextData(QIODevice &in, qint64 at, qint64 end)
{
    const int fd = descriptorOf(in);
    if (fd < 0)
        return at;
    // The descriptor's offset is the file's reading position: it is put back.
    const off_t reading = ::lseek(fd, 0, SEEK_CUR);
    const off_t data = ::lseek(fd, off_t(at), SEEK_DATA);
    const bool onlyHole = data < 0 && errno == ENXIO;
    ::lseek(fd, reading, SEEK_SET);
    if (data < 0) {
        if (!onlyHole)
            return at;
        // A hole up to the file's end, or a file that has shrunk meanwhile: only its present end
        // is skipped to, and a copy that stops short of `end` is incomplete.
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return at;
        return std::clamp<qint64>(st.st_size, at, end);
    }
    return std::min<qint64>(data, end);
}

FileStamp stampOf(const struct stat &st)
{
    auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

// The device's file as it is now; only its size where it is no file read straight from the disk.
FileStamp stateOf(QIODevice &in)
{
    struct stat st {};
    if (const int fd = descriptorOf(in); fd >= 0 && ::fstat(fd, &st) == 0)
        return stampOf(st);
    FileStamp sized;
    sized.size = in.size();
    return sized;
}

}  // namespace

FileStamp fileStamp(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampOf(st);
}

QString systemErrorText(int number)
{
    switch (number) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("não há espaço livre no disco");
    case EACCES:
    case EPERM: return QStringLiteral("sem permissão de acesso");
    case EROFS: return QStringLiteral("o disco só permite leitura");
    case EISDIR: return QStringLiteral("há uma pasta com esse nome");
    case ENOTDIR: return QStringLiteral("parte do caminho não é uma pasta");
    case ENOENT: return QStringLiteral("arquivo ou pasta não encontrado");
    case EIO: return QStringLiteral("erro de leitura ou gravação no disco");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("o arquivo está em uso");
    case ENAMETOOLONG: return QStringLiteral("nome de arquivo longo demais");
    case EFBIG: return QStringLiteral("arquivo grande demais");
    default: return QStringLiteral("erro do sistema %1").arg(number);
    }
}

QString copyFileSafely(const QString &src, const QString &dst, qint64 length, int *systemErrorNumber)
{
    int ignored = 0;
    int &failure = systemErrorNumber ? *systemErrorNumber : ignored;
    failure = 0;
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        failure = errno;
        return systemError(QStringLiteral("Não foi possível ler ") + src);
    }
    return copyFileSafely(in, src, dst, length, systemErrorNumber);
}

QString copyFileSafely(QIODevice &in, const QString &src, const QString &dst, qint64 length, int *systemErrorNumber)
{
    int ignored = 0;
    int &failure = systemErrorNumber ? *systemErrorNumber : ignored;
    failure = 0;
    const FileStamp before = stateOf(in);
    const qint64 wanted = length < 0 ? in.size() : std::min(length, in.size());
    const QString temp = dst + QStringLiteral(".part");
    const QByteArray tempName = QFile::encodeName(temp);
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = errno;
        return systemError(QStringLiteral("Não foi possível criar ") + temp);
    }
    char buffer[1 << 16];
    bool ok = true;
    QString error;
    qint64 at = 0;
    while (ok && at < wanted) {
        // A hole is left a hole: it reads as zeros and takes no room on the disk.
        if (const qint64 data = nextData(in, at, wanted); data > at) {
            at = data;
            if (at >= wanted || !in.seek(at)) {
                ok = at >= wanted;
                if (!ok)
                    error = QStringLiteral("Falha ao ler ") + src;
                break;
            }
        }
        const qint64 n = in.read(buffer, std::min<qint64>(qint64(sizeof buffer), wanted - at));
        if (n < 0) {
            error = QStringLiteral("Falha ao ler ") + src;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        qint64 written = 0;
        while (written < n) {
            const ssize_t w = ::pwrite(fd, buffer + written, size_t(n - written), off_t(at + written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                failure = errno;
                error = systemError(QStringLiteral("Falha ao gravar ") + temp);
                ok = false;
                break;
            }
            written += w;
        }
        at += written;
    }
    // A hole at the end, too.
    if (ok && at > 0 && ::ftruncate(fd, off_t(at)) != 0) {
        failure = errno;
        error = systemError(QStringLiteral("Falha ao gravar ") + temp);
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        failure = errno;
        error = systemError(QStringLiteral("Falha ao gravar ") + temp);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        failure = errno;
        error = systemError(QStringLiteral("Falha ao gravar ") + temp);
        ok = false;
    }
    // A file written to while it was read (shorter, longer, or other bytes) is no one state of it.
    if (ok && (QFileInfo(temp).size() != wanted || stateOf(in) != before)) {
        error = QStringLiteral("A cópia de ") + src + QStringLiteral(" ficou incompleta.");
        ok = false;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        return error;
    }
    const QString moved = replaceFile(temp, dst);
    if (!moved.isEmpty())
        failure = errno;
    return moved;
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
        const int number = errno;
        const QString e = systemError(QStringLiteral("Não foi possível substituir ") + dst);
        ::unlink(from.constData());
        errno = number;  // the caller may ask for it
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
