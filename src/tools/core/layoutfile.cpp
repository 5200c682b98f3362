#include "layoutfile.h"

#include "common/codederror.h"
#include "common/database.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <stdexcept>

namespace velkor {

LayoutFile LayoutFile::read(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile())
        throw CodedError(err::FileNotFound, QStringLiteral("Arquivo não encontrado"));
    if (!f.open(QIODevice::ReadOnly))
        throw CodedError(err::PathAccess, f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw CodedError(err::PathAccess, f.errorString());
    return fromBytes(bytes);
}

LayoutFile LayoutFile::fromBytes(const QByteArray &bytes)
{
    QStringDecoder decode("windows-1252");
    if (!decode.isValid())
        throw std::runtime_error("the Windows-1252 decoder is not available");
    LayoutFile file;
    file.m_bytes = bytes;
    const QString text = decode(bytes);
    if (text.size() != bytes.size())
        throw std::runtime_error("the Windows-1252 decoder did not give one character per byte");
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r')
            continue;
        file.m_lines << text.mid(start, i - start);
        if (i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        file.m_lines << text.mid(start);
    return file;
}

QString field(QStringView line, int a, int b)
{
    if (a < 1 || b < a || a > line.size())
        return QString();
    return line.mid(a - 1, std::min<qsizetype>(b, line.size()) - (a - 1)).toString();
}

QString trimBlanks(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from).toString();
}

bool isNumeric(QStringView text)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

qint64 numericValue(QStringView text)
{
    qint64 value = 0;
    for (QChar c : text) {
        if (c == u' ')
            continue;
        if (c < u'0' || c > u'9')
            break;
        if (value < 100'000'000'000'000LL)  // long runs of digits saturate instead of overflowing
            value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace velkor
