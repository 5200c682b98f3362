// The worksheet lists of every kind keep the worksheet the user worked on as their current row:
// after its item window closes, after its header changed and after a new worksheet, so that the
// next F6 prints that worksheet and a deletion acts on it alone.
#include "triofixture.h"
#include "triokinds.h"
#include "screenreader.h"

#include <QTreeWidget>

using namespace velkor;
using namespace trio;
using namespace Qt::StringLiterals;
using test::press;
using test::trioOf;
using worksheets::codeFromKey;

namespace {

// A worksheet whose header passes every kind's checks, with one item.
void addSheet(const QString &kind, qint32 code, const QString &exercise)
{
    test::insertRow("Planilhas",
                    {{"CodigoOrgao", Body}, {"CodigoPlanilha", code}, {"ModeloPlanilha", kind}, {"Exercicio", exercise},
                     {"CargoFuncao", u"PROFESSOR"_s}, {"NumeroConcursoSelecao", u"01/2010"_s},
                     {"DataHomologacao", u"2010-01-10"_s}, {"NumeroVagas", u"10"_s},
                     {"DataInicioValidade", u"2012-01-10"_s}, {"LeiAutorizadora", u"LEI 12"_s},
                     {"DiasPrazoMaximo", u"365"_s}, {"Elaborador", u"ANA"_s}, {"Responsavel", u"BIA"_s}});
    test::addItem(Body, code, 1, 1, u"PESSOA"_s, test::PisA, u"10/05/2011"_s);
}

// The worksheet codes of the selected rows, and of the current one first.
QList<qint32> currentThenSelected(WorksheetList &list)
{
    QList<qint32> codes{list.currentRow() ? codeFromKey(list.rowKey(list.currentRow())) : 0};
    for (QTreeWidgetItem *row : list.list()->selectedItems())
        codes << codeFromKey(list.rowKey(row));
    return codes;
}

}  // namespace

class TestListCurrentRow : public trio::Suite {
    Q_OBJECT

    // F6 in the list: the formula of the one worksheet it previewed.
    QString printed(WorksheetList &list)
    {
        const qsizetype before = m_services.reports.jobs.size();
        QTest::keyClick(list.list(), Qt::Key_F6);
        if (m_services.reports.jobs.size() != before + 1)
            return u"no preview"_s;
        return m_services.reports.jobs.last().formula;
    }

    // What a command's window does: the item window is left at once; the header changes the
    // preparer, or takes a new worksheet of 2013 (sorting last), and confirms.
    static void leaveItems(QWidget *) { press(Qt::Key_Escape); }
    static void changePreparer(QWidget *h)
    {
        test::typeInto(find(h, "TxtElaborado"), u"ZULMIRA"_s);
        find<QAbstractButton>(h, "CmdIncluir")->click();
    }
    static void newOf2013(QWidget *h)
    {
        const std::pair<const char *, QString> fields[] = {
            {"TxtExercicio", u"2013"_s},  {"TxtElaborado", u"ANA"_s},         {"TxtResponsavel", u"BIA"_s},
            {"txtSelecao", u"02/2013"_s}, {"txtFuncao", u"VIGIA"_s},           {"MskHomologacao", u"10012013"_s},
            {"MskPrazoInicial", u"10012015"_s}};
        for (const auto &[name, text] : fields) {
            // The admission kinds have fields of their own.
            if (QWidget *field = h->findChild<QWidget *>(QLatin1String(name)))
                test::typeInto(field, text);
        }
        find<QAbstractButton>(h, "CmdIncluir")->click();
    }

private slots:
    // Three worksheets, the second current; F5 and its item window left, F3 and the header
    // changed, or F2 and a new worksheet: the worksheet worked on is the current and only
    // selected row afterwards (the list filled again but after F3), and F6 previews it.
    void currentRowStaysOnTheWorksheetWorkedOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("command");
        for (const test::Trio &t : test::Trios) {
            for (const char *command : {"F5", "F3", "F2"})
                QTest::addRow("%s %s", t.code, command) << QString::fromLatin1(t.code) << QString::fromLatin1(command);
        }
    }
    void currentRowStaysOnTheWorksheetWorkedOn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, command);
        // The new worksheet is the fourth (code 14, last by exercise); else the second (code 12).
        const qint32 code = command == u"F2" ? 14 : 12;
        const int row = command == u"F2" ? 3 : 1;
        const WorksheetKind &real = trioOf(kind).list();
        const WorksheetKind &k = command == u"F5" ? real : withoutItems(real);
        const QString window = command == u"F5" ? k.itemWindow : k.headerWindow;
        void (*act)(QWidget *) = command == u"F5" ? leaveItems : command == u"F3" ? changePreparer : newOf2013;
        const Qt::Key key = command == u"F5" ? Qt::Key_F5 : command == u"F3" ? Qt::Key_F3 : Qt::Key_F2;
        for (int i = 0; i < 3; ++i)
            addSheet(kind, 11 + i, QString::number(2010 + i));
        withList(k, [&](WorksheetList &list) {
            list.list()->setCurrentItem(list.list()->topLevelItem(1));
            bool opened = false;
            whenModal(window, [&](QWidget *w) {
                opened = true;
                act(w);
            });
            QTest::keyClick(list.list(), key);
            QVERIFY(opened);
            QVERIFY(test::activate(&list));
            QCOMPARE(currentThenSelected(list), (QList<qint32>{code, code}));
            QCOMPARE(list.list()->indexOfTopLevelItem(list.currentRow()), row);
            QCOMPARE(printed(list), formula(code));
        });
        if (command == u"F3")
            QCOMPARE(test::count(u"SELECT count(*) FROM Planilhas WHERE Elaborador = 'ZULMIRA'"), 1);
    }

    // A screen reader chooses a worksheet (its row's Toggle action, or the list's row selection)
    // while the first is current: it becomes the current and only selected row, as after a click,
    // and F3, F4, F5 and F6 act on it alone. A Toggle of the current row, which Qt takes as
    // deselecting it, leaves it current and selected, as a click on it does.
    void aScreenReadersChoiceIsTheWorksheetActedOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("command");
        for (const char *way : {"Toggle", "AddRowSelection"}) {
            for (const char *command : {"F3", "F4", "F5", "F6"}) {
                QTest::addRow("%s %s", way, command)
                    << u"1"_s << QString::fromLatin1(way) << 2 << QString::fromLatin1(command);
            }
        }
        QTest::newRow("admission Toggle F4") << u"7"_s << u"Toggle"_s << 2 << u"F4"_s;
        QTest::newRow("Toggle of the current row F4") << u"1"_s << u"Toggle"_s << 0 << u"F4"_s;
    }
    void aScreenReadersChoiceIsTheWorksheetActedOn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QFETCH(int, row);
        QFETCH(QString, command);
        for (int i = 0; i < 3; ++i)
            addSheet(kind, 11 + i, QString::number(2010 + i));
        const qint32 chosen = 11 + row;
        const WorksheetKind &real = trioOf(kind).list();
        const WorksheetKind &k = command == u"F5" ? real : withoutItems(real);
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        qint32 opened = 0;
        withList(k, [&](WorksheetList &list) {
            QCOMPARE(currentThenSelected(list), (QList<qint32>{11, 11}));
            reader.send({test::ScreenReader::chooseRow(list.list(), row, way)});
            QTRY_VERIFY(reader.answered());
            QCOMPARE(currentThenSelected(list), (QList<qint32>{chosen, chosen}));
            if (command == u"F6") {
                QCOMPARE(printed(list), formula(chosen));
                return;
            }
            if (command == u"F4") {
                m_services.messages.expect(u"Essa planilha será excluída. Confirma ?"_s, Answer::Ok);
            } else {
                whenModal(command == u"F5" ? k.itemWindow : k.headerWindow, [&](QWidget *w) {
                    opened = state().CodigoPlanilhaAtual;
                    (command == u"F5" ? leaveItems : changePreparer)(w);
                });
            }
            QTest::keyClick(list.list(), command == u"F3" ? Qt::Key_F3 : command == u"F4" ? Qt::Key_F4 : Qt::Key_F5);
        });
        const QVariantList code{chosen};
        QCOMPARE(test::count(u"SELECT count(*) FROM Planilhas"), command == u"F4" ? 2 : 3);
        QCOMPARE(test::count(u"SELECT count(*) FROM Planilhas WHERE CodigoPlanilha = ?", code), command == u"F4" ? 0 : 1);
        if (command == u"F3") {
            QCOMPARE(test::count(u"SELECT count(*) FROM Planilhas WHERE Elaborador = 'ZULMIRA'"), 1);
            QCOMPARE(test::count(u"SELECT count(*) FROM Planilhas WHERE Elaborador = 'ZULMIRA' AND CodigoPlanilha = ?", code), 1);
        }
        if (command == u"F5")
            QCOMPARE(opened, chosen);
    }

    void init() { Suite::init(); }
    void cleanup() { Suite::cleanup(); }
};

QTEST_MAIN(TestListCurrentRow)
#include "tst_listcurrentrow.moc"
