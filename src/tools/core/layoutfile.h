#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>

namespace velkor {

// A layout text file as both import passes read it: the bytes are taken once, so what was
// verified is exactly what is imported. Lines end at CR (CR LF counts as one); an LF alone
// stays inside its line. One byte is one position (Windows-1252). Only the bytes are held:
// lines are cut and decoded one at a time as the passes walk them.
class LayoutFile {
public:
    LayoutFile() = default;
    // Throws CodedError when the file cannot be read (53 missing, 75 unreadable).
    static LayoutFile read(const QString &path);
    static LayoutFile fromBytes(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }
    int lineCount() const { return m_lineCount; }

    // Walks the lines from the first: next() moves to the following line, false past the last.
    class Cursor {
    public:
        explicit Cursor(const LayoutFile &file) : m_bytes(file.m_bytes) {}
        bool next();
        // The current line without its line break.
        QByteArrayView bytes() const { return m_line; }
        QString text() const;

    private:
        QByteArrayView m_bytes;
        QByteArrayView m_line;
        qsizetype m_next = 0;
    };

private:
    QByteArray m_bytes;
    int m_lineCount = 0;
};

// The line's bytes as text, one character per byte (Windows-1252).
QString decodeLayout(QByteArrayView bytes);

// Positions a to b (1-based, both included) of a line; cut short or empty past its end.
QString field(QStringView line, int a, int b);
QByteArrayView field(QByteArrayView line, int a, int b);
// Removes blanks (not tabs) at both ends.
QString trimBlanks(QStringView text);
// The text of a field as both passes use it: control characters dropped (a file may carry
// them, the database never stores them), then blanks removed at both ends.
QString cleanField(QStringView text);
// The same, from the field's bytes straight to UTF-8 for the database: appends to out.
void appendCleanUtf8(QByteArrayView field, std::string &out);
// Digits only, blanks allowed at either end; an empty or blank text is not numeric.
bool isNumeric(QStringView text);
// The number the text begins with, blanks skipped; 0 when it begins with anything else.
qint64 numericValue(QStringView text);
qint64 numericValue(QByteArrayView text);

}  // namespace velkor
