/*
 * Tests the program's input checks against scripted services: PIS/PASEP numbers, typed and masked
 * dates and their stored form, the conversion between kind codes and names, the cleaning and
 * cutting of text, key comparison without case or accents, whole-number display and the two
 * allowed character sets. Most tests come in pairs: a _data slot builds a table of rows, and its
 * partner fetches one row and checks a function's result against it. Checks that show a message
 * first give m_services.messages the text to expect, then look at the title and icon of the last
 * message shown. cleanup runs test::verifyFinished on those services after each test.
 */
#include "common/checks.h"
#include "common/dates.h"
#include "common/kinds.h"
#include "scripted.h"

#include <QtTest>

using namespace velkor;

class TestChecks : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;

private slots:
    // QtTest calls this after every row of every test function, so whatever a row left on
    // m_services is looked at before the next row starts.
    void cleanup()
    {
        test::verifyFinished(m_services);
    }

    void pisPasep_data()
    {
        QTest::addColumn<QString>("number");
        // The status is compared with int(checkPisPasep(...)), so that function's result must
        // convert to exactly 0, 1 and 2 in this order.
        QTest::addColumn<int>("status");  // 0 ok, 1 malformed, 2 mismatch
        // 1000000000: sum 3 -> digit 8.  Remainders 0 and 1 both need the digit 0.
        QTest::newRow("valid") << "10000000008" << 0;
        QTest::newRow("valid starting 2") << "20000000005" << 0;
        // Remainder 0: the leading 1 weighs 3 and the 4 weighs 2, so 3 + 8 = 11, and 11 mod 11 =
        // 0; the check digit is 0.
        QTest::newRow("remainder 0") << "10000000040" << 0;
        // Remainder 1: 1×3 + 1×3 + 3×2 = 12, and 12 mod 11 = 1; the check digit is again 0.
        QTest::newRow("remainder 1") << "10000000130" << 0;
        // Same ten digits as the first row, whose check digit is 8, so a 9 is well formed but does
        // not match.
        QTest::newRow("wrong digit") << "10000000009" << 2;
        // From here down to empty, every row is refused as malformed: the wrong length, a first
        // digit other than those of the valid rows, or a character that is not a digit.
        QTest::newRow("ten digits") << "1234567890" << 1;
        QTest::newRow("twelve digits") << "100000000080" << 1;
        QTest::newRow("starts with 0") << "00000000000" << 1;
        QTest::newRow("starts with 3") << "30000000000" << 1;
        QTest::newRow("starts with 9") << "90000000000" << 1;
        QTest::newRow("letter inside") << "1000000A008" << 1;
        QTest::newRow("blank inside") << "1000000 008" << 1;
        QTest::newRow("empty") << "" << 1;
    }

    void pisPasep()
    {
        QFETCH(QString, number);
        QFETCH(int, status);
        // The status is checked first with no message expected; the expectation is set only before
        // ConsistePisPasepTexto, which returns true just for status 0.
        QCOMPARE(int(checkPisPasep(number)), status);
        if (status == 1)
            m_services.messages.expect(QStringLiteral("PIS/PASEP informado incorretamente."));
        else if (status == 2)
            m_services.messages.expect(QStringLiteral("PIS/PASEP não confere."));
        QCOMPARE(ConsistePisPasepTexto(number), status == 0);
        if (status != 0) {
            // Both refusals are titled Atenção, but a malformed number shows an Information icon
            // and a mismatch a Critical one.
            const Message &m = m_services.messages.shown.last();
            QCOMPARE(m.title, QStringLiteral("Atenção"));
            QCOMPARE(m.icon, status == 1 ? Icon::Information : Icon::Critical);
        }
    }

    void pisRemaindersAreWhatTheRowsClaim()
    {
        // Guards the table above: those two rows really have remainders 0 and 1.
        auto remainder = [](const char *d) {
            // The first ten digits are weighed 3, 2, then 9 down to 2; the eleventh is the check
            // digit and is left out of the sum.
            static const int w[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
            int s = 0;
            for (int i = 0; i < 10; ++i)
                s += (d[i] - '0') * w[i];
            return s % 11;
        };
        QCOMPARE(remainder("1000000004"), 0);
        QCOMPARE(remainder("1000000013"), 1);
    }

    void importDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // The accepted range starts on 01/01/1970: the day before is refused, while a date in 2150
        // is still taken.
        QTest::newRow("first day 1970") << "01/01/1970" << true;
        QTest::newRow("last day 1969") << "31/12/1969" << false;
        QTest::newRow("leap day") << "29/02/2012" << true;
        QTest::newRow("no leap day") << "29/02/2011" << false;
        QTest::newRow("31 April") << "31/04/2010" << false;
        QTest::newRow("31 February") << "31/02/2010" << false;
        // Only dd/mm/yyyy with a two-digit day and month passes; short fields, the year first and
        // the month first are all refused.
        QTest::newRow("no leading zeros") << "1/1/2010" << false;
        QTest::newRow("year first") << "2010/01/01" << false;
        QTest::newRow("month first") << "01/13/2010" << false;
        QTest::newRow("far future") << "31/12/2150" << true;
        QTest::newRow("empty") << "" << false;
    }

    void importDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        // Only refused dates show a message, titled Aviso with an Information icon, and its text
        // is the one passed as the second argument.
        if (!ok)
            m_services.messages.expect(QStringLiteral("'Data' inválida."));
        QCOMPARE(ValidaData(text, QStringLiteral("'Data' inválida.")), ok);
        if (!ok) {
            QCOMPARE(m_services.messages.shown.last().title, QStringLiteral("Aviso"));
            QCOMPARE(m_services.messages.shown.last().icon, Icon::Information);
        }
    }

    void maskedDateChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readBack");
        QTest::addColumn<bool>("inRange");
        // Reading back and lying in range differ: 31/12/1949 and 01/01/2100 are real dates but
        // fall outside, so on these rows the range runs from 1950 through 2099.
        QTest::newRow("1949") << "31/12/1949" << true << false;
        QTest::newRow("1950") << "01/01/1950" << true << true;
        QTest::newRow("2099") << "31/12/2099" << true << true;
        QTest::newRow("2100") << "01/01/2100" << true << false;
        QTest::newRow("leap 2012") << "29/02/2012" << true << true;
        QTest::newRow("not leap 2011") << "29/02/2011" << false << false;
        QTest::newRow("month 13") << "01/13/2010" << false << false;
        // A mask that still holds underscores, in part or in whole, is neither read back nor in
        // range.
        QTest::newRow("half typed") << "12/0_/____" << false << false;
        QTest::newRow("empty mask") << "__/__/____" << false << false;
    }

    void maskedDateChecks()
    {
        QFETCH(QString, text);
        QFETCH(bool, readBack);
        QFETCH(bool, inRange);
        QCOMPARE(isDateReadBack(text), readBack);
        const auto d = parseDate(text);
        // When parseDate gives no value, inRange is false and isDateInRange is never called.
        QCOMPARE(d.has_value() && isDateInRange(*d), inRange);
    }

    void storedDates()
    {
        // The stored form is ISO year-month-day. An empty mask becomes a null QVariant, and a null
        // QVariant is shown as an empty string.
        QCOMPARE(dateParam(u"15/03/2010"), QVariant(QStringLiteral("2010-03-15")));
        QVERIFY(dateParam(u"__/__/____").isNull());
        QCOMPARE(displayDate(QStringLiteral("2010-03-15")), QStringLiteral("15/03/2010"));
        QCOMPARE(displayDate(QVariant()), QString());
    }

    void converteModelo_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The mapping goes both ways: a one-character code gives the kind's name, and a name gives
        // its code.
        QTest::newRow("code 1") << "1" << "Aposentadoria";
        QTest::newRow("code dot") << "." << "Pensão Mensal Emenda 70";
        QTest::newRow("code 9") << "9" << "Baixa por Concurso Público/Processo Seletivo";
        QTest::newRow("name Aposentadoria") << "Aposentadoria" << "1";
        QTest::newRow("name Emenda 70") << "Aposentadoria Emenda 70" << "0";
        QTest::newRow("name reform") << "Reforma/Transferência para Reserva" << "2";
        // Names match only exactly: another case, a trailing blank, a missing accent, a single
        // letter or an unknown code all give an empty string.
        QTest::newRow("other case") << "aposentadoria" << "";
        QTest::newRow("trailing blank") << "Aposentadoria " << "";
        QTest::newRow("no accent") << "Pensao Mensal" << "";
        QTest::newRow("single letter") << "A" << "";
        QTest::newRow("two digits") << "10" << "";
        QTest::newRow("empty") << "" << "";
    }

    void converteModelo()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(ConverteModelo(in), out);
    }

    void everyKindRoundTrips()
    {
        // Each code in kindTable must map to a name that maps back to the same code, which also
        // means no two kinds can share a name.
        for (const KindName &k : kindTable())
            QCOMPARE(ConverteModelo(ConverteModelo(QString(QChar(k.code)))), QString(QChar(k.code)));
    }

    void trataCaracteres_data()
    {
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QString>("out");
        // The apostrophe and the double quote become the accent sign ´, and ; and | become a
        // blank; every other character passes unchanged.
        QTest::newRow("apostrophe") << QVariant(QStringLiteral("D'AVILA")) << QStringLiteral("D´AVILA");
        QTest::newRow("quote") << QVariant(QStringLiteral("A\"B")) << QStringLiteral("A´B");
        QTest::newRow("bar and semicolon") << QVariant(QStringLiteral("A;B|C")) << QStringLiteral("A B C");
        QTest::newRow("untouched") << QVariant(QStringLiteral("ÇÃO-1/2, º")) << QStringLiteral("ÇÃO-1/2, º");
        QTest::newRow("empty") << QVariant(QString()) << QString();
        QTest::newRow("null") << QVariant() << QString();
    }

    void trataCaracteres()
    {
        QFETCH(QVariant, in);
        QFETCH(QString, out);
        QCOMPARE(TrataCaracteres(in), out);
        // Each replacement is one character for one, so the length never changes; a null QVariant
        // counts as an empty text.
        QCOMPARE(TrataCaracteres(in).size(), in.toString().size());
    }

    void controlCharactersDropped_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // C0 and C1 controls, DEL, CR, LF and tab go, while the no-break space U+00A0 and the
        // accent sign stay.
        QTest::newRow("C0, DEL and C1") << QStringLiteral("A\u0000B\r\nC\tD\u007f\u0080\u009fE\u00a0ÇÃO ´")
                                        << QStringLiteral("ABCDE\u00a0ÇÃO ´");
        QTest::newRow("line and paragraph separators") << QStringLiteral("\u2028A\u2029B\u2028")
                                                       << QStringLiteral("AB");
        QTest::newRow("zero-width space and byte order mark") << QStringLiteral("\uFEFFJO\u200BÃO\u200B")
                                                              << QStringLiteral("JOÃO");
        // Format characters: they show nothing, or turn the text around as it is read (U+202E).
        QTest::newRow("direction overrides and marks") << QStringLiteral("\u202EARIAM\u202C \u200EJOSÉ\u200F\u061C")
                                                       << QStringLiteral("ARIAM JOSÉ");
        QTest::newRow("word joiner, soft hyphen, joiners") << QStringLiteral("MA\u2060RI\u00ADA\u200C\u200D")
                                                           << QStringLiteral("MARIA");
        // These code points lie above 0xFFFF, so each is stored as a surrogate pair, and both
        // halves must go together.
        QTest::newRow("format characters of two halves")
            << QStringLiteral("A\U000E0001B\U000E0041C\U0001D173D") << QStringLiteral("ABCD");
        // Their neighbours are printable characters and stay, letters of two halves among them.
        QTest::newRow("neighbours kept") << QStringLiteral("A\u2027B\u202FC\u00A0D\uFEFE\U0001D11E")
                                         << QStringLiteral("A\u2027B\u202FC\u00A0D\uFEFE\U0001D11E");
        // A text made only of dropped characters comes out empty.
        QTest::newRow("only invisible") << QStringLiteral("\u200B\u2029\u0001\uFEFF") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void controlCharactersDropped()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(dropControlCharacters(in), out);
    }

    // One rule by category: every format character there is goes, wherever it stands, and so
    // does every control character; no letter, digit, mark or blank does.
    void everyFormatCharacterDropped()
    {
        int formats = 0;
        // After the last code point the loop variable reaches 0x110000, so the loop ends.
        // Surrogates are skipped because a lone one is no character, and unassigned code points
        // because they carry no category to test.
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            const QChar::Category category = QChar::category(c);
            if (category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned)
                continue;
            const bool dropped = category == QChar::Other_Format || category == QChar::Other_Control
                              || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
            formats += category == QChar::Other_Format;
            // Each character stands between A and B, so the check also shows that its neighbours
            // are kept.
            const QString text = u'A' + QString::fromUcs4(&c, 1) + u'B';
            QCOMPARE(dropControlCharacters(text), dropped ? QStringLiteral("AB") : text);
        }
        // This guards the loop itself: if no format character were met, their rule would go
        // untested.
        QVERIFY(formats > 150);
    }

    // A text cut to a column's size or a field's limit loses whole characters as the reader sees
    // them: a letter with the marks over it, a character of two halves.
    void cutBeforeAWholeCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("cut");
        // Sizes count UTF-16 units, as QString::size does: a pair of halves takes two units and a
        // mark takes one.
        QTest::newRow("plain") << "ABCDEF" << 4 << "ABCD";
        QTest::newRow("fits") << "ABCD" << 4 << "ABCD";
        QTest::newRow("nothing left") << "ABCD" << 0 << "";
        QTest::newRow("accented letter of 60 in a field of 60")
            << QString(59, u'A') + QStringLiteral("E\u0301") << 60 << QString(59, u'A');
        // E with its two marks fills units 2 to 4, so a cut at 4 falls inside it; the whole letter
        // goes and only AB remains.
        QTest::newRow("letter with two marks") << QStringLiteral("ABE\u0301\u0327X") << 4 << "AB";
        QTest::newRow("letter with its mark ending at the cut")
            << QStringLiteral("ABE\u0301X") << 4 << QStringLiteral("ABE\u0301");
        // The pair takes units 3 and 4, so a cut at 4 would split it, and only ABC remains.
        QTest::newRow("two halves at the cut") << QStringLiteral("ABC\U0001D11E") << 4 << "ABC";
        QTest::newRow("two halves ending at the cut") << QStringLiteral("AB\U0001D11EC") << 4 << QStringLiteral("AB\U0001D11E");
        // A cut at 1 leaves nothing here: the first mark is not kept alone as a whole character.
        QTest::newRow("a mark alone at the start") << QStringLiteral("\u0301\u0301AB") << 1 << "";
    }
    void cutBeforeAWholeCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(QString, cut);
        // cutWhole changes the text in place, and only that changed text is checked.
        cutWhole(text, size);
        QCOMPARE(text, cut);
    }

    void keyTextsCompareWithoutCaseOrAccents_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("case") << "Auxiliar" << "AUXILIAR" << true;
        QTest::newRow("accented case") << "educação" << "EDUCAÇÃO" << true;
        QTest::newRow("number") << "sel 01" << "SEL 01" << true;
        QTest::newRow("null and empty") << QString() << "" << true;
        QTest::newRow("accent left out") << "AUXILIAR TECNICO" << "AUXILIAR TÉCNICO" << true;
        QTest::newRow("cedilla and tilde left out") << "EDUCACAO" << "educação" << true;
        // Every accented letter of the program's letter sets folds to its plain letter, in upper
        // and lower case alike.
        QTest::newRow("every accent of the letter sets")
            << "ÀÁÂÃÇÈÉÊÌÍÒÓÔÕÙÚàáâãçèéêìíòóôõùú" << "AAAACEEEIIOOOOUUaaaaceeeiioooouu" << true;
        QTest::newRow("accent typed as its own mark") << "TÉCNICO" << "TÉCNICO" << true;
        QTest::newRow("another letter") << "TECNICA" << "TÉCNICO" << false;
        // Only letters fold: º, ´ and a trailing blank still keep two texts apart.
        QTest::newRow("ordinal sign is not a letter") << "Nº 1" << "NO 1" << false;
        QTest::newRow("acute accent sign stays") << "D´AVILA" << "DAVILA" << false;
        QTest::newRow("blank differs") << "PROFESSOR " << "PROFESSOR" << false;
    }

    void keyTextsCompareWithoutCaseOrAccents()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Each pair is checked both ways round and again through keyTextFolded, so the fold and
        // the comparison must agree.
        QCOMPARE(sameKeyText(a, b), same);
        QCOMPARE(sameKeyText(b, a), same);
        QCOMPARE(keyTextFolded(a) == keyTextFolded(b), same);
    }

    void wholeNumberFormat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Leading zeros go, but a text of only zeros keeps one; an empty text stays empty.
        QTest::newRow("leading zeros") << "007" << "7";
        QTest::newRow("all zeros") << "0000" << "0";
        QTest::newRow("empty stays empty") << "" << "";
        QTest::newRow("plain") << "180" << "180";
        // All twenty digits survive exactly, which a double could not hold, and a text that is not
        // a number comes back untouched.
        QTest::newRow("longer than a double holds") << "00012345678901234567890" << "12345678901234567890";
        QTest::newRow("not a number is kept") << "12A" << "12A";
    }
    void wholeNumberFormat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(formatWholeNumber(typed), shown);
    }

    void characterSetsExactly()
    {
        const QString letters = LetrasValidas();
        // 86 = 52 ASCII letters + 16 accented capitals + 16 lower-case ones + a blank + the accent
        // sign 0xB4.
        QCOMPARE(letters.size(), 86);
        QCOMPARE(letters.left(52), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        const char16_t accented[] = {0xC0, 0xC1, 0xC2, 0xC3, 0xC7, 0xC8, 0xC9, 0xCA, 0xCC, 0xCD, 0xD2, 0xD3, 0xD4, 0xD5, 0xD9, 0xDA};
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(letters.at(52 + i).unicode(), accented[i]);
            // Each lower-case accented letter sits 0x20 above its capital, as 0xC0 À does below
            // 0xE0 à.
            QCOMPARE(letters.at(68 + i).unicode(), char16_t(accented[i] + 0x20));
        }
        QCOMPARE(letters.at(84), QChar(u' '));
        QCOMPARE(letters.at(85).unicode(), char16_t(0xB4));

        const QString free = CaracteresValidos();
        // 105 = 10 digits + the 86 letters + 9 signs.
        QCOMPARE(free.size(), 105);
        QCOMPARE(free.left(10), QStringLiteral("1234567890"));
        QCOMPARE(free.mid(10, 86), letters);
        QCOMPARE(free.mid(96), QStringLiteral("ªº§&@,.-/"));
        // Neither set allows any of these four characters, which are exactly the four that
        // TrataCaracteres replaces.
        for (QChar c : {u'\'', u'"', u'|', u';'}) {
            QVERIFY(!letters.contains(c));
            QVERIFY(!free.contains(c));
        }
    }
};

// QTEST_GUILESS_MAIN starts only a QCoreApplication, since none of these checks needs widgets.
QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
