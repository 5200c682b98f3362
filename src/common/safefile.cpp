#include "safefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
    if (::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) != 0) {
        const QString e = systemError(QStringLiteral("Não foi possível substituir ") + dst);
        ::unlink(QFile::encodeName(src).constData());
        return e;
    }
    return QString();
}

}  // namespace velkor
