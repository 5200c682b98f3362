/*
 * Checks and normalises the text the windows accept. The pure functions return a cleaned text or a
 * status and show nothing. ConsistePisPasepTexto and ValidaData turn a refusal into a message
 * shown through showMessage; that message is built by pisPasepMessage or validaDataMessage, so
 * other callers can show the same text. Key comparison and folding share one rule, so texts that
 * compare equal also hash alike.
 */
#include "checks.h"

#include <QTextBoundaryFinder>

#include <algorithm>

#include "dates.h"
#include "services.h"

namespace velkor {

const QString &LetrasValidas()
{
    // A function-local static builds the string once, on first use; CaracteresValidos builds on it
    // the same way.
    static const QString s = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
        "ÀÁÂÃÇÈÉÊÌÍÒÓÔÕÙÚàáâãçèéêìíòóôõùú ´");
    return s;
}

const QString &CaracteresValidos()
{
    static const QString s = QStringLiteral("1234567890") + LetrasValidas() + QStringLiteral("ªº§&@,.-/");
    return s;
}

QString formatWholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    // A text of blanks only becomes empty: "   " gives "".
    if (t.isEmpty())
        return text.isEmpty() ? text : t;
    // Any non-digit, a sign or decimal point included, returns the text untrimmed: " 12a" stays "
    // 12a".
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return text;
    }
    qsizetype zeros = 0;
    // Stopping one short of the end keeps the last zero of "000"; " 007 " trims to "007" and gives
    // "7".
    while (zeros < t.size() - 1 && t[zeros] == u'0')
        ++zeros;
    return t.mid(zeros);
}

QString TrataCaracteres(const QVariant &texto)
{
    if (texto.isNull())
        return QString();
    QString s = texto.toString();
    for (QChar &c : s) {
        if (c == u'\'' || c == u'"')
            c = QChar(0x00B4);
        if (c == u'|' || c == u';')
            c = u' ';
    }
    return s;
}

bool isInvisibleCharacter(char32_t c)
{
    // Printable ASCII, nearly every character, needs no lookup.
    if (c >= 0x20 && c < 0x7F)
        return false;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

char32_t characterAt(QStringView text, qsizetype i, qsizetype *length)
{
    const QChar c = text[i];
    // A high half at the end of the text, or not followed by a low half, is returned alone with
    // length 1.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *length = 1;
    return c.unicode();
}

void cutWhole(QString &text, qsizetype size)
{
    if (text.size() <= size)
        return;
    if (size <= 0) {
        text.clear();
        return;
    }
    // A letter and the marks over it are one character to the reader, as are the two halves of
    // a character beyond the first 65,536: the cut comes before the whole of it.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    // Example: "Joé" with é as e and U+0301 is four units; cut to 3, position 3 falls between e
    // and its mark, not a boundary, so the cut moves back to 2, giving "Jo".
    characters.setPosition(size);
    text.truncate(characters.isAtBoundary() ? size : std::max<qsizetype>(characters.toPreviousBoundary(), 0));
}

QString dropControlCharacters(const QString &text)
{
    // The first pass only scans: a text with nothing to drop is returned as it is, without a copy.
    qsizetype i = 0;
    qsizetype length = 1;
    while (i < text.size() && !isInvisibleCharacter(characterAt(text, i, &length)))
        i += length;
    if (i == text.size())
        return text;
    // The clean prefix is copied once, then the rest is filtered character by character, pairs of
    // halves kept or dropped whole.
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); i += length) {
        if (!isInvisibleCharacter(characterAt(text, i, &length)))
            out += QStringView(text).mid(i, length);
    }
    return out;
}

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

bool sameKeyText(QStringView a, QStringView b)
{
    // Plain capitals and digits, the common case, need no decomposition.
    if (isAscii(a) && isAscii(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    // keyTextFolded is the one rule for both comparing and hashing, so equal keys always give
    // equal strings.
    return keyTextFolded(a) == keyTextFolded(b);
}

QString keyTextFolded(QStringView text)
{
    if (isAscii(text))
        return text.toString().toCaseFolded();
    // Accents are marks of their own after canonical decomposition ("É" is "E" and U+0301); the
    // marks go, the letters stay. Compatibility forms ("º", "ª") stay what they are.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    // Case folding comes last so the capitals that survive decomposition fold too: "TÉCNICO" and
    // "tecnico" both give "tecnico".
    return out.toCaseFolded();
}

PisStatus checkPisPasep(QStringView t)
{
    // The form is checked first, eleven characters starting with 1 or 2 and all digits, and only
    // then the check digit.
    if (t.size() != 11 || (t[0] != u'1' && t[0] != u'2'))
        return PisStatus::Malformed;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return PisStatus::Malformed;
    }
    static constexpr int weights[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += (t[i].unicode() - u'0') * weights[i];
    // Example: 1234567890 weighs 3+4+27+32+35+36+35+32+27+0 = 231; 231 % 11 = 0, 11 - 0 = 11 is
    // above 9, so the digit is 0 and 12345678900 is Ok; a remainder of 1 also gives 0.
    int digit = 11 - sum % 11;
    if (digit > 9)
        digit = 0;
    return digit == t[10].unicode() - u'0' ? PisStatus::Ok : PisStatus::Mismatch;
}

Message pisPasepMessage(PisStatus status)
{
    // A well-formed number with a wrong last digit shows a critical icon; a malformed one shows an
    // informational icon.
    if (status == PisStatus::Mismatch)
        return {QStringLiteral("PIS/PASEP não confere."), QStringLiteral("Atenção"), Icon::Critical};
    return {QStringLiteral("PIS/PASEP informado incorretamente."), QStringLiteral("Atenção"), Icon::Information};
}

bool ConsistePisPasepTexto(const QString &texto)
{
    const PisStatus status = checkPisPasep(texto);
    if (status == PisStatus::Ok)
        return true;
    const Message m = pisPasepMessage(status);
    showMessage(m.text, m.title, m.icon);
    return false;
}

Message validaDataMessage(const QString &mensagem)
{
    return {mensagem, QStringLiteral("Aviso"), Icon::Information};
}

bool ValidaData(const QString &data, const QString &mensagem)
{
    // An accepted date returns at once; a refused one shows mensagem under the title "Aviso" and
    // returns false.
    if (isImportDate(data))
        return true;
    const Message m = validaDataMessage(mensagem);
    showMessage(m.text, m.title, m.icon);
    return false;
}

}  // namespace velkor
