// What every worksheet kind with a list, a header dialog and an item window does alike, one
// function per behaviour and one row per kind, what differs between the kinds typed in the row:
// deletions, renumbering and printing. Reads under another program's lock are in
// tst_allkindslocks, what an edit writes and what fields take in tst_allkindsedits; a behaviour
// the kinds share goes into the one of the three it belongs with, as a new function with a row
// for each kind.
#include "allkinds.h"
#include "screenreader.h"
#include "reader.h"

#include <QHeaderView>
#include <QTimer>

using namespace velkor;
using namespace allkinds;

class TestAllKinds : public KindsSuite {
    Q_OBJECT
private slots:
    // One question for every selected worksheet; Cancel changes nothing; OK takes each with its
    // items and amendment dates and leaves every other worksheet of the body and of other bodies
    // whole; the list is filled again with its first row selected.
    void deletingWorksheetsTakesTheirItemsAndAmendmentDates_data() { test::addKindRows(); }

    void deletingWorksheetsTakesTheirItemsAndAmendmentDates()
    {
        QFETCH(QString, kind);
        for (qint32 code : {1, 2, 3, 4}) {
            addWorksheet(Body, code, kind, QString::number(2010 + code));
            addItemWithAmendment(Body, code, 1);
            addItemWithAmendment(Body, code, 2);
        }
        addWorksheet(Body, 5, otherKind(kind), u"2011"_s);
        addItemWithAmendment(Body, 5, 1);
        addWorksheet(OtherBody, 1, kind, u"2011"_s);
        addItemWithAmendment(OtherBody, 1, 1);
        withList(listOf(kind), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            rows->clearSelection();
            for (int i : {0, 1, 3})
                rows->topLevelItem(i)->setSelected(true);

            m_services.messages.expect(DeleteQuestion, Answer::Cancel);
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(rows->topLevelItemCount(), 4);
            QCOMPARE(rows->selectedItems().size(), 3);
            QCOMPARE(rowsOf(u"Apostilas", Body, 1), 2);
            QCOMPARE(lastMessage().icon, Icon::Question);
            QCOMPARE(lastMessage().buttons, Buttons::OkCancel);
            QCOMPARE(lastMessage().defaultButton, 1);
            QCOMPARE(lastMessage().title, u"Atenção"_s);

            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(m_services.messages.shown.size(), 2);  // one question for three worksheets
            for (qint32 code : {1, 2, 4}) {
                for (QStringView table : {u"Planilhas", u"Itens", u"Apostilas"})
                    QCOMPARE(rowsOf(table, Body, code), 0);
            }
            QCOMPARE(rowsOf(u"Itens", Body, 3), 2);
            QCOMPARE(rowsOf(u"Apostilas", Body, 3), 2);
            QCOMPARE(rowsOf(u"Apostilas", Body, 5), 1);
            QCOMPARE(rowsOf(u"Apostilas", OtherBody, 1), 1);
            QCOMPARE(exercises(rows), QStringList{u"2013"_s});
            QVERIFY(rows->topLevelItem(0)->isSelected());

            // The last worksheet gone, only a new worksheet and leaving are offered.
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(rows->topLevelItemCount(), 0);
            QCOMPARE(enabledButtons(&list), (QStringList{u"CmdIncluir"_s, u"CmdSair"_s}));
        });
    }

    // A deletion fills the list again with its first row current and the only one selected, also
    // when no row was selected (nothing is deleted then) and when the current row was not among
    // those deleted; the row the list was on does not stay selected. The rows deleted are those
    // selected when F4 was pressed: the question's closing activates the list, which selects its
    // current row again, and the window system may deliver that before the answer is acted on.
    void aDeletionLeavesTheFirstRowCurrent_data()
    {
        addKindColumn();
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("left");
        for (const QString &code : test::trioKindCodes()) {
            kindRow(code) << QList<int>{} << 2 << QStringList{u"2011"_s, u"2012"_s, u"2013"_s, u"2014"_s};
            QTest::addRow("kind %s, current row not deleted", qPrintable(code))
                << code << QList<int>{0, 1} << 3 << QStringList{u"2013"_s, u"2014"_s};
        }
    }

    void aDeletionLeavesTheFirstRowCurrent()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        QFETCH(QStringList, left);
        for (qint32 code : {1, 2, 3, 4})
            addWorksheet(Body, code, kind, QString::number(2010 + code));
        withList(listOf(kind), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            rows->setCurrentItem(rows->topLevelItem(current), 0, QItemSelectionModel::NoUpdate);
            rows->clearSelection();
            for (int i : selected)
                rows->topLevelItem(i)->setSelected(true);
            m_services.messages.expect(DeleteQuestion, Answer::Ok, [&list] {
                test::asAMessageBoxCloses(&list);
                QTRY_VERIFY(list.isActiveWindow());
            });
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(exercises(rows), left);
            QCOMPARE(rows->indexOfTopLevelItem(rows->currentItem()), 0);
            QCOMPARE(rows->selectedItems(), QList<QTreeWidgetItem *>{rows->topLevelItem(0)});
            QCOMPARE(enabledButtons(&list).size(), 6);
        });
        QCOMPARE(test::count(u"SELECT count(*) FROM Planilhas WHERE CodigoOrgao = ?", {Body}), left.size());
    }

    // The first worksheet the database refuses to delete ends the command with the kind's text
    // and the error number; it stays whole with its items and amendment dates, and so do those
    // after it, while the ones deleted before it have left the list.
    void aFailedDeletionNamesTheKindAndTheError_data()
    {
        addKindColumn();
        QTest::addColumn<QString>("text");
        kindRow(u"1"_s) << u"Falha no módulo de Exclusão da Aposentadoria - "_s;
        kindRow(u"0"_s) << u"Falha no módulo de Exclusão da Aposentadoria - "_s;
        kindRow(u"4"_s) << u"Falha no módulo de Exclusão da Aposentadoria Comprev Estadual - "_s;
        kindRow(u"7"_s) << u"Falha no módulo de Exclusão de Concurso Público - "_s;
        kindRow(u"6"_s) << u"Falha no módulo de Exclusão de Tempo Determinado - "_s;
        kindRow(u"3"_s) << u"Falha no módulo de Exclusão da Pensão - "_s;
        kindRow(u"."_s) << u"Falha no módulo de Exclusão da Pensão Emenda 70 - "_s;
        kindRow(u"2"_s) << u"Falha no módulo de Exclusão da Reforma - "_s;
        kindRow(u"5"_s) << u"Falha no módulo de Exclusão da Complementação - "_s;
    }

    void aFailedDeletionNamesTheKindAndTheError()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        for (qint32 code : {1, 2, 3}) {
            addWorksheet(Body, code, kind, QString::number(2010 + code));
            addItemWithAmendment(Body, code, 1);
        }
        state().db().executeScript(u"CREATE TRIGGER keep2 BEFORE DELETE ON Planilhas WHEN old.CodigoPlanilha = 2 "
                                   u"BEGIN SELECT RAISE(ABORT, 'kept'); END;");
        withList(listOf(kind), [&](WorksheetList &list) {
            list.list()->selectAll();
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            m_services.messages.expect(text + QString::number(err::DuplicateKey)
                                       + u" - O banco de dados recusou um registro: kept"_s);
            QTest::keyClick(list.list(), Qt::Key_F4);
            QCOMPARE(m_services.messages.shown.size(), 2);
            QCOMPARE(lastMessage().icon, Icon::None);
            QCOMPARE(lastMessage().buttons, Buttons::Ok);
            QCOMPARE(lastMessage().title, appTitle());
            QCOMPARE(exercises(list.list()), (QStringList{u"2012"_s, u"2013"_s}));
            QCOMPARE(enabledButtons(&list).size(), 6);
        });
        QCOMPARE(rowsOf(u"Planilhas", Body, 1), 0);
        for (qint32 code : {2, 3}) {
            for (QStringView table : {u"Planilhas", u"Itens", u"Apostilas"})
                QCOMPARE(rowsOf(table, Body, code), 1);
        }
    }

    // One row (selected or only current) is previewed, several go to the printer one by one in
    // the list's present order; the template is the kind's, the items sorted by name while the
    // main window's alphabetical mark is on, else as the kind says.
    void printingOrder_data()
    {
        addKindColumn();
        QTest::addColumn<QString>("reportTemplate");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("unmarkedSort");
        const QString running = u"+{Itens.ORDEMCLASSIFICACAO}"_s;
        kindRow(u"1"_s) << u"vkrapose.rpt"_s << u"RUR-Orvandel"_s << running;
        kindRow(u"0"_s) << u"Vkremenda70.rpt"_s << u"RUR-Orvandel"_s << running;
        kindRow(u"4"_s) << u"vkrposcom.rpt"_s << u"RUR-Orvandel"_s << running;
        kindRow(u"7"_s) << u"vkrconcu.rpt"_s << u"RUR-Orvandel"_s << running;
        kindRow(u"6"_s) << u"vkrtempo.rpt"_s << u"RUR-Orvandel"_s << QString();
        kindRow(u"3"_s) << u"vkrpbene.rpt"_s << u"Velkor - Sistema de Orvandel"_s << running;
        kindRow(u"."_s) << u"vkremenda70pensao.rpt"_s << u"Velkor - Sistema de Orvandel"_s << running;
        kindRow(u"2"_s) << u"vkrrefor.rpt"_s << u"RUR-Orvandel"_s << running;
        kindRow(u"5"_s) << u"daziriri.rpt"_s << u"RUR-Orvandel"_s << running;
    }

    void printingOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reportTemplate);
        QFETCH(QString, title);
        QFETCH(QString, unmarkedSort);
        for (qint32 code : {11, 12, 13})
            addWorksheet(Body, code, kind, QString::number(2000 + code));
        addWorksheet(Body, 14, otherKind(kind), u"2014"_s);
        addWorksheet(OtherBody, 15, kind, u"2015"_s);
        const QList<ReportJob> &jobs = m_services.reports.jobs;
        withList(listOf(kind), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 1);
            QCOMPARE(jobs[0].destination, 0);
            QCOMPARE(jobs[0].templateFile, ProgramFolder::path(reportTemplate));
            QCOMPARE(jobs[0].dataFile, m_fixture->folder.path(u"rur.mdb"_s));
            QCOMPARE(jobs[0].title, title);
            QCOMPARE(jobs[0].sortField, u"+{Itens.NOME}"_s);
            QCOMPARE(jobs[0].formula, formula(11));

            // The mark is read at print time; no row selected prints the current one.
            mainwindow::setOrdemAlfabetica(false);
            rows->clearSelection();
            rows->setCurrentItem(rows->topLevelItem(2), 0, QItemSelectionModel::NoUpdate);
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 2);
            QCOMPARE(jobs[1].destination, 0);
            QCOMPARE(jobs[1].sortField, unmarkedSort);
            QCOMPARE(jobs[1].formula, formula(13));

            // Two selected rows: one printer job each, in the list's order.
            rows->topLevelItem(2)->setSelected(true);
            rows->topLevelItem(0)->setSelected(true);
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 4);
            QCOMPARE((QList<int>{jobs[2].destination, jobs[3].destination}), (QList<int>{1, 1}));
            QCOMPARE((QStringList{jobs[2].formula, jobs[3].formula}), (QStringList{formula(11), formula(13)}));
            QCOMPARE((QStringList{jobs[2].sortField, jobs[3].sortField}), (QStringList{unmarkedSort, unmarkedSort}));
            QCOMPARE(jobs[3].templateFile, ProgramFolder::path(reportTemplate));

            // Sorted by exercise downwards by a click on its head, every row selected: three
            // printer jobs in that order.
            QTest::mouseClick(rows->header()->viewport(), Qt::LeftButton, {},
                              QPoint(rows->header()->sectionViewportPosition(0) + 5, 5));
            QCOMPARE(exercises(rows), (QStringList{u"2013"_s, u"2012"_s, u"2011"_s}));
            rows->selectAll();
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 7);
            QCOMPARE((QStringList{jobs[4].formula, jobs[5].formula, jobs[6].formula}),
                     (QStringList{formula(13), formula(12), formula(11)}));
            QCOMPARE((QList<int>{jobs[4].destination, jobs[5].destination, jobs[6].destination}), (QList<int>{1, 1, 1}));
        });
        // The printer jobs run as one long command; a preview is no command of that kind.
        QCOMPARE(m_services.reports.underBusyWindow, (QList<bool>{false, false, true, true, true, true, true}));
    }


    // Deleting items takes them with their amendment dates after one question and numbers the
    // rest 1 to n in the order of their codes, whatever their numbers were; Yes with no row
    // selected deletes nothing but still numbers them. Kind "7" keeps its classifications.
    void renumberingAfterADeletion_data()
    {
        addKindColumn();
        QTest::addColumn<QList<qint64>>("afterDeletion");  // orders of the items 1 and 3
        QTest::addColumn<QStringList>("newItem");
        QTest::addColumn<qint64>("newOrder");
        QTest::addColumn<QStringList>("newColumns");  // "column=value" as stored, "NULL" for none
        QTest::addColumn<QList<qint64>>("afterNoSelection");  // orders of the items 1, 3 and 4
        const QStringList person{u"TxtNome=DORA"_s, u"TxtDocumento="_s + PisD};
        const QStringList act = person + QStringList{u"MskDataAto=02/01/2010"_s};
        const QStringList stored{u"Nome=DORA"_s, u"NumeroDocumento="_s + PisD};
        const QStringList firstDate = stored + QStringList{u"DataUm=2010-01-02"_s, u"DataDois=NULL"_s};
        const QList<qint64> renumbered{1, 2};
        const QList<qint64> again{1, 2, 3};
        for (const char *code : {"1", "4", "3", "."})
            kindRow(QString::fromLatin1(code)) << renumbered << act << qint64(3) << firstDate << again;
        // The second date of the reform kinds is the transfer's, or the pension's complement.
        for (const char *code : {"2", "5"}) {
            kindRow(QString::fromLatin1(code))
                << renumbered << person + QStringList{u"MskDataTransferencia=02/01/2010"_s} << qint64(3)
                << stored + QStringList{u"DataUm=NULL"_s, u"DataDois=2010-01-02"_s} << again;
        }
        kindRow(u"0"_s) << renumbered
                        << person + QStringList{u"TxtNumeroRegistro=12"_s, u"TxtAnoRegistro=2010"_s,
                                                u"MskDataApostila=03/01/2010"_s}
                        << qint64(3)
                        << stored + QStringList{u"DataUm=NULL"_s, u"NumeroRegistro=12"_s, u"AnoRegistro=2010"_s}
                        << again;
        kindRow(u"6"_s) << renumbered << person + QStringList{u"MskVigenciaDe=02/01/2010"_s} << qint64(0)
                        << firstDate << again;
        kindRow(u"7"_s) << QList<qint64>{5, 7}
                        << QStringList{u"TxtClassificacao=9"_s} + person + QStringList{u"MskAdmissao=02/01/2010"_s}
                        << qint64(9) << firstDate << QList<qint64>{5, 7, 9};
    }

    void renumberingAfterADeletion()
    {
        QFETCH(QString, kind);
        QFETCH(QList<qint64>, afterDeletion);
        QFETCH(QStringList, newItem);
        QFETCH(qint64, newOrder);
        QFETCH(QStringList, newColumns);
        QFETCH(QList<qint64>, afterNoSelection);
        const bool dated = withAmendmentDates(kind);
        const int orderColumn = itemColumns(kind).order;
        addWorksheet(Body, 1, kind, u"2010"_s);
        for (qint32 code : {1, 2, 3})
            addValidItem(kind, Body, code, 4 + code, u"P%1"_s.arg(code), PisA, u"0%1/02/2010"_s.arg(code));
        openItems(kind);
        test::selectRow(itemList(), 1);
        m_services.messages.expect(DeleteItemQuestion, Answer::No);
        test::press(Qt::Key_F4);
        QCOMPARE(stored().size(), 3);
        QCOMPARE(lastMessage().icon, Icon::Question);
        QCOMPARE(lastMessage().buttons, Buttons::YesNo);

        m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
        test::press(Qt::Key_F4);
        QCOMPARE(stored(), (QList<StoredItem>{{1, afterDeletion[0], u"P1"_s}, {3, afterDeletion[1], u"P3"_s}}));
        QCOMPARE(test::countRows(u"SELECT count(*) FROM Apostilas WHERE CodigoOrgao = ? AND CodigoItem = 2", {Body}), 0);
        if (dated)
            QCOMPARE(items::amendmentDates(state().db(), {Body, 1, 3}), QStringList{u"03/02/2010"_s});
        if (orderColumn >= 0)
            QCOMPARE(test::columnTexts(itemList(), orderColumn), orderTexts(afterDeletion));
        // The first row is current and shown.
        QCOMPARE(test::currentRow(itemList()), 0);
        QCOMPARE(test::child<QLineEdit>(m_items.get(), "TxtNome")->text(), u"P1"_s);

        // The next item takes the next code and the kind's order.
        test::press(Qt::Key_F2);
        enter(m_items.get(), newItem);
        test::press(Qt::Key_F2);
        // Ready for the next one, the new row alone selected.
        QVERIFY(m_items->isEditing());
        QCOMPARE(test::focused(), firstField(kind));
        QCOMPARE(test::child<QLineEdit>(m_items.get(), "TxtNome")->text(), QString());
        QCOMPARE(test::selectedRowCount(itemList()), 1);
        test::press(Qt::Key_Escape);
        QCOMPARE(stored().size(), 3);
        QCOMPARE(stored().last(), (StoredItem{4, newOrder, u"DORA"_s}));
        const Record added = test::storedItem(Body, 1, 4);
        for (const QString &c : newColumns) {
            const QString column = c.section(u'=', 0, 0);
            const QString value = c.section(u'=', 1);
            QCOMPARE(added.isNull(column) ? u"NULL"_s : added.text(column), value);
        }
        if (orderColumn >= 0)
            QCOMPARE(test::columnTexts(itemList(), orderColumn).last(), orderText(newOrder));

        // Yes with nothing selected deletes nothing and numbers them all again.
        itemList()->clearSelection();
        m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
        test::press(Qt::Key_F4);
        QList<qint64> orders;
        for (const StoredItem &i : stored())
            orders << std::get<1>(i);
        QCOMPARE(orders, afterNoSelection);
        QCOMPARE(stored().size(), 3);
    }
};

QTEST_MAIN(TestAllKinds)
#include "tst_allkinds.moc"
