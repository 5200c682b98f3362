/*
 * Holds a layout text file's bytes and counts their lines once, then walks them with a Cursor that
 * cuts each line at CR, treating CR LF as one break. Lines are decoded one character per byte
 * through a table built once from Qt's Windows-1252 decoder. The same table gives each byte's
 * UTF-8 bytes, so database text can be written straight from a line's bytes, leaving out
 * characters that text never stores. The remaining helpers cut 1-based fixed positions out of a
 * line, trim blanks, and read leading digits.
 */
#include "layoutfile.h"

#include "common/checks.h"
#include "common/codederror.h"
#include "common/database.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velkor {
namespace {

// What each byte means: its character, and its UTF-8 bytes (none for a character text never
// stores: a control character, or the soft hyphen 0xAD).
struct ByteTable {
    std::array<char16_t, 256> character{};
    std::array<std::array<char, 3>, 256> utf8{};
    std::array<quint8, 256> utf8Size{};
};

const ByteTable &byteTable()
{
    // Built once, on first use. If the lambda throws, C++ leaves the static uninitialised, so the
    // next call tries again.
    static const ByteTable table = [] {
        QStringDecoder decode("windows-1252");
        if (!decode.isValid())
            throw std::runtime_error("the Windows-1252 decoder is not available");
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString text = decode(all);
        // decodeLayout writes one UTF-16 unit per byte at the same index, so any other count would
        // misalign every position.
        if (text.size() != 256)
            throw std::runtime_error("the Windows-1252 decoder did not give one character per byte");
        ByteTable t;
        for (int b = 0; b < 256; ++b) {
            const char16_t c = text.at(b).unicode();
            t.character[size_t(b)] = c;
            // An invisible character keeps utf8Size 0, and appendCleanUtf8 reads that as a byte to
            // drop.
            if (isInvisibleCharacter(c))
                continue;
            // Each character here is a single UTF-16 unit, so its UTF-8 form takes at most 3 bytes
            // and fits utf8[b].
            const QByteArray u = QStringView(&c, 1).toUtf8();
            t.utf8Size[size_t(b)] = quint8(u.size());
            std::memcpy(t.utf8[size_t(b)].data(), u.constData(), size_t(u.size()));
        }
        return t;
    }();
    return table;
}

}  // namespace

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
    byteTable();  // fails here, not in the middle of a pass, when the decoder is missing
    LayoutFile file;
    file.m_bytes = bytes;
    Cursor lines(file);
    qsizetype count = 0;
    while (lines.next())
        ++count;
    // Counts above int's range are clamped to its maximum.
    file.m_lineCount = int(std::min<qsizetype>(count, std::numeric_limits<int>::max()));
    return file;
}

bool LayoutFile::Cursor::next()
{
    const qsizetype n = m_bytes.size();
    if (m_next >= n)
        return false;
    const char *begin = m_bytes.data() + m_next;
    // Only CR ends a line. For "A\r\nB" this yields "A" then "B". For "A\r" it yields only "A":
    // m_next reaches n, so a trailing CR gives no empty last line.
    const void *cr = std::memchr(begin, '\r', size_t(n - m_next));
    if (!cr) {
        m_line = QByteArrayView(begin, n - m_next);
        m_next = n;
        return true;
    }
    const qsizetype end = static_cast<const char *>(cr) - m_bytes.data();
    m_line = QByteArrayView(begin, end - m_next);
    m_next = end + 1;
    // The bound check stops a CR that is the last byte from reading past the data.
    if (m_next < n && m_bytes[m_next] == '\n')
        ++m_next;
    return true;
}

QString LayoutFile::Cursor::text() const
{
    return decodeLayout(m_line);
}

QString decodeLayout(QByteArrayView bytes)
{
    const ByteTable &t = byteTable();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = t.character[static_cast<unsigned char>(bytes[i])];
    return text;
}

QString field(QStringView line, int a, int b)
{
    // For "ABCDE" with a=4 and b=9, this gives mid(3, 5-3) = "DE". With a=6 it gives an empty
    // string.
    if (a < 1 || b < a || a > line.size())
        return QString();
    return line.mid(a - 1, std::min<qsizetype>(b, line.size()) - (a - 1)).toString();
}

QByteArrayView field(QByteArrayView line, int a, int b)
{
    if (a < 1 || b < a || a > line.size())
        return {};
    return line.sliced(a - 1, std::min<qsizetype>(b, line.size()) - (a - 1));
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

QString cleanField(QStringView text)
{
    // Controls are dropped first, so blanks they separated from an end are trimmed too.
    return trimBlanks(dropControlCharacters(text.toString()));
}

void appendCleanUtf8(QByteArrayView field, std::string &out)
{
    const ByteTable &t = byteTable();
    // Blanks and control characters before the first and after the last character kept.
    auto kept = [&t](char c) {
        const auto b = static_cast<unsigned char>(c);
        // Trimming drops blanks and bytes without UTF-8, while blanks inside the field stay.
        return b != ' ' && t.utf8Size[b] != 0;
    };
    qsizetype from = 0;
    qsizetype to = field.size();
    while (from < to && !kept(field[from]))
        ++from;
    while (to > from && !kept(field[to - 1]))
        --to;
    for (qsizetype i = from; i < to; ++i) {
        const auto b = static_cast<unsigned char>(field[i]);
        // Printable ASCII is copied as is. Every other byte goes through the table and is appended
        // only if it has UTF-8 bytes.
        if (b < 0x80 && b >= 0x20 && b != 0x7F)
            out.push_back(char(b));
        else if (const quint8 size = t.utf8Size[b])
            out.append(t.utf8[b].data(), size);
    }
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

namespace {
char16_t unit(QChar c) { return c.unicode(); }
// Converting through unsigned char keeps bytes 0x80 and above positive, so they compare as
// non-digits.
char16_t unit(char c) { return char16_t(static_cast<unsigned char>(c)); }

template <typename Chars>
qint64 leadingNumber(const Chars &text)
{
    qint64 value = 0;
    for (auto c : text) {
        const char16_t u = unit(c);
        // Blanks are skipped even between digits, so "1 2" gives 12.
        if (u == u' ')
            continue;
        if (u < u'0' || u > u'9')
            break;
        // Once the value reaches 10^14 no more digits are added, so a run of 20 digits yields its
        // first 15.
        if (value < 100'000'000'000'000LL)  // long runs of digits saturate instead of overflowing
            value = value * 10 + (u - u'0');
    }
    return value;
}
}  // namespace

qint64 numericValue(QStringView text)
{
    return leadingNumber(text);
}

qint64 numericValue(QByteArrayView text)
{
    return leadingNumber(text);
}

}  // namespace velkor
