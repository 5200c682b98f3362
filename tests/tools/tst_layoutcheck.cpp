/*
 * Verifies LayoutVerifier against files built from fixed-position text lines. The header and item
 * builders call layoutLine, layoutBytes joins the lines into file bytes, and each case compares
 * the exact message texts in order. The lines slot also requires the result to be Verified when no
 * message is expected and Refused otherwise. The pass slot checks only texts, for rules about line
 * order and the whole file. The other slots cover titles and icons, line ends, state left between
 * calls on one verifier, and a missing path. Cases marked "after this year" rely on 2027 being
 * later than the scripted clock's year.
 */
#include "layoutlines.h"
#include "scripted.h"
#include "tools/core/layoutcheck.h"

#include <QTemporaryDir>
#include <QtTest>

#include <utility>

using namespace velkor;
using namespace velkor::test;
using namespace Qt::StringLiterals;

namespace {

// Message for an item with neither field filled; cases append "\nLinha N". It has two blanks on
// each side of "ou", which sets it apart from the single-blank text expected for kind 2.
const QString Both = u"Favor informar um dos campos: Data da Aposentadoria  ou  Número/Ano do Registro"_s;

// An item of the kinds "1" and "4" (date at 74, registration at 174).
QString retirementItem(QChar kind, const QString &date, const QString &registration = QString(),
                       const QString &pis = Pis1, const QString &name = u"MARIA DA SILVA"_s)
{
    // The first two positions hold the kind and the record digit 2, so kind '1' starts the line
    // with "12". Position 84 always gets a fixed text, and an empty registration leaves that field
    // unwritten.
    return layoutLine(QString(kind) + u'2', {{3, name}, {63, pis}, {74, date}, {84, u"ART 40"_s}, {174, registration}});
}

// An item of the kinds "2" and "5" (letter at 84, registration at 175).
QString reformItem(QChar kind, const QString &date, const QString &letter, const QString &registration = QString())
{
    // The letter goes where retirementItem puts its fixed text. The registration starts one
    // position later than in retirementItem, as the layout table expects for kind 5.
    return layoutLine(QString(kind) + u'2', {{3, u"JOAO SOUZA"_s}, {63, Pis1}, {74, date}, {84, letter}, {175, registration}});
}

QString amendment(QChar kind, const QString &date)
{
    // Record digit 3 marks an amendment line, which carries only a date starting at position 3.
    return layoutLine(QString(kind) + u'3', {{3, date}});
}

QString admissionHeader6(const QString &exercise = u"2012"_s, const QString &term = u"0365"_s)
{
    // Only the exercise at 3 and the maximum term at 97 vary, so cases can blank or cut the term.
    // Every other header field is filled so that no other check speaks.
    return layoutLine(u"61"_s, {{3, exercise}, {7, u"AGENTE DE SAUDE"_s}, {47, u"SEL 01/2012"_s}, {67, u"LEI 100"_s},
                                {97, term}, {101, u"ANA"_s}, {141, u"JOSE"_s}});
}

QString admissionItem6(const QString &name, const QString &start = u"01/02/2012"_s, const QString &end = QString())
{
    // Record "62"; the start date goes at 74 and the contract end at 84, which stays blank unless
    // given.
    return layoutLine(u"62"_s, {{3, name}, {63, Pis1}, {74, start}, {84, end}});
}

QString examHeader7(const QString &post = u"PROFESSOR"_s)
{
    // Only the post at 37 varies, so consecutive worksheets can differ. Nothing is written at 92,
    // where the extension case puts its date.
    return layoutLine(u"71"_s, {{3, u"2012"_s}, {7, u"CONC 01"_s}, {27, u"10/01/2012"_s}, {37, post}, {77, u"00010"_s},
                                {82, u"10/01/2014"_s}, {102, u"ANA"_s}, {142, u"JOSE"_s}});
}

QString examItem7(const QString &place, const QString &name = u"PEDRO"_s)
{
    // The classification takes positions 3 to 7, since the name starts at 8.
    return layoutLine(u"72"_s, {{3, place}, {8, name}, {68, Pis2}, {79, u"01/03/2012"_s}});
}

// The line with positions a to b made blank.
QString blank(const QString &line, int a, int b)
{
    // Both ends are inclusive: blank(line, 3, 62) writes 60 blanks over positions 3 through 62.
    return layoutLine(line, {{a, QString(b - a + 1, u' ')}});
}

// The date check's own message, then the step's message naming the line.
QStringList dateRefused(const QString &dateText, const QString &text, int line)
{
    // Example: dateRefused(u"'Data' inválida.", u"Data incorreta, verifique.", 2) gives those two
    // entries, the second ending in "\nLinha 2".
    return {dateText, text + u"\nLinha "_s + QString::number(line)};
}

QStringList texts(const VerifyOutcome &o)
{
    // Keeps only each message's text, in order, so comparisons ignore titles and icons;
    // messageForms checks those separately.
    QStringList t;
    for (const Message &m : o.messages)
        t << m.text;
    return t;
}

}  // namespace

class TestLayoutCheck : public QObject {
    Q_OBJECT
    ScriptedServices m_services;  // the clock says 2026

    // A new verifier for every call, so no case can see another's state; passStartsAfresh reuses
    // one on purpose.
    VerifyOutcome run(const QStringList &lines)
    {
        LayoutVerifier v;
        return v.verify(LayoutFile::fromBytes(layoutBytes(lines)));
    }

private slots:
    // Each file and the exact messages it ends with; no messages means it passes.
    void lines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("messages");
        const QString h1 = benefitHeader(u'1');
        // Leading zeros keep the registration numeric, so this passes while the next case, with
        // blanks inside, is refused.
        QTest::newRow("kind 1 registration zero-filled") << QStringList{h1, retirementItem(u'1', {}, u"000122011"_s)} << QStringList{};
        QTest::newRow("kind 1 registration left-aligned")
            << QStringList{h1, retirementItem(u'1', {}, u"12   2011"_s)}
            << QStringList{u"Número/Ano do Registro incorreto, verifique.\nLinha 2"_s};
        // Cutting the line after 173 characters and adding "12" leaves the registration as only
        // positions 174 and 175. It is refused even though both are digits.
        QTest::newRow("kind 1 registration cut short")
            << QStringList{h1, retirementItem(u'1', {}, {}).left(173) + u"12"_s}
            << QStringList{u"Número/Ano do Registro incorreto, verifique.\nLinha 2"_s};
        // The leading blank and the capital "Informar" are part of this kind's text and are
        // compared exactly.
        QTest::newRow("kind 1 date and registration")
            << QStringList{h1, retirementItem(u'1', u"10/10/2010"_s, u"000122011"_s)}
            << QStringList{u" Favor Informar apenas um dos campos: Data da Aposentadoria  ou  Número/Ano do Registro\nLinha 2"_s};
        QTest::newRow("kind 4 neither date nor registration")
            << QStringList{benefitHeader(u'4'), retirementItem(u'4', {}, {})} << QStringList{Both + u"\nLinha 2"_s};
        // A calendar-invalid date draws two messages: the date check's own, then the step's
        // message with the line.
        QTest::newRow("kind 1 invalid date")
            << QStringList{h1, retirementItem(u'1', u"31/02/2010"_s)}
            << QStringList{u"'Data' inválida."_s, u"Data incorreta, verificar.\nLinha 2"_s};
        QTest::newRow("date without leading zeros")
            << QStringList{h1, retirementItem(u'1', u"1/2/2011"_s)}
            << QStringList{u"'Data' inválida."_s, u"Data incorreta, verificar.\nLinha 2"_s};
        QTest::newRow("date before 1970")
            << QStringList{h1, retirementItem(u'1', u"01/02/1969"_s)}
            << QStringList{u"'Data' inválida."_s, u"Data incorreta, verificar.\nLinha 2"_s};
        // Ten digits and a wrong check digit draw different own messages from the PIS/PASEP check.
        // A letter (next case but one) draws only the step's message.
        QTest::newRow("PIS/PASEP of ten digits")
            << QStringList{h1, retirementItem(u'1', u"10/10/2010"_s, {}, u"1234567891"_s)}
            << QStringList{u"PIS/PASEP informado incorretamente."_s, u"Pis/Pasep incorreto, verifique.\nLinha 2"_s};
        QTest::newRow("PIS/PASEP check digit")
            << QStringList{h1, retirementItem(u'1', u"10/10/2010"_s, {}, u"12345678910"_s)}
            << QStringList{u"PIS/PASEP não confere."_s, u"Pis/Pasep incorreto, verifique.\nLinha 2"_s};
        QTest::newRow("PIS/PASEP with a letter")
            << QStringList{h1, retirementItem(u'1', u"10/10/2010"_s, {}, u"1234567891X"_s)}
            << QStringList{u"Pis/Pasep informado incorretamente, verifique.\nLinha 2"_s};
        // The accepted letters depend on the kind: A or P for kind 5, R or T for kind 2.
        QTest::newRow("kind 5 letter X")
            << QStringList{benefitHeader(u'5'), reformItem(u'5', u"10/10/2010"_s, u"X"_s)}
            << QStringList{u"Informe 'A' para Aposentadoria ou 'P' para Pensão, verifique.\nLinha 2"_s};
        QTest::newRow("kind 2 letter X")
            << QStringList{benefitHeader(u'2'), reformItem(u'2', u"10/10/2010"_s, u"X"_s)}
            << QStringList{u"Informe 'R' para Reforma ou 'T' para Transferência, verifique.\nLinha 2"_s};
        // The lower-case r is accepted, so the letter is compared without regard to case.
        QTest::newRow("kind 2 letter in small letters")
            << QStringList{benefitHeader(u'2'), reformItem(u'2', u"10/10/2010"_s, u"r"_s)} << QStringList{};
        // With the date blank and the registration given, the letter X draws no message.
        QTest::newRow("kind 2 letter X without a date")
            << QStringList{benefitHeader(u'2'), reformItem(u'2', {}, u"X"_s, u"000122011"_s)} << QStringList{};
        // Kind 2 words this message with single blanks, unlike kind 5 in the "two blanks" case
        // below.
        QTest::newRow("kind 2 both, single blanks")
            << QStringList{benefitHeader(u'2'), reformItem(u'2', u"10/10/2010"_s, u"R"_s, u"000122011"_s)}
            << QStringList{u"Favor informar apenas um dos campos: Data da Aposentadoria ou Número/Ano do Registro\nLinha 2"_s};
        // Several amendment lines may follow an item, each with its own valid date.
        QTest::newRow("kind 5 amendment dates")
            << QStringList{benefitHeader(u'5'), reformItem(u'5', u"10/10/2010"_s, u"A"_s), amendment(u'5', u"01/01/2011"_s),
                           amendment(u'5', u"01/01/2012"_s)}
            << QStringList{};
        // The text has no blank before "inválida", and the line reported is the amendment line, 3.
        QTest::newRow("invalid amendment date")
            << QStringList{benefitHeader(u'5'), reformItem(u'5', u"10/10/2010"_s, u"A"_s), amendment(u'5', u"32/01/2011"_s)}
            << QStringList{u"'Data da Apostila Retificatória'inválida."_s, u"Data incorreta, verifique.\nLinha 3"_s};
        QTest::newRow("second header in a one-worksheet kind")
            << QStringList{h1, retirementItem(u'1', u"10/10/2010"_s), h1}
            << QStringList{u"Tipo de registro deve ser 2 ou 3, verifique. \nLinha 3"_s};
        // Kind 3 has no amendment lines, so record 3 is refused right after its header.
        QTest::newRow("kind 3 amendment line")
            << QStringList{benefitHeader(u'3'), amendment(u'3', u"01/01/2011"_s)}
            << QStringList{u"Tipo de registro deve ser 2, verifique. \nLinha 2"_s};
        // A plus sign makes the exercise non-numeric even though the rest is digits.
        QTest::newRow("exercise not numeric")
            << QStringList{benefitHeader(u'1', u"+201"_s), retirementItem(u'1', u"10/10/2010"_s)}
            << QStringList{u"Exercício deve ser numérico, verifique.\nLinha 1"_s};
        QTest::newRow("exercise after this year")
            << QStringList{benefitHeader(u'1', u"2027"_s), retirementItem(u'1', u"10/10/2010"_s)}
            << QStringList{u"Exercício informado não permitido.\nLinha 1"_s};
        // A kind 0 item with no amendment date draws the "Both" message, while the amendment date
        // alone (next case) is enough.
        QTest::newRow("kind 0 blank amendment date")
            << QStringList{benefitHeader(u'0'), layoutLine(u"02"_s, {{3, u"ANA"_s}, {63, Pis1}})} << QStringList{Both + u"\nLinha 2"_s};
        QTest::newRow("kind 0 amendment date alone")
            << QStringList{benefitHeader(u'0'), layoutLine(u"02"_s, {{3, u"ANA"_s}, {63, Pis1}, {233, u"05/05/2012"_s}})}
            << QStringList{};
        // A header cut after 96 characters has no term and no fields after it, and still passes. A
        // blank term, in the next case, is refused.
        QTest::newRow("kind 6 header ending at 96")
            << QStringList{admissionHeader6().left(96), admissionItem6(u"ANA"_s)} << QStringList{};
        QTest::newRow("kind 6 maximum term blank")
            << QStringList{admissionHeader6(u"2012"_s, u"    "_s), admissionItem6(u"ANA"_s)}
            << QStringList{u"Prazo Máximo incorreto, verifique.\nLinha 1"_s};
        QTest::newRow("kind 6 contract end invalid")
            << QStringList{admissionHeader6(), admissionItem6(u"ANA"_s, u"01/02/2012"_s, u"2012-02-01"_s)}
            << QStringList{u"'Data' inválida."_s, u"Data incorreta, verifique.\nLinha 2"_s};
        // Classifications may not repeat within one worksheet. The next two cases show that a new
        // header resets them and that "    1" differs from "00001".
        QTest::newRow("kind 7 classification twice in one worksheet")
            << QStringList{examHeader7(), examItem7(u"00001"_s), examItem7(u"00001"_s)}
            << QStringList{u" Classificação já Cadastrada.\nLinha 3"_s};
        QTest::newRow("kind 7 classification again in the next worksheet")
            << QStringList{examHeader7(), examItem7(u"00001"_s), examHeader7(u"MEDICO"_s), examItem7(u"00001"_s)}
            << QStringList{};
        QTest::newRow("kind 7 classification compared as written")
            << QStringList{examHeader7(), examItem7(u"00001"_s), examItem7(u"    1"_s)} << QStringList{};
        // The termination date must fall in the header's exercise, here 2012 against 2011.
        QTest::newRow("kind 8 termination after the exercise")
            << QStringList{terminationHeader(u'8', u"2011"_s), terminationItem(u'8', u"ANA"_s, u"15/03/2012"_s)}
            << QStringList{u"O Exercício deve ser o mesmo da Data da Baixa\nLinha 2"_s};
        QTest::newRow("kind 8 termination in the exercise")
            << QStringList{terminationHeader(u'8', u"2011"_s), terminationItem(u'8', u"ANA"_s, u"15/03/2011"_s, u"15/03/2011"_s)}
            << QStringList{};
        // A start date one day after the termination is refused with a kind 8 text. Kind 9 uses
        // "Admissão" in the next case.
        QTest::newRow("kind 8 start a day after the termination")
            << QStringList{terminationHeader(u'8', u"2011"_s), terminationItem(u'8', u"ANA"_s, u"15/03/2011"_s, u"16/03/2011"_s)}
            << QStringList{u"Data de Vigência posterior a data de Demissão, verifique.\nLinha 2"_s};
        QTest::newRow("kind 9 admission after the termination")
            << QStringList{terminationHeader(u'9', u"2011"_s), terminationItem(u'9', u"ANA"_s, u"15/03/2011"_s, u"16/03/2011"_s)}
            << QStringList{u"Data de Admissão posterior a data de Demissão, verifique.\nLinha 2"_s};
        // The header is built without the builder, so positions 67 to 106 stay empty and the
        // preparer is missing.
        QTest::newRow("kind 9 header without a preparer")
            << QStringList{layoutLine(u"91"_s, {{3, u"2011"_s}, {27, u"PROFESSOR"_s}, {107, u"JOSE"_s}, {147, u"SIM"_s}})}
            << QStringList{u"Favor informar o Elaborador.\nLinha 1"_s};
        // A kind 8 header for 2009 passes, while a 2009 declaration (next case) is refused.
        QTest::newRow("kind 8 termination header before 2010")
            << QStringList{terminationHeader(u'8', u"2009"_s), terminationItem(u'8', u"ANA"_s, u"15/03/2009"_s)}
            << QStringList{};
        QTest::newRow("kind 8 declaration for 2009")
            << QStringList{declaration(u'8', u"2009"_s), terminationHeader(u'8', u"2011"_s)}
            << QStringList{u"Não é necessário informar baixa anterior a 2010.\nLinha 1."_s};
        // Declaration messages end with "Linha 1." including the period.
        QTest::newRow("declaration after this year")
            << QStringList{declaration(u'9', u"2027"_s)} << QStringList{u"Exercício da baixa informado não permitido.\nLinha 1."_s};
        // The third argument overrides the declaration's record digit, here with 2.
        QTest::newRow("declaration with record type 2")
            << QStringList{terminationHeader(u'8', u"2011"_s), declaration(u'8', u"2010"_s, u"2"_s)}
            << QStringList{u"Tipo de registro deve ser igual a 1. Verifique.\nLinha 2."_s};
        // A file of declarations alone, with no header, passes.
        QTest::newRow("declarations for 2010 and 2011")
            << QStringList{declaration(u'8', u"2010"_s), declaration(u'9', u"2011"_s)} << QStringList{};

        // Each remaining text of the checks, with the line that shows it.
        const QString h3 = benefitHeader(u'3');
        // Kind 3 item with name, PIS/PASEP and date; the cases below blank parts of it.
        const QString item3 = layoutLine(u"32"_s, {{3, u"ANA"_s}, {63, Pis1}, {74, u"02/02/2002"_s}});
        // Kind 0 item with a remark starting at 183 and the amendment date at 233.
        const QString item0 = layoutLine(u"02"_s, {{3, u"ANA"_s}, {63, Pis1}, {183, u"NOTA"_s}, {233, u"05/05/2012"_s}});
        QTest::newRow("kind 3 name blank")
            << QStringList{h3, blank(item3, 3, 62)}
            << QStringList{u"Favor informar o Nome do Servidor ou Funcionário falecido.\nLinha 2"_s};
        // Kind '.' is written by replacing the '3' of the kind 3 item, and it shares kind 3's name
        // message.
        QTest::newRow("kind . name blank")
            << QStringList{benefitHeader(u'.'), u"."_s + blank(item3, 3, 62).mid(1)}
            << QStringList{u"Favor informar o Nome do Servidor ou Funcionário falecido.\nLinha 2"_s};
        // A name made only of control characters counts as blank, since fields are read without
        // them.
        QTest::newRow("kind 3 name of control characters only")
            << QStringList{h3, layoutLine(item3, {{3, u"\x01\t\x1B\x7F"_s}})}
            << QStringList{u"Favor informar o Nome do Servidor ou Funcionário falecido.\nLinha 2"_s};
        // A blank date draws both the date check's message and the step's message, not a "Favor
        // informar" text.
        QTest::newRow("kind 3 date blank")
            << QStringList{h3, blank(item3, 74, 83)} << dateRefused(u"'Data' inválida."_s, u"Data incorreta, verifique."_s, 2);
        QTest::newRow("PIS/PASEP blank")
            << QStringList{h3, blank(item3, 63, 73)} << QStringList{u"Favor informar o Pis/Pasep.\nLinha 2"_s};
        // The name message's wording differs by kind: compare kinds 3, 1, 0, 2 and 5 here.
        QTest::newRow("kind 1 name blank")
            << QStringList{h1, retirementItem(u'1', u"10/10/2010"_s, {}, Pis1, QString())}
            << QStringList{u"Favor informar o Nome do Servidor/Funcionário.\nLinha 2"_s};
        QTest::newRow("kind 0 name blank")
            << QStringList{benefitHeader(u'0'), blank(item0, 3, 62)}
            << QStringList{u"Favor informar o Nome do Servidor/Funcionário.\nLinha 2"_s};
        QTest::newRow("kind 2 name blank")
            << QStringList{benefitHeader(u'2'), blank(reformItem(u'2', u"10/10/2010"_s, u"R"_s), 3, 62)}
            << QStringList{u"Favor informar o Nome do Servidor.\nLinha 2"_s};
        QTest::newRow("kind 5 name blank")
            << QStringList{benefitHeader(u'5'), blank(reformItem(u'5', u"10/10/2010"_s, u"A"_s), 3, 62)}
            << QStringList{u"Favor informar o Nome do Servidor/Funcionário.\nLinha 2"_s};
        // Kind 5 uses two blanks around "ou", unlike kind 2.
        QTest::newRow("kind 5 both, two blanks")
            << QStringList{benefitHeader(u'5'), reformItem(u'5', u"10/10/2010"_s, u"A"_s, u"000122011"_s)}
            << QStringList{u"Favor informar apenas um dos campos: Data da Aposentadoria  ou  Número/Ano do Registro\nLinha 2"_s};
        QTest::newRow("kind 0 amendment date invalid")
            << QStringList{benefitHeader(u'0'), layoutLine(item0, {{233, u"31/04/2012"_s}})}
            << dateRefused(u"'Data' inválida."_s, u"Data Apostila Retificatória incorreta, verificar."_s, 2);
        QTest::newRow("kind 0 date of the act invalid")
            << QStringList{benefitHeader(u'0'), layoutLine(item0, {{74, u"31/04/2012"_s}})}
            << dateRefused(u"'Data' inválida."_s, u"Data incorreta, verificar."_s, 2);
        // One character at either end of what follows the amendment date is refused.
        for (int at : {243, 282}) {
            // Position 243 follows the amendment date at 233 to 242, and 282 is the last position
            // checked after it.
            QTest::addRow("kind 0 remark at %d after the amendment date", at)
                << QStringList{benefitHeader(u'0'), layoutLine(item0, {{at, u"X"_s}})}
                << QStringList{u"Observação informada após a Data Apostila Retificatória, verifique.\nLinha 2"_s};
        }
        // A remark filling all 50 positions from 183 to 232, with blanks from 243 to 282, passes.
        QTest::newRow("kind 0 remark up to the amendment date")
            << QStringList{benefitHeader(u'0'), layoutLine(item0, {{183, QString(50, u'X')}, {243, QString(40, u' ')}})}
            << QStringList{};
        QTest::newRow("kind 6 function blank")
            << QStringList{blank(admissionHeader6(), 7, 46), admissionItem6(u"ANA"_s)}
            << QStringList{u"Favor informar a Função.\nLinha 1"_s};
        QTest::newRow("kind 6 selection number blank")
            << QStringList{blank(admissionHeader6(), 47, 66), admissionItem6(u"ANA"_s)}
            << QStringList{u"Favor informar o Número de Seleção.\nLinha 1"_s};
        QTest::newRow("kind 6 name blank")
            << QStringList{admissionHeader6(), admissionItem6(QString())} << QStringList{u"Favor informar o Nome do Admitido.\nLinha 2"_s};
        QTest::newRow("kind 6 amendment line")
            << QStringList{admissionHeader6(), admissionItem6(u"ANA"_s), amendment(u'6', u"01/01/2012"_s)}
            << QStringList{u"Tipo de registro incorreto, verifique.\nLinha 3"_s};
        QTest::newRow("kind 7 examination number blank")
            << QStringList{blank(examHeader7(), 7, 26), examItem7(u"00001"_s)}
            << QStringList{u"Favor informar o Número do Concurso.\nLinha 1"_s};
        QTest::newRow("kind 7 homologation invalid")
            << QStringList{layoutLine(examHeader7(), {{27, u"30/02/2012"_s}}), examItem7(u"00001"_s)}
            << dateRefused(u"'Data da Homologação' Inválida."_s, u"Data incorreta, verifique."_s, 1);
        QTest::newRow("kind 7 post blank")
            << QStringList{examHeader7(QString()), examItem7(u"00001"_s)} << QStringList{u"Favor informar o Cargo.\nLinha 1"_s};
        // A blank inside "1 0  " makes the vacancies non-numeric.
        QTest::newRow("kind 7 vacancies not numeric")
            << QStringList{layoutLine(examHeader7(), {{77, u"1 0  "_s}}), examItem7(u"00001"_s)}
            << QStringList{u"Número de Vagas incorreto, verifique.\nLinha 1"_s};
        // A blank initial term counts as a refused date, with its own text "'Prazo Inicial'
        // incorreto.".
        QTest::newRow("kind 7 initial term blank")
            << QStringList{blank(examHeader7(), 82, 91), examItem7(u"00001"_s)}
            << dateRefused(u"'Prazo Inicial' incorreto."_s, u"Data incorreta, verifique."_s, 1);
        // Month 13 makes the extension date invalid.
        QTest::newRow("kind 7 extension invalid")
            << QStringList{layoutLine(examHeader7(), {{92, u"10/13/2014"_s}}), examItem7(u"00001"_s)}
            << dateRefused(u"'Data da Prorrogação' Inválida."_s, u"Data incorreta, verifique."_s, 1);
        QTest::newRow("kind 7 classification not numeric")
            << QStringList{examHeader7(), examItem7(u"0001A"_s)}
            << QStringList{u"Número de Classificação incorreto, verifique.\nLinha 2"_s};
        QTest::newRow("kind 7 name blank")
            << QStringList{examHeader7(), examItem7(u"00001"_s, QString())} << QStringList{u"Favor informar o Nome do Admitido.\nLinha 2"_s};
        QTest::newRow("kind 7 admission date invalid")
            << QStringList{examHeader7(), layoutLine(examItem7(u"00001"_s), {{79, u"00/03/2012"_s}})}
            << dateRefused(u"'Data da Admissão' inválida."_s, u"Data incorreta, verifique."_s, 2);
        // Kinds 8 and 9 punctuate this text differently: ". Verifique" against ", verifique".
        QTest::newRow("kind 8 declaration exercise not numeric")
            << QStringList{declaration(u'8', u"201X"_s)} << QStringList{u"Exercício da baixa deve ser numérico. Verifique.\nLinha 1."_s};
        QTest::newRow("kind 9 declaration exercise not numeric")
            << QStringList{declaration(u'9', u"201X"_s)} << QStringList{u"Exercício da baixa deve ser numérico, verifique.\nLinha 1."_s};
        // Positions 47 to 86 hold a declaration's preparer; blanking them draws the Elaborador
        // message.
        QTest::newRow("declaration without a preparer")
            << QStringList{blank(declaration(u'8', u"2012"_s), 47, 86)} << QStringList{u"Favor informar o Elaborador.\nLinha 1"_s};
        // Either name of a declaration may stand at the first or the last position of its field alone.
        for (const auto &[from, to] : {std::pair{47, 86}, std::pair{87, 126}}) {
            for (int at : {from, to}) {
                QTest::addRow("declaration with a name at %d alone", at)
                    << QStringList{declaration(u'8', u"2010"_s),
                                   layoutLine(blank(declaration(u'9', u"2011"_s), from, to), {{at, u"A"_s}})}
                    << QStringList{};
            }
        }
        QTest::newRow("declaration without a responsible person")
            << QStringList{blank(declaration(u'9', u"2012"_s), 87, 126)}
            << QStringList{u"Favor informar o Responsável pelas informações.\nLinha 1"_s};
        // Each item's start, 01/01/2011, precedes its termination, 15/03/2011, so only the blanked
        // field draws a message.
        const QString t8 = terminationHeader(u'8', u"2011"_s);
        const QString t9 = terminationHeader(u'9', u"2011"_s);
        const QString i8 = terminationItem(u'8', u"ANA"_s, u"15/03/2011"_s, u"01/01/2011"_s);
        const QString i9 = terminationItem(u'9', u"ANA"_s, u"15/03/2011"_s, u"01/01/2011"_s);
        QTest::newRow("kind 8 function blank") << QStringList{blank(t8, 7, 46), i8} << QStringList{u"Favor informar a Função.\nLinha 1"_s};
        QTest::newRow("kind 8 selection number blank")
            << QStringList{blank(t8, 47, 66), i8} << QStringList{u"Favor informar o Número de Seleção.\nLinha 1"_s};
        QTest::newRow("kind 8 preparer blank") << QStringList{blank(t8, 67, 106), i8} << QStringList{u"Favor informar o Elaborador.\nLinha 1"_s};
        QTest::newRow("kind 8 responsible person blank")
            << QStringList{blank(t8, 107, 146), i8} << QStringList{u"Favor informar o Responsável pelas informações.\nLinha 1"_s};
        QTest::newRow("kind 8 termination mark blank")
            << QStringList{blank(t8, 147, 149), i8} << QStringList{u"Favor informar a Demissão.\nLinha 1"_s};
        QTest::newRow("kind 9 post blank") << QStringList{blank(t9, 27, 66), i9} << QStringList{u"Favor informar o Cargo.\nLinha 1"_s};
        QTest::newRow("kind 9 responsible person blank")
            << QStringList{blank(t9, 107, 146), i9} << QStringList{u"Favor informar o Responsável pelas informações.\nLinha 1"_s};
        // Unlike kind 7, a blank examination number in a kind 9 header draws no message.
        QTest::newRow("kind 9 examination number blank") << QStringList{blank(t9, 7, 26), i9} << QStringList{};
        QTest::newRow("kind 8 item name blank") << QStringList{t8, blank(i8, 3, 62)} << QStringList{u"Favor informar o Nome do Admitido.\nLinha 2"_s};
        QTest::newRow("kind 9 item name blank") << QStringList{t9, blank(i9, 3, 62)} << QStringList{u"Favor informar o Nome do Admitido.\nLinha 2"_s};
        QTest::newRow("kind 8 amendment line")
            << QStringList{t8, i8, amendment(u'8', u"01/01/2011"_s)} << QStringList{u"Tipo de registro incorreto, verifique.\nLinha 3"_s};
        // A blank termination date draws one message, not the pair for an invalid date.
        QTest::newRow("kind 8 termination date blank")
            << QStringList{t8, blank(i8, 184, 193)} << QStringList{u"Data da Baixa precisa ser informada.\nLinha 2"_s};
        // Dates of termination items: the date text and the step's message differ by kind.
        const struct {
            const QString &line;
            int at;
            const char16_t *dateText;
            const char16_t *text;
        } terminationDates[] = {
            {i8, 184, u"'Data da Baixa' inválida.", u"Data de Demissão incorreta, verifique."},
            {i9, 184, u"'Data da Baixa' inválida.", u"Data incorreta, verifique."},
            {i8, 74, u"'Data da Vigência' inválida.", u"Data incorreta, verifique."},
            {i9, 74, u"'Data da Admissão' inválida.", u"Data incorreta, verifique."},
        };
        for (const auto &d : terminationDates) {
            // The row name and the header choice come from the item's first character, '8' or '9'.
            // 29/02/2011 is invalid because 2011 is not a leap year.
            QTest::addRow("kind %c date at %d invalid", char(d.line.at(0).unicode()), d.at)
                << QStringList{d.line.at(0) == u'8' ? t8 : t9, layoutLine(d.line, {{d.at, u"29/02/2011"_s}})}
                << dateRefused(QString::fromUtf16(d.dateText), QString::fromUtf16(d.text), 2);
        }
    }
    void lines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, messages);
        const VerifyOutcome o = run(lines);
        QCOMPARE(texts(o), messages);
        // An empty expected list must mean Verified, and any message must mean Refused.
        QCOMPARE(o.result, messages.isEmpty() ? VerifyOutcome::Result::Verified : VerifyOutcome::Result::Refused);
    }

    // The line message is critical under the program's title; the checks' own messages keep theirs.
    void messageForms()
    {
        // A ten-digit PIS/PASEP gives the check's message with a title, then the step's message
        // with none.
        VerifyOutcome o = run({benefitHeader(u'1'), retirementItem(u'1', u"10/10/2010"_s, {}, u"1234567891"_s)});
        QCOMPARE(o.messages.size(), 2);
        QCOMPARE(o.messages[0].title, u"Atenção"_s);
        QCOMPARE(o.messages[0].icon, Icon::Information);
        QCOMPARE(o.messages[1].title, QString());
        QCOMPARE(o.messages[1].icon, Icon::Critical);
        // The outcome also records the line that stopped the pass.
        QCOMPARE(o.line, 2);
        // The date check's own message has a different title from the PIS/PASEP check's.
        o = run({benefitHeader(u'1'), retirementItem(u'1', u"31/02/2010"_s)});
        QCOMPARE(o.messages[0].title, u"Aviso"_s);
        QCOMPARE(o.messages[0].icon, Icon::Information);
        // A file with only a header gets the incomplete message with no icon.
        o = run({benefitHeader(u'1')});
        QCOMPARE(o.messages[0].icon, Icon::None);
    }

    // The rules over the lines' order and the whole file.
    void pass_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("messages");
        const QString h1 = benefitHeader(u'1');
        const QString i1 = retirementItem(u'1', u"10/10/2010"_s);
        QTest::newRow("blank first line") << QStringList{QString(), h1, i1}
                                          << QStringList{u"Tipo de registro deve ser 1 (um) para a primeira linha, verifique.\nLinha 1"_s};
        QTest::newRow("first line an item") << QStringList{i1, h1}
                                            << QStringList{u"Tipo de registro deve ser 1 (um) para a primeira linha, verifique.\nLinha 1"_s};
        QTest::newRow("blank line counted") << QStringList{h1, i1, QString(), retirementItem(u'1', {}, {})}
                                            << QStringList{Both + u"\nLinha 4"_s};
        // A line starting with "--" and a line holding only "/" draw no message.
        QTest::newRow("lines passed over") << QStringList{h1, u"-- comentário"_s, i1, u"/"_s} << QStringList{};
        QTest::newRow("letter as kind") << QStringList{h1, u"A2"_s} << QStringList{u"Modelo de Planilha incorreto, verifique.\nLinha 2"_s};
        // A file with one line and an empty file both draw the incomplete message, which has no
        // line number.
        QTest::newRow("one-line file") << QStringList{h1} << QStringList{u"O arquivo está incompleto. Verifique"_s};
        QTest::newRow("empty file") << QStringList{} << QStringList{u"O arquivo está incompleto. Verifique"_s};
        // Terminations and declarations of the same kind and exercise are refused in a file-wide
        // message that names the exercise. The order of the lines does not matter, as the next
        // case shows.
        QTest::newRow("termination and declaration of one kind and exercise")
            << QStringList{terminationHeader(u'8', u"2011"_s), terminationItem(u'8', u"ANA"_s, u"15/03/2011"_s),
                           declaration(u'8', u"2011"_s), QString()}
            << QStringList{u"O arquivo contém baixas e baixas vazias de Tempo Determinado para o exercício de 2011, o que é proibido. Verifique"_s};
        QTest::newRow("the same for examinations")
            << QStringList{declaration(u'9', u"2012"_s), terminationHeader(u'9', u"2012"_s),
                           terminationItem(u'9', u"ANA"_s, u"15/03/2012"_s)}
            << QStringList{u"O arquivo contém baixas e baixas vazias de Concurso para o exercício de 2012, o que é proibido. Verifique"_s};
        QTest::newRow("termination and declaration of different kinds")
            << QStringList{terminationHeader(u'8', u"2011"_s), terminationItem(u'8', u"ANA"_s, u"15/03/2011"_s),
                           declaration(u'9', u"2011"_s), QString()}
            << QStringList{};
        // An exercise written as "11  " does not clash with the 2011 declaration.
        QTest::newRow("exercise 11 beside a declaration for 2011")
            << QStringList{terminationHeader(u'8', u"11  "_s), declaration(u'8', u"2011"_s)} << QStringList{};
        QTest::newRow("amendment line before the first item")
            << QStringList{h1, amendment(u'1', u"01/01/2011"_s), i1}
            << QStringList{u"Tipo de registro deve ser 2, verifique. \nLinha 2"_s};
        QTest::newRow("amendment line of a worksheet of another kind")
            << QStringList{h1, i1, admissionHeader6(), admissionItem6(u"ANA"_s), amendment(u'1', u"01/01/2011"_s)}
            << QStringList{u"Modelo de planilha diferente, verifique. \nLinha 5"_s};
        QTest::newRow("item of another kind")
            << QStringList{h1, retirementItem(u'4', u"10/10/2010"_s)}
            << QStringList{u"Modelo de planilha diferente, verifique. \nLinha 2"_s};
        QTest::newRow("item after a declaration")
            << QStringList{terminationHeader(u'8', u"2011"_s), terminationItem(u'8', u"ANA"_s, u"15/03/2011"_s),
                           declaration(u'8', u"2012"_s), terminationItem(u'8', u"RUI"_s, u"15/03/2011"_s)}
            << QStringList{u"Tipo de registro deve ser igual a 1. Verifique.\nLinha 4"_s};
        QTest::newRow("item after a declaration opening the file")
            << QStringList{declaration(u'8', u"2012"_s), terminationItem(u'8', u"RUI"_s, u"15/03/2012"_s)}
            << QStringList{u"Tipo de registro deve ser 1 (um) para a primeira linha, verifique.\nLinha 2"_s};
        // The trailing empty line is ignored, so the file is judged to end with the second header.
        QTest::newRow("file ending with a header")
            << QStringList{examHeader7(), examItem7(u"00001"_s), examHeader7(u"MEDICO"_s), QString()}
            << QStringList{u"O arquivo não pode terminar com tipo de registro 1. Verifique"_s};
        QTest::newRow("file ending with a declaration")
            << QStringList{terminationHeader(u'9', u"2011"_s), terminationItem(u'9', u"ANA"_s, u"15/03/2011"_s),
                           declaration(u'9', u"2012"_s)}
            << QStringList{};
        // Classification 00001 may recur in later worksheets, and a third worksheet is accepted.
        QTest::newRow("kind 7 with three worksheets")
            << QStringList{examHeader7(), examItem7(u"00001"_s), examHeader7(u"MEDICO"_s), examItem7(u"00001"_s),
                           examHeader7(u"GARI"_s), examItem7(u"00002"_s)}
            << QStringList{};
    }
    void pass()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, messages);
        // The result is not compared here, only the texts.
        QCOMPARE(texts(run(lines)), messages);
    }

    // Unix line ends make the whole file one line, which is refused as incomplete.
    void unixLineEnds()
    {
        LayoutVerifier v;
        // layoutBytes takes the line end as its second argument. Both lines are otherwise valid,
        // so the line ends alone cause the message.
        const auto bytes = layoutBytes({benefitHeader(u'1'), retirementItem(u'1', u"10/10/2010"_s)}, u"\n"_s);
        QCOMPARE(texts(v.verify(LayoutFile::fromBytes(bytes))), QStringList{u"O arquivo está incompleto. Verifique"_s});
    }

    // Every pass starts afresh: no line count and no year of the pass before.
    void passStartsAfresh()
    {
        LayoutVerifier v;
        const QStringList first{terminationHeader(u'8', u"2011"_s), QString(), u"A"_s};
        QCOMPARE(texts(v.verify(LayoutFile::fromBytes(layoutBytes(first)))),
                 QStringList{u"Modelo de Planilha incorreto, verifique.\nLinha 3"_s});
        const QStringList second{benefitHeader(u'3'), u"A"_s};
        QCOMPARE(texts(v.verify(LayoutFile::fromBytes(layoutBytes(second)))),
                 QStringList{u"Modelo de Planilha incorreto, verifique.\nLinha 2"_s});
        // After the second pass, which has no kind 8 lines, the list of termination years is
        // empty.
        QVERIFY(v.state().AnosBaixaTempo.isEmpty());
    }

    void unreadableFile()
    {
        QTemporaryDir dir;
        LayoutVerifier v;
        LayoutFile file;
        // The path names a file never created inside a fresh temporary directory.
        const VerifyOutcome o = v.verifyPath(dir.filePath(u"sumiu.txt"_s), &file);
        QCOMPARE(o.result, VerifyOutcome::Result::Unexpected);
        // The coded message text is compared exactly.
        QCOMPARE(texts(o), QStringList{u"Erro inesperado na Verificação: 53. Uma informação prevista não foi consistida "
                                       u"pelo programa. Linha 1"_s});
    }
};

// Runs the tests under a core application, without a GUI.
QTEST_GUILESS_MAIN(TestLayoutCheck)
#include "tst_layoutcheck.moc"
