#pragma once

// Lines of layout files for the import tests, written by position as a user writes them from
// the layout manual.

#include <QByteArray>
#include <QChar>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QtGlobal>

#include <initializer_list>
#include <utility>

namespace velkor::test {

// Valid PIS/PASEP numbers.
inline const QString Pis1 = QStringLiteral("12345678919");
inline const QString Pis2 = QStringLiteral("10000000008");

// A line starting with head (kind and record type), each text written from its 1-based
// position, blanks between.
inline QString layoutLine(const QString &head, std::initializer_list<std::pair<int, QString>> fields)
{
    QString l = head;
    for (const auto &[pos, text] : fields) {
        if (l.size() < pos - 1)
            l += QString(pos - 1 - l.size(), u' ');
        l = l.left(pos - 1) + text + l.mid(pos - 1 + text.size());
    }
    return l;
}

// One field of a full-width line: its first and last positions and the text that fills them.
struct FullField {
    int from;
    int to;
    QString text;
};

// A line written field after field with no gap, each text filling its positions to the last, so
// that a field read one position off reads a piece of its neighbour.
inline QString fullLine(const QString &head, std::initializer_list<FullField> fields)
{
    QString l = head;
    for (const FullField &f : fields) {
        if (f.from != l.size() + 1 || f.text.size() != f.to - f.from + 1)
            qFatal("the field at %d-%d does not follow on or does not fill its positions", f.from, f.to);
        l += f.text;
    }
    return l;
}

// A text of the given width that begins with tag and ends with a small letter. No field of the
// full-width lines begins with a small letter, so a field read one position off takes in a
// character unlike its own: a number read one place early takes in a letter, not a digit.
inline QString filled(const QString &tag, int width)
{
    QString t = tag + u' ';
    for (int i = 0; t.size() < width - 1; ++i)
        t += QChar(u'A' + i % 26);
    return t.left(width - 1) + u'z';
}

// A header of the kinds ".", "0" to "5".
inline QString benefitHeader(QChar kind, const QString &exercise = QStringLiteral("2012"))
{
    return layoutLine(QString(kind) + u'1',
                      {{3, exercise}, {7, QStringLiteral("ANA PREPARADORA")}, {47, QStringLiteral("JOSE RESPONSAVEL")}});
}

// A header of the kinds "8" and "9" (function or post, number; the positions differ by kind).
inline QString terminationHeader(QChar kind, const QString &exercise, const QString &post = QStringLiteral("PROFESSOR"),
                                 const QString &number = QStringLiteral("01"))
{
    const bool eight = kind == u'8';
    return layoutLine(QString(kind) + u'1', {{3, exercise},
                                             {eight ? 7 : 27, post},
                                             {eight ? 47 : 7, number},
                                             {67, QStringLiteral("ANA PREPARADORA")},
                                             {107, QStringLiteral("JOSE RESPONSAVEL")},
                                             {147, QStringLiteral("SIM")}});
}

inline QString declaration(QChar kind, const QString &exercise, const QString &type = QStringLiteral("1"))
{
    return layoutLine(QString(kind) + type, {{3, exercise},
                                             {7, QStringLiteral("NÃO HOUVE BAIXA NESTE EXERCÍCIO")},
                                             {47, QStringLiteral("ANA PREPARADORA")},
                                             {87, QStringLiteral("JOSE RESPONSAVEL")}});
}

inline QString terminationItem(QChar kind, const QString &name, const QString &terminated,
                               const QString &start = QString(), const QString &pis = Pis1)
{
    return layoutLine(QString(kind) + u'2', {{3, name}, {63, pis}, {74, start}, {84, QStringLiteral("OBS")},
                                             {184, terminated}});
}

// The lines as a file: Windows-1252, each line ended by CR LF (or by eol).
inline QByteArray layoutBytes(const QStringList &lines, const QString &eol = QStringLiteral("\r\n"))
{
    QStringEncoder encode("windows-1252");
    QString text;
    for (const QString &l : lines)
        text += l + eol;
    return encode(text);
}

// A small file of one retirement worksheet with one person, written at path; false when it could
// not be written.
inline bool writeOnePersonFile(const QString &path)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly)
           && out.write(layoutBytes({benefitHeader(u'1', QStringLiteral("2019")),
                                     layoutLine(QStringLiteral("12"), {{3, QStringLiteral("MARIA DA SILVA")}, {63, Pis1},
                                                                       {74, QStringLiteral("10/10/2010")}})}))
                  > 0;
}

}  // namespace velkor::test
