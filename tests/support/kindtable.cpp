/*
 * Maps each one-character worksheet kind code to its pair of descriptors (list and items), and
 * builds QTest data tables over the codes. The retirement, pension and reform kinds pick their
 * item descriptor by the code character, while "7" and "6" each have one fixed item descriptor.
 * Row builders check every code through kindOf, so a table never holds a kind without descriptors.
 */
#include "kindtable.h"

#include "worksheets/admission/admissionitems.h"
#include "worksheets/admission/admissionkinds.h"
#include "worksheets/pension/pensionkinds.h"
#include "worksheets/reform/reformkinds.h"
#include "worksheets/retirement/itemwindows.h"
#include "worksheets/retirement/retirementkinds.h"

namespace velkor::test {

TrioKind kindOf(const QString &code)
{
    // An empty or longer code becomes a null character, which matches no case and ends the run.
    const QChar c = code.size() == 1 ? code.front() : QChar();
    switch (c.unicode()) {
    case u'1': return {&aposentadoriaKind(), retirementItemKind(c)};
    case u'0': return {&emenda70Kind(), retirementItemKind(c)};
    case u'4': return {&aposComprevKind(), retirementItemKind(c)};
    case u'7': return {&concursoKind(), &concursoItemKind()};
    case u'6': return {&tempoKind(), &tempoItemKind()};
    case u'3': return {&pensaoKind(), pensionItemKind(c)};
    case u'.': return {&emenda70PensaoKind(), pensionItemKind(c)};
    case u'2': return {&reformaKind(), reformItemKind(c)};
    case u'5': return {&complementacaoKind(), reformItemKind(c)};
    default: qFatal("no worksheet kind \"%s\"", qPrintable(code));
    }
}

const QStringList &trioKindCodes()
{
    static const QStringList codes{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("4"),
                                   QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("3"),
                                   QStringLiteral("."), QStringLiteral("2"), QStringLiteral("5")};
    return codes;
}

void addKindColumn()
{
    QTest::addColumn<QString>("kind");
}

QTestData &kindRow(const QString &code)
{
    // Checked before the row is added, so the table is never left with a row of an unknown kind.
    kindOf(code);  // a code of no kind ends here
    return QTest::newRow(qPrintable(QStringLiteral("kind ") + code)) << code;
}

void addKindRows()
{
    addKindColumn();
    // Rows come in the menu's order and are named "kind 1", "kind 0" and so on.
    for (const QString &code : trioKindCodes())
        kindRow(code);
}

}  // namespace velkor::test
