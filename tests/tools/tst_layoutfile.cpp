/*
 * Tests how LayoutFile turns bytes into lines and how the field helpers read them. Lines split
 * only at CR, alone or followed by LF. Each byte decodes as one Windows-1252 character, and fields
 * are cut by inclusive positions. The cleanFields slot requires the direct UTF-8 path,
 * appendCleanUtf8, to agree with decodeLayout plus cleanField for every byte value. Further slots
 * cover numeric parsing, reading from disk and spot checks of the field position table.
 */
#include "tools/core/layoutfields.h"
#include "tools/core/layoutfile.h"

#include "common/database.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

// The lines as the passes walk them, decoded.
QStringList linesOf(const LayoutFile &f)
{
    // Walks the file with a Cursor: next() moves to a line and reports whether one exists, and
    // only then does text() give it.
    QStringList lines;
    LayoutFile::Cursor c(f);
    while (c.next())
        lines << c.text();
    return lines;
}

}  // namespace

class TestLayoutFile : public QObject {
    Q_OBJECT
private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("A\r\nB") << QStringList{u"A"_s, u"B"_s};
        // A CR ending the last line adds no empty line after it.
        QTest::newRow("CR alone, last line ended") << QByteArray("A\rB\r") << QStringList{u"A"_s, u"B"_s};
        // A lone LF is not a line end and stays inside the text.
        QTest::newRow("LF stays inside") << QByteArray("A\nB\r\n") << QStringList{u"A\nB"_s};
        // The second CR LF ends an empty line, so two lines result.
        QTest::newRow("empty last line") << QByteArray("A\r\n\r\n") << QStringList{u"A"_s, QString()};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("Unix line ends make one line") << QByteArray("11\n12\n") << QStringList{u"11\n12\n"_s};
    }
    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const LayoutFile f = LayoutFile::fromBytes(bytes);
        QCOMPARE(linesOf(f), lines);
        // lineCount matches the decoded lines, and bytes() gives back the input unchanged.
        QCOMPARE(f.lineCount(), lines.size());
        QCOMPARE(f.bytes(), bytes);
    }

    // One byte is one position, read as Windows-1252.
    void decodesWindows1252()
    {
        // Two bytes give two characters, the Windows-1252 reading of each, not one UTF-8
        // character.
        const LayoutFile f = LayoutFile::fromBytes(QByteArray("\xC3\x80"));
        QCOMPARE(linesOf(f), QStringList{QStringLiteral("Ã€")});
        QByteArray all;
        // Bytes 1 to 255 except CR, since CR would end the line; 254 bytes must give 254
        // characters.
        for (int b = 1; b < 256; ++b)
            if (b != '\r')
                all.append(char(b));
        QCOMPARE(linesOf(LayoutFile::fromBytes(all)).at(0).size(), all.size());
    }

    // Both passes read a field without its control and format characters (the C1 controls that
    // undefined Windows-1252 bytes decode to among them) and without blanks at either end; the import's
    // straight road from bytes to UTF-8 reads every byte as the verification's text road does.
    void cleanFields_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("C0, DEL and LF inside") << QByteArray("  A\x01\tN\x1B\x7F\nA  ") << u"ANA"_s;
        QTest::newRow("undefined bytes") << QByteArray("\x81J\x8DO\x8F\x90\x9DSE") << u"JOSE"_s;
        QTest::newRow("controls around blanks") << QByteArray("\x01 \x02 A B \x03 ") << u"A B"_s;
        QTest::newRow("accented letters and signs") << QByteArray("\xC3O \xC7\x80\xB4") << u"ÃO Ç€´"_s;
        // A field made only of controls comes out empty.
        QTest::newRow("only controls") << QByteArray("\x00\x1F\x9D") << QString();
        // The soft hyphen is the one format character Windows-1252 has.
        QTest::newRow("soft hyphen") << QByteArray("\xADJO\xADS\xC9\xAD ") << u"JOSÉ"_s;
    }
    void cleanFields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(cleanField(decodeLayout(bytes)), text);
        std::string utf8;
        appendCleanUtf8(bytes, utf8);
        QCOMPARE(QString::fromStdString(utf8), text);
        // For each of the 256 byte values, framed as " X", the byte, "Y ", the two paths must
        // agree, CR and LF included.
        for (int b = 0; b < 256; ++b) {
            const QByteArray one = QByteArray(" X") + char(b) + QByteArray("Y ");
            std::string u;
            appendCleanUtf8(one, u);
            QCOMPARE(QString::fromStdString(u), cleanField(decodeLayout(one)));
        }
    }

    void fields()
    {
        const QString line = QStringLiteral("12345678901234567890");
        // Positions are 1-based, inclusive and clipped to the line: 7 to 46 on a 20-character line
        // gives positions 7 to 20. A range starting past the end gives an empty string.
        QCOMPARE(field(line, 7, 46), QStringLiteral("78901234567890"));
        QCOMPARE(field(line, 1, 2), QStringLiteral("12"));
        QCOMPARE(field(line, 20, 20), QStringLiteral("0"));
        QCOMPARE(field(line, 21, 30), QString());
        // trimBlanks removes only spaces, so a leading tab stays.
        QCOMPARE(trimBlanks(u"\tA "), QStringLiteral("\tA"));
        QCOMPARE(trimBlanks(u"  A B  "), QStringLiteral("A B"));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<qint64>("value");
        // isNumeric allows only digits with blanks at the ends. numericValue still yields
        // something for refused text: 122011 from "12   2011", 20 from "20.1", and 0 for a sign,
        // tab or blank.
        QTest::newRow("digits") << u"000122011"_s << true << qint64(122011);
        QTest::newRow("blanks at the ends") << u"  12 "_s << true << qint64(12);
        QTest::newRow("blank inside") << u"12   2011"_s << false << qint64(122011);
        QTest::newRow("sign") << u"+201"_s << false << qint64(0);
        QTest::newRow("decimal") << u"20.1"_s << false << qint64(20);
        QTest::newRow("blank") << u"    "_s << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("tab") << u"\t12"_s << false << qint64(0);
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(qint64, value);
        QCOMPARE(isNumeric(text), numeric);
        QCOMPARE(numericValue(text), value);
    }

    void readsFromDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        // A missing path throws CodedError carrying err::FileNotFound.
        try {
            LayoutFile::read(path);
            QFAIL("a missing file was read");
        } catch (const CodedError &e) {
            QCOMPARE(e.code(), err::FileNotFound);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The last line has no CR LF and is still read.
        f.write("11\r\n12");
        f.close();
        QCOMPARE(linesOf(LayoutFile::read(path)), (QStringList{u"11"_s, u"12"_s}));
    }

    // Every position of the format comes from one table; spot checks against the manual.
    void fieldTable_data()
    {
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        using F = LayoutField;
        using R = LayoutRecord;
        // Each row gives the kind, the record, the field and the expected inclusive from and to
        // positions.
        QTest::newRow("pension remark") << QChar(u'.') << int(R::Item) << int(F::Observacao) << 114 << 213;
        QTest::newRow("kind 0 remark ends before the amendment date") << QChar(u'0') << int(R::Item) << int(F::Observacao) << 183 << 232;
        QTest::newRow("kind 0 amendment date") << QChar(u'0') << int(R::Item) << int(F::DataApostila) << 233 << 242;
        QTest::newRow("kind 4 registration") << QChar(u'4') << int(R::Item) << int(F::Registro) << 174 << 182;
        QTest::newRow("kind 5 registration") << QChar(u'5') << int(R::Item) << int(F::Registro) << 175 << 183;
        QTest::newRow("kind 2 letter") << QChar(u'2') << int(R::Item) << int(F::Letra) << 84 << 84;
        QTest::newRow("amendment line") << QChar(u'5') << int(R::Amendment) << int(F::DataApostila) << 3 << 12;
        QTest::newRow("kind 6 maximum term") << QChar(u'6') << int(R::Header) << int(F::Prazo) << 97 << 100;
        QTest::newRow("kind 7 post") << QChar(u'7') << int(R::Header) << int(F::Cargo) << 37 << 76;
        QTest::newRow("kind 7 name") << QChar(u'7') << int(R::Item) << int(F::Nome) << 8 << 67;
        QTest::newRow("kind 8 function") << QChar(u'8') << int(R::Header) << int(F::Cargo) << 7 << 46;
        QTest::newRow("kind 9 post") << QChar(u'9') << int(R::Header) << int(F::Cargo) << 27 << 66;
        QTest::newRow("declaration responsible") << QChar(u'9') << int(R::Declaration) << int(F::Responsavel) << 87 << 126;
        QTest::newRow("termination date") << QChar(u'8') << int(R::Item) << int(F::DataDemissao) << 184 << 193;
        // A span of 0 to 0 means kind 3 has no such field.
        QTest::newRow("no amendment lines in kind 3") << QChar(u'3') << int(R::Amendment) << int(F::DataApostila) << 0 << 0;
    }
    void fieldTable()
    {
        QFETCH(QChar, kind);
        QFETCH(int, record);
        QFETCH(int, field);
        QFETCH(int, from);
        QFETCH(int, to);
        // layoutSpan is looked up with the row's enums rebuilt from the int columns.
        const FieldSpan s = layoutSpan(kind, LayoutRecord(record), LayoutField(field));
        QCOMPARE(s.from, from);
        QCOMPARE(s.to, to);
    }
};

QTEST_GUILESS_MAIN(TestLayoutFile)
#include "tst_layoutfile.moc"
