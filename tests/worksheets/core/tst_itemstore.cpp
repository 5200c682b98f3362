#include "fixtures.h"
#include "worksheetfixture.h"
#include "worksheets/core/itemstore.h"

#include <QtTest>

using namespace velkor;
using namespace velkor::items;

using velkor::test::Body;

namespace {
const QString &Other = velkor::test::OtherBody;

using Item = std::tuple<qint32, qint64>;  // code, order
}  // namespace

class TestItemStore : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SeededFolder> m_folder;

    static Database &db() { return state().db(); }
    static QList<Item> itemsOf(const QString &body, qint32 worksheet)
    {
        QList<Item> list;
        for (const Record r : listItems(db(), body, worksheet))
            list << Item{qint32(r.number(u"CodigoItem")), r.number(u"OrdemClassificacao")};
        return list;
    }
    static ItemValues person(const QString &name, const QString &pis)
    {
        return {{QStringLiteral("Nome"), name}, {QStringLiteral("NumeroDocumento"), pis}};
    }
    static void failWritesTo(const char *table, const char *action) { test::failWrites(table, action); }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::SeededFolder>();
        wsfix::addWorksheet(Body, 1, QStringLiteral("1"), QStringLiteral("2015"));
        wsfix::addWorksheet(Body, 2, QStringLiteral("1"), QStringLiteral("2016"));
        wsfix::addWorksheet(Other, 1, QStringLiteral("1"), QStringLiteral("2015"));
    }
    void cleanup() { m_folder.reset(); }

    void textRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("zero");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("zeros") << "00000000000" << true;
        QTest::newRow("year of zeros") << "0000" << true;
        QTest::newRow("digits") << "0012" << false;
        QTest::newRow("blanks before") << "  7" << false;
        QTest::newRow("letter first") << "A1234567890" << true;
        QTest::newRow("letter after") << "1234567890A" << false;
        QTest::newRow("longer than any integer") << "0000000000000000000000001" << false;
    }
    void textRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, zero);
        QCOMPARE(valueIsZero(text), zero);
    }

    void keysAndOrderText()
    {
        QCOMPARE(itemKey(12), QStringLiteral("X12"));
        QCOMPARE(itemCodeFromKey(u"X12"), 12);
        QCOMPARE(formatOrderNumber(QStringLiteral("7")), QStringLiteral("     7"));
        QCOMPARE(formatOrderNumber(QStringLiteral("1234567")), QStringLiteral("1234567"));
    }

    void amendmentDatesSortAsText()
    {
        QStringList list;
        for (const QString &d : {QStringLiteral("15/03/2010"), QStringLiteral("01/12/2011"), QStringLiteral("15/03/2010"),
                                 QStringLiteral("02/01/2009")})
            list.insert(amendmentInsertPosition(list, d), d);
        QCOMPARE(list, (QStringList{QStringLiteral("01/12/2011"), QStringLiteral("02/01/2009"),
                                    QStringLiteral("15/03/2010"), QStringLiteral("15/03/2010")}));
    }

    void numbersFollowTheWorksheetsMaxima()
    {
        QCOMPARE(nextItemCode(db(), Body, 1), 1);
        QCOMPARE(nextOrderNumber(db(), Body, 1), 1);
        test::addItem(Body, 1, 1, 1, QStringLiteral("A"), QStringLiteral("10000000008"));
        test::addItem(Body, 1, 2, 2, QStringLiteral("B"), QStringLiteral("10000000016"));
        test::addItem(Body, 1, 5, 7, QStringLiteral("C"), QStringLiteral("10000000024"));
        // Other worksheets and bodies do not count.
        test::addItem(Body, 2, 9, 30, QStringLiteral("D"), QStringLiteral("10000000032"));
        test::addItem(Other, 1, 8, 20, QStringLiteral("E"), QStringLiteral("10000000040"));
        QCOMPARE(nextItemCode(db(), Body, 1), 6);
        QCOMPARE(nextOrderNumber(db(), Body, 1), 8);
        const InsertedItem added = insertItem(db(), Body, 1, std::nullopt, person(QStringLiteral("F"), QStringLiteral("10000000059")));
        QCOMPARE(added.code, 6);
        QCOMPARE(added.order, 8);
        // A given order number is taken as it is.
        QCOMPARE(insertItem(db(), Body, 1, 0, person(QStringLiteral("G"), QStringLiteral("10000000067"))).order, 0);
    }

    void duplicatePisLeavesOutOnlyTheItemItself_data()
    {
        QTest::addColumn<QString>("holderBody");
        QTest::addColumn<int>("holderWorksheet");
        QTest::addColumn<int>("holderItem");
        QTest::addColumn<bool>("held");
        QTest::newRow("only the item itself") << Body << 1 << 1 << false;
        QTest::newRow("other body, same worksheet and item codes") << Other << 1 << 1 << true;
        QTest::newRow("same worksheet, other item") << Body << 1 << 2 << true;
        QTest::newRow("other worksheet, same item code") << Body << 2 << 1 << true;
    }
    void duplicatePisLeavesOutOnlyTheItemItself()
    {
        QFETCH(QString, holderBody);
        QFETCH(int, holderWorksheet);
        QFETCH(int, holderItem);
        QFETCH(bool, held);
        const QString pis = QStringLiteral("10000000008");
        test::addItem(Body, 1, 1, 1, QStringLiteral("A"), QStringLiteral("10000000016"));
        if (holderBody != Body || holderWorksheet != 1 || holderItem != 1)
            test::addItem(holderBody, holderWorksheet, holderItem, 1, QStringLiteral("B"), pis);
        else
            db().execute(u"UPDATE Itens SET NumeroDocumento = ?", {pis});
        QCOMPARE(pisHeldElsewhere(db(), pis, ItemRef{Body, 1, 1}), held);
        // Without an item left out, any holder counts.
        QVERIFY(pisHeldElsewhere(db(), pis));
        QVERIFY(!pisHeldElsewhere(db(), QStringLiteral("10000000130")));
    }

    void insertWritesTheWholeRowAndItsAmendmentDates()
    {
        ItemValues values = person(QStringLiteral("JOSÉ D´ÁVILA"), QStringLiteral("10000000008"));
        values << ItemValue{QStringLiteral("DataUm"), dateParam(u"10/05/2010")}
               << ItemValue{QStringLiteral("FundamentoLegal"), QStringLiteral("Art. 40 \"a\"; 'b'")};
        const InsertedItem added = insertItem(db(), Body, 1, std::nullopt, values,
                                              {QStringLiteral("01/12/2011"), QStringLiteral("15/03/2010"),
                                               QStringLiteral("15/03/2010")});
        const Record r = loadItem(db(), {Body, 1, added.code}).first();
        QCOMPARE(r.text(u"Nome"), QStringLiteral("JOSÉ D´ÁVILA"));
        QCOMPARE(r.text(u"DataUm"), QStringLiteral("2010-05-10"));
        QVERIFY(r.isNull(u"DataDois"));
        QVERIFY(r.isNull(u"DataDemissao"));
        QCOMPARE(r.text(u"FundamentoLegal"), QStringLiteral("Art. 40 \"a\"; 'b'"));
        for (const char16_t *c : {u"Processo", u"NumeroRegistro", u"AnoRegistro", u"Observacao", u"Beneficiario",
                                  u"OutrosBeneficiarios"}) {
            QVERIFY(!r.isNull(c));
            QCOMPARE(r.text(c), QString());
        }
        QCOMPARE(r.number(u"OrdemClassificacao"), 1);
        // Stored as dates, read back in the order written, the repeated one twice.
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Apostilas WHERE DataApostilamento = '2010-03-15'"), 2);
        QCOMPARE(amendmentDates(db(), {Body, 1, added.code}),
                 (QStringList{QStringLiteral("01/12/2011"), QStringLiteral("15/03/2010"), QStringLiteral("15/03/2010")}));
    }

    void unknownColumnsNeverReachAStatement()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, insertItem(db(), Body, 1, std::nullopt,
                                                     {{QStringLiteral("Nome = 'x'; --"), QStringLiteral("A")}}));
        QVERIFY_THROWS_EXCEPTION(DbError, (void)updateItem(db(), {Body, 1, 1}, {{QStringLiteral("CodigoItem"), 9}}));
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Itens"), 0);
    }

    void updateReplacesTheAmendmentDates()
    {
        test::addItem(Body, 1, 1, 1, QStringLiteral("A"), QStringLiteral("10000000008"), {},
                      {QStringLiteral("01/01/2010"), QStringLiteral("02/02/2010")});
        test::addItem(Body, 1, 2, 2, QStringLiteral("B"), QStringLiteral("10000000016"), {}, {QStringLiteral("03/03/2010")});
        QVERIFY(updateItem(db(), {Body, 1, 1},
                           {{QStringLiteral("Nome"), QStringLiteral("A2")}, {QStringLiteral("DataUm"), QVariant()}},
                           QStringList{QStringLiteral("05/05/2015")}));
        QCOMPARE(loadItem(db(), {Body, 1, 1}).first().text(u"Nome"), QStringLiteral("A2"));
        QCOMPARE(amendmentDates(db(), {Body, 1, 1}), QStringList{QStringLiteral("05/05/2015")});
        QCOMPARE(amendmentDates(db(), {Body, 1, 2}), QStringList{QStringLiteral("03/03/2010")});
        // An empty list removes them all; no list leaves them alone.
        QVERIFY(updateItem(db(), {Body, 1, 2}, {}, QStringList()));
        QVERIFY(amendmentDates(db(), {Body, 1, 2}).isEmpty());
        QVERIFY(updateItem(db(), {Body, 1, 1}, {{QStringLiteral("Nome"), QStringLiteral("A3")}}));
        QCOMPARE(amendmentDates(db(), {Body, 1, 1}), QStringList{QStringLiteral("05/05/2015")});
        QCOMPARE(loadItem(db(), {Body, 1, 1}).first().number(u"OrdemClassificacao"), 1);
    }

    // A change to an item another program deleted meanwhile finds it gone and writes nothing: no
    // date under its code, whether it sets columns or only replaces the dates. An item added
    // later under that code never takes dates left there by another writer.
    void aGoneItemTakesNoDates_data()
    {
        QTest::addColumn<bool>("columns");
        QTest::newRow("columns and dates") << true;
        QTest::newRow("dates only") << false;
    }
    void aGoneItemTakesNoDates()
    {
        QFETCH(bool, columns);
        test::addItem(Body, 1, 1, 1, QStringLiteral("A"), QStringLiteral("10000000008"), {}, {QStringLiteral("01/01/2010")});
        test::addItem(Body, 1, 2, 2, QStringLiteral("B"), QStringLiteral("10000000016"), {}, {QStringLiteral("02/02/2010")});
        deleteItems(db(), Body, 1, {2}, false);
        const ItemValues values = columns ? person(QStringLiteral("B2"), QStringLiteral("10000000024")) : ItemValues();
        QVERIFY(!updateItem(db(), {Body, 1, 2}, values, QStringList{QStringLiteral("03/03/2010")}));
        QCOMPARE(itemsOf(Body, 1), (QList<Item>{{1, 1}}));
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Apostilas WHERE CodigoOrgao = ?", {Body}), 1);
        QCOMPARE(amendmentDates(db(), {Body, 1, 1}), QStringList{QStringLiteral("01/01/2010")});

        // Dates another writer left under the next code are not the new item's.
        db().execute(u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) "
                     u"VALUES (?, 1, 2, '2011-04-04')",
                     {Body});
        const InsertedItem added = insertItem(db(), Body, 1, std::nullopt,
                                              person(QStringLiteral("C"), QStringLiteral("10000000032")),
                                              {QStringLiteral("05/05/2015")});
        QCOMPARE(added.code, 2);
        QCOMPARE(amendmentDates(db(), {Body, 1, 2}), QStringList{QStringLiteral("05/05/2015")});
    }

    void deletionRenumbersInCodeOrder()
    {
        for (int i = 1; i <= 4; ++i)
            test::addItem(Body, 1, i, 10 - i, QStringLiteral("P%1").arg(i), QStringLiteral("1000000000%1").arg(i),
                          {}, {QStringLiteral("0%1/01/2010").arg(i)});
        test::addItem(Other, 1, 2, 5, QStringLiteral("OUTRO"), QStringLiteral("10000000130"), {}, {QStringLiteral("09/09/2010")});
        deleteItems(db(), Body, 1, {2, 3}, true);
        QCOMPARE(itemsOf(Body, 1), (QList<Item>{{1, 1}, {4, 2}}));
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Apostilas WHERE CodigoOrgao = ?", {Body}), 2);
        // The same codes elsewhere are untouched.
        QCOMPARE(itemsOf(Other, 1), (QList<Item>{{2, 5}}));
        QCOMPARE(amendmentDates(db(), {Other, 1, 2}), QStringList{QStringLiteral("09/09/2010")});
        // With nothing chosen the numbers are still rewritten; without renumbering they stay.
        db().execute(u"UPDATE Itens SET OrdemClassificacao = 7 WHERE CodigoOrgao = ? AND CodigoItem = 4", {Body});
        deleteItems(db(), Body, 1, {}, false);
        QCOMPARE(itemsOf(Body, 1), (QList<Item>{{1, 1}, {4, 7}}));
        deleteItems(db(), Body, 1, {}, true);
        QCOMPARE(itemsOf(Body, 1), (QList<Item>{{1, 1}, {4, 2}}));
    }

    // The next order number is one above the highest value read as a number, whatever the
    // stored values' types (older files hold texts and blanks).
    void nextOrderNumberReadsEveryStoredType_data()
    {
        QTest::addColumn<QVariantList>("orders");
        QTest::addColumn<qint64>("next");
        QTest::newRow("numbers") << QVariantList{3, 11, 2} << qint64(12);
        QTest::newRow("a text above the numbers") << QVariantList{3, QStringLiteral("40abc"), 2} << qint64(41);
        QTest::newRow("a text below the numbers") << QVariantList{30, QStringLiteral("4x")} << qint64(31);
        QTest::newRow("texts only") << QVariantList{QStringLiteral("abc"), QString()} << qint64(1);
        QTest::newRow("nulls") << QVariantList{QVariant(), QVariant()} << qint64(1);
        QTest::newRow("a fraction") << QVariantList{QVariant(7.5), 2} << qint64(8);
        QTest::newRow("negative") << QVariantList{-5} << qint64(-4);
    }

    void nextOrderNumberReadsEveryStoredType()
    {
        QFETCH(QVariantList, orders);
        QFETCH(qint64, next);
        for (int i = 0; i < orders.size(); ++i) {
            db().execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao) VALUES (?, 1, ?, ?)",
                         {Body, i + 1, orders[i]});
        }
        test::addItem(Body, 2, 1, 900, QStringLiteral("OUTRA"), QStringLiteral("10000000008"));
        QCOMPARE(nextOrderNumber(db(), Body, 1), next);
    }

    // After a deletion only the rows whose number changes are written.
    void renumberingWritesOnlyChangedRows()
    {
        for (int i = 1; i <= 6; ++i)
            test::addItem(Body, 1, i, i, QStringLiteral("P%1").arg(i), QStringLiteral("1000000000%1").arg(i));
        db().executeScript(u"CREATE TEMP TABLE Escritas (CodigoItem INTEGER);"
                           u"CREATE TEMP TRIGGER ContaEscritas AFTER UPDATE ON main.Itens BEGIN "
                           u"INSERT INTO Escritas VALUES (NEW.CodigoItem); END;");
        deleteItems(db(), Body, 1, {4}, true);
        QCOMPARE(itemsOf(Body, 1), (QList<Item>{{1, 1}, {2, 2}, {3, 3}, {5, 4}, {6, 5}}));
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Escritas"), 2);
    }

    void eachOperationIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("insert: the amendment dates fail") << "insert";
        QTest::newRow("change: the new amendment dates fail") << "update";
        QTest::newRow("deletion: the renumbering fails") << "delete";
    }
    void eachOperationIsAllOrNothing()
    {
        QFETCH(QString, operation);
        test::addItem(Body, 1, 1, 1, QStringLiteral("A"), QStringLiteral("10000000008"), {}, {QStringLiteral("01/01/2010")});
        test::addItem(Body, 1, 2, 2, QStringLiteral("B"), QStringLiteral("10000000016"), {}, {QStringLiteral("02/02/2010")});
        test::addItem(Body, 1, 3, 3, QStringLiteral("C"), QStringLiteral("10000000024"));
        if (operation == u"insert") {
            failWritesTo("Apostilas", "INSERT");
            QVERIFY_THROWS_EXCEPTION(DbError, insertItem(db(), Body, 1, std::nullopt,
                                                         person(QStringLiteral("D"), QStringLiteral("10000000032")),
                                                         {QStringLiteral("03/03/2010")}));
        } else if (operation == u"update") {
            failWritesTo("Apostilas", "INSERT");
            QVERIFY_THROWS_EXCEPTION(DbError, (void)updateItem(db(), {Body, 1, 1}, {{QStringLiteral("Nome"), QStringLiteral("Z")}},
                                                               QStringList{QStringLiteral("03/03/2010")}));
        } else {
            failWritesTo("Itens", "UPDATE");
            QVERIFY_THROWS_EXCEPTION(DbError, deleteItems(db(), Body, 1, {2}, true));
        }
        QCOMPARE(itemsOf(Body, 1), (QList<Item>{{1, 1}, {2, 2}, {3, 3}}));
        QCOMPARE(loadItem(db(), {Body, 1, 1}).first().text(u"Nome"), QStringLiteral("A"));
        QCOMPARE(amendmentDates(db(), {Body, 1, 1}), QStringList{QStringLiteral("01/01/2010")});
        QCOMPARE(amendmentDates(db(), {Body, 1, 2}), QStringList{QStringLiteral("02/02/2010")});
    }

    void onlyAnEmptyWorksheetIsDeleted()
    {
        test::addItem(Body, 2, 1, 1, QStringLiteral("A"), QStringLiteral("10000000008"));
        deleteEmptyWorksheet(db(), Body, 2);
        deleteEmptyWorksheet(db(), Body, 1);
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Planilhas WHERE CodigoOrgao = ?", {Body}), 1);
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Planilhas WHERE CodigoPlanilha = 2"), 1);
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Planilhas WHERE CodigoOrgao = ?", {Other}), 1);
    }
};

QTEST_GUILESS_MAIN(TestItemStore)
#include "tst_itemstore.moc"
