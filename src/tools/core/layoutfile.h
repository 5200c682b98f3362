#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velkor {

// A layout text file as both import passes read it: the bytes are taken once, so what was
// verified is exactly what is imported. Lines end at CR (CR LF counts as one); an LF alone
// stays inside its line. One byte is one position (Windows-1252).
class LayoutFile {
public:
    LayoutFile() = default;
    // Throws CodedError when the file cannot be read (53 missing, 75 unreadable).
    static LayoutFile read(const QString &path);
    static LayoutFile fromBytes(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }
    const QStringList &lines() const { return m_lines; }
    int lineCount() const { return int(m_lines.size()); }

private:
    QByteArray m_bytes;
    QStringList m_lines;
};

// Positions a to b (1-based, both included) of a line; cut short or empty past its end.
QString field(QStringView line, int a, int b);
// Removes blanks (not tabs) at both ends.
QString trimBlanks(QStringView text);
// Digits only, blanks allowed at either end; an empty or blank text is not numeric.
bool isNumeric(QStringView text);
// The number the text begins with, blanks skipped; 0 when it begins with anything else.
qint64 numericValue(QStringView text);

}  // namespace velkor
