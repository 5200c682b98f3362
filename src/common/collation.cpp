#include "collation.h"

#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QVarLengthArray>

namespace velkor {
namespace {

// Base capital of a character: A-Z for plain and accented Latin letters, the character itself
// otherwise.
char16_t fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c >= 0xC0 && c <= 0xFF) {
        // Latin-1 letters: one table avoids a decomposition per comparison.
        static constexpr char16_t table[64] = {
            u'A', u'A', u'A', u'A', u'A', u'A', 0xC6, u'C', u'E', u'E', u'E', u'E', u'I', u'I', u'I', u'I',
            0xD0, u'N', u'O', u'O', u'O', u'O', u'O', 0xD7, 0xD8, u'U', u'U', u'U', u'U', u'Y', 0xDE, 0xDF,
            u'A', u'A', u'A', u'A', u'A', u'A', 0xC6, u'C', u'E', u'E', u'E', u'E', u'I', u'I', u'I', u'I',
            0xD0, u'N', u'O', u'O', u'O', u'O', u'O', 0xF7, 0xD8, u'U', u'U', u'U', u'U', u'Y', 0xDE, u'Y'};
        return table[c - 0xC0];
    }
    const QChar qc(c);
    const QString d = qc.decomposition();
    const QChar base = d.isEmpty() ? qc : d.at(0);
    return base.toUpper().unicode();
}

}  // namespace

int comparePtBr(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t fa = fold(a[i].unicode());
        const char16_t fb = fold(b[i].unicode());
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Same letters: tell them apart by their exact characters, plain before accented.
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i].unicode() < b[i].unicode() ? -1 : 1;
    }
    return 0;
}

int comparePtBrUtf8(const char *a, qsizetype la, const char *b, qsizetype lb)
{
    // Names are mostly plain capitals: while both stay in ASCII their bytes are their letters,
    // so a difference there decides without decoding (sorting a large list calls this a lot).
    const qsizetype n = std::min(la, lb);
    for (qsizetype i = 0; i < n; ++i) {
        const uchar ca = uchar(a[i]);
        const uchar cb = uchar(b[i]);
        if (ca >= 0x80 || cb >= 0x80)
            break;
        const char16_t fa = fold(ca);
        const char16_t fb = fold(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    using Text = QVarLengthArray<QChar, 128>;
    auto decode = [](const char *s, qsizetype len, Text &out) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        out.resize(decoder.requiredSpace(len));
        out.resize(decoder.appendToBuffer(out.data(), QByteArrayView(s, len)) - out.data());
    };
    Text ua, ub;
    decode(a, la, ua);
    decode(b, lb, ub);
    return comparePtBr(QStringView(ua.data(), ua.size()), QStringView(ub.data(), ub.size()));
}

}  // namespace velkor
