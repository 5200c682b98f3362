// What every worksheet kind does alike with an edit: a change is written into the item it began
// on and nowhere else, the row a screen reader chooses is the one acted on, and a text comes in
// under its field's rule. One function per behaviour, one row per kind.
#include "allkinds.h"
#include "screenreader.h"
#include "reader.h"

#include <QHeaderView>
#include <QTimer>

using namespace velkor;
using namespace allkinds;

class TestAllKindsEdits : public KindsSuite {
    Q_OBJECT
private slots:
    // A change writes the item it began on, whatever is read meanwhile: P2 deleted while its list
    // cannot be read again, P3 then changed (its name and PIS/PASEP) and the window activated
    // again during the change, which reads nothing until the change ends. OK writes P3 alone, and
    // P3 stays the current row of the list read again.
    void aChangeWritesTheItemItBeganOn_data() { test::addKindRows(); }

    void aChangeWritesTheItemItBeganOn()
    {
        QFETCH(QString, kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addThreeItems(kind);
        state().db().executeScript(u"PRAGMA busy_timeout = 50;");
        openItems(kind);
        test::selectRow(itemList(), 1);
        {
            test::LockAfterDeletion lock(state().db(), ProgramFolder::path(u"rur.mdb"_s));
            m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
            m_services.messages.expect(Locked).startingWith();
            test::press(Qt::Key_F4);
            QVERIFY(lock.taken());
        }
        const QStringList before = itemsAsStored();
        auto *name = test::child<QLineEdit>(m_items.get(), "TxtNome");
        test::selectRow(itemList(), 1);
        QCOMPARE(name->text(), u"P3"_s);
        test::press(Qt::Key_F3);
        QVERIFY(m_items->isEditing());
        name->setText(u"NOVO NOME"_s);
        test::child<QLineEdit>(m_items.get(), "TxtDocumento")->setText(PisD);
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(test::activate(&elsewhere));
        QVERIFY(test::activate(m_items.get()));
        QCOMPARE(name->text(), u"NOVO NOME"_s);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(itemsAsStored(), withValues(before, 3, {{u"Nome"_s, u"NOVO NOME"_s}, {u"NumeroDocumento"_s, PisD}}));
        QCOMPARE(test::columnTexts(itemList(), itemColumns(kind).name), (QStringList{u"P1"_s, u"NOVO NOME"_s}));
        QCOMPARE(test::currentRow(itemList()), 1);
        QCOMPARE(name->text(), u"NOVO NOME"_s);
        QCOMPARE(m_services.messages.shown.size(), 2);
    }

    // A change saved after another program deleted its item writes nothing: "Registro não
    // localizado.", no date left under the gone item's code, and the list read again (another
    // change made meanwhile shows) with its first row current. The next item included takes the
    // gone item's code and shows only its own dates.
    void aChangeToAnItemGoneWritesNothing_data()
    {
        addKindColumn();
        QTest::addColumn<QStringList>("newItem");
        QTest::addColumn<QStringList>("dates");  // the new item's own
        const QStringList person{u"TxtNome=DORA"_s, u"TxtDocumento="_s + PisD};
        const QStringList amended{u"TxtNumeroRegistro=12"_s, u"TxtAnoRegistro=2010"_s, u"MskDataApostila=03/01/2010"_s};
        for (const char *code : {"1", "0", "4", "2", "5"})
            kindRow(QString::fromLatin1(code)) << person + amended << QStringList{u"03/01/2010"_s};
        kindRow(u"6"_s) << person + QStringList{u"MskVigenciaDe=02/01/2010"_s} << QStringList();
    }

    void aChangeToAnItemGoneWritesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, newItem);
        QFETCH(QStringList, dates);
        const ItemColumns columns = itemColumns(kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addThreeItems(kind);
        auto other = otherProgram();
        openItems(kind);
        test::selectRow(itemList(), 2);
        test::press(Qt::Key_F3);
        auto *name = test::child<QLineEdit>(m_items.get(), "TxtNome");
        name->setText(u"NOVO NOME"_s);
        for (const char16_t *sql : {u"DELETE FROM Apostilas WHERE CodigoOrgao = ? AND CodigoItem = 3",
                                    u"DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoItem = 3",
                                    u"UPDATE Itens SET Nome = 'P1 OUTRO' WHERE CodigoOrgao = ? AND CodigoItem = 1"})
            other->execute(sql, {Body});
        const QStringList before = itemsAsStored();

        m_services.messages.expect(u"Registro não localizado."_s)
            .withTitle(appTitle())
            .withIcon(Icon::Exclamation)
            .withButtons(Buttons::Ok);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(itemsAsStored(), before);
        QCOMPARE(test::countRows(u"SELECT count(*) FROM Apostilas A WHERE NOT EXISTS (SELECT 1 FROM Itens I WHERE "
                                 u"I.CodigoOrgao = A.CodigoOrgao AND I.CodigoPlanilha = A.CodigoPlanilha AND "
                                 u"I.CodigoItem = A.CodigoItem)"),
                 0);
        QCOMPARE(test::columnTexts(itemList(), columns.name), (QStringList{u"P1 OUTRO"_s, u"P2"_s}));
        QCOMPARE(test::currentRow(itemList()), 0);
        QCOMPARE(name->text(), u"P1 OUTRO"_s);
        QVERIFY(test::child(m_items.get(), "CmdAlterar")->isEnabled());

        test::press(Qt::Key_F2);
        enter(m_items.get(), newItem);
        test::press(Qt::Key_F2);
        test::press(Qt::Key_Escape);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(std::get<0>(stored().last()), 3);
        QCOMPARE(name->text(), u"DORA"_s);
        QCOMPARE(m_items->amendmentTexts(), dates);
        QCOMPARE(items::amendmentDates(state().db(), {Body, 1, 3}), dates);
        QCOMPARE(m_services.messages.shown.size(), 1);
    }

    // A screen reader chooses the third item (its row's Toggle action, or the list's row
    // selection) while the first is current: the fields show it and it is the only selected row,
    // as after a click; F3 and F2 change it, F4 deletes it alone. While an item is being changed
    // the list takes no choice, as it takes no click, and F2 writes the item being changed.
    void aScreenReadersChoiceIsTheItemActedOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("command");
        for (const char *kind : {"1", "6"}) {
            for (const char *way : {"Toggle", "AddRowSelection"}) {
                for (const char *command : {"F3", "F4", "choice while changing"}) {
                    QTest::addRow("%s %s %s", kind, way, command)
                        << QString::fromLatin1(kind) << QString::fromLatin1(way) << QString::fromLatin1(command);
                }
            }
        }
    }

    void aScreenReadersChoiceIsTheItemActedOn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QFETCH(QString, command);
        addWorksheet(Body, 1, kind, u"2011"_s);
        const QString pis[] = {PisA, PisB, test::PisC};
        for (qint32 code : {1, 2, 3})
            addValidItem(kind, Body, code, code, u"P%1"_s.arg(code), pis[code - 1], u"0%1/02/2011"_s.arg(code));
        auto storedNames = [this] {
            QStringList n;
            for (const StoredItem &i : stored())
                n << std::get<2>(i);
            return n;
        };
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        openItems(kind);
        auto *name = test::child<QLineEdit>(m_items.get(), "TxtNome");
        QCOMPARE(name->text(), u"P1"_s);
        reader.send({test::ScreenReader::chooseRow(itemList(), 2, way)});
        QTRY_VERIFY(reader.answered());
        QCOMPARE(test::currentRow(itemList()), 2);
        QCOMPARE(itemList()->selectionModel()->selectedRows().size(), 1);
        QVERIFY(itemList()->selectionModel()->isRowSelected(2, {}));
        QCOMPARE(name->text(), u"P3"_s);

        if (command == u"F4") {
            m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
            test::press(Qt::Key_F4);
            QCOMPARE(storedNames(), (QStringList{u"P1"_s, u"P2"_s}));
            return;
        }
        test::press(Qt::Key_F3);
        QVERIFY(m_items->isEditing());
        if (command != u"F3") {
            reader.send({test::ScreenReader::chooseRow(itemList(), 0, way)});
            QTRY_VERIFY(reader.answered());
            QCOMPARE(test::currentRow(itemList()), 2);
            QVERIFY(!itemList()->selectionModel()->isRowSelected(0, {}));
            QCOMPARE(name->text(), u"P3"_s);
        }
        name->setText(u"P3 NOVO"_s);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(storedNames(), (QStringList{u"P1"_s, u"P2"_s, u"P3 NOVO"_s}));
    }

    // Text that comes into the item window other than by typing, here through the accessibility
    // interface as a screen reader puts it, meets the field's rule: a name of 103 characters with a
    // right-to-left override is stored in capitals, without the override, within its 60
    // characters (kind "4" filters no key of its name and keeps its small letters). A stored name
    // the rule would not let in is shown and saved back as it is, and one longer than its column
    // is saved within it.
    void itemTextComesInUnderTheFieldsRule_data()
    {
        addKindColumn();
        QTest::addColumn<QString>("entered");
        const QString capitals = QString(50, u'A') + QString(10, u'B');
        for (const QString &code : test::trioKindCodes())
            kindRow(code) << (code == u"4" ? capitals.toLower() : capitals);
    }

    void itemTextComesInUnderTheFieldsRule()
    {
        QFETCH(QString, kind);
        QFETCH(QString, entered);
        const ItemColumns columns = itemColumns(kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addValidItem(kind, Body, 1, 1, u"Ana Maria Jr."_s, PisA, u"01/06/2011"_s);
        addValidItem(kind, Body, 2, 2, QString(70, u'm'), PisB, u"01/06/2011"_s);
        addValidItem(kind, Body, 3, 3, u"BIA"_s, PisD, u"01/06/2011"_s);
        openItems(kind);
        auto *name = test::child<QLineEdit>(m_items.get(), "TxtNome");
        const auto storedName = [](qint32 code) { return test::storedItem(Body, 1, code).text(u"Nome"); };

        test::selectRow(itemList(), 0);
        QCOMPARE(name->text(), u"Ana Maria Jr."_s);
        test::press(Qt::Key_F3);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(storedName(1), u"Ana Maria Jr."_s);

        test::selectRow(itemList(), 1);
        QCOMPARE(name->text(), QString(70, u'm'));
        test::press(Qt::Key_F3);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(storedName(2), QString(60, u'm'));

        test::selectRow(itemList(), 2);
        test::press(Qt::Key_F3);
        test::setTextAccessibly(name, QString(50, u'a') + QChar(0x202E) + QString(52, u'b'));
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(storedName(3), entered);
        QCOMPARE(test::columnTexts(itemList(), columns.name),
                 (QStringList{u"Ana Maria Jr."_s, QString(60, u'm'), entered}));

        // A stored name with blanks around loses them as its field is left, where the field trims
        // (not in kind "4"), and keeps every other character.
        state().db().execute(u"UPDATE Itens SET Nome = ' Ana Maria Jr. ' WHERE CodigoItem = 1");
        test::selectRow(itemList(), 0);
        QCOMPARE(name->text(), u" Ana Maria Jr. "_s);
        test::press(Qt::Key_F3);
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        test::child(m_items.get(), "CmdOK")->setFocus();
        const QString left = kind == u"4" ? u" Ana Maria Jr. "_s : u"Ana Maria Jr."_s;
        QTRY_COMPARE(name->text(), left);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(storedName(1), left);
    }

    // The same in the header dialog: a field given text through the accessibility interface
    // stores what its rule lets in, within its length; a stored value the rule would not let in
    // is saved back as it is, its blanks around trimmed as the field is left.
    void headerTextComesInUnderTheFieldsRule_data() { test::addKindRows(); }

    void headerTextComesInUnderTheFieldsRule()
    {
        QFETCH(QString, kind);
        // A worksheet whose header passes every kind's checks.
        test::insertRow("Planilhas",
                        {{"CodigoOrgao", Body}, {"CodigoPlanilha", 1}, {"ModeloPlanilha", kind}, {"Exercicio", u"2011"_s},
                         {"CargoFuncao", u"PROFESSOR"_s}, {"NumeroConcursoSelecao", u"01/2010"_s},
                         {"DataHomologacao", u"2010-01-10"_s}, {"NumeroVagas", u"10"_s},
                         {"DataInicioValidade", u"2012-01-10"_s}, {"LeiAutorizadora", u"LEI 12"_s},
                         {"DiasPrazoMaximo", u"365"_s}, {"Elaborador", u" Ana Maria Jr. "_s}, {"Responsavel", u"BIA"_s}});
        const QString department = u"Departamento\u202E de Pessoal; "_s + QString(40, u'x');
        withHeader(listOf(kind), Qt::Key_F3, [&](QWidget *h) {
            QCOMPARE(find<QLineEdit>(h, "TxtElaborado")->text(), u" Ana Maria Jr. "_s);
            find(h, "TxtElaborado")->setFocus();
            QTRY_VERIFY(find(h, "TxtElaborado")->hasFocus());
            find(h, "CmdIncluir")->setFocus();
            QTRY_COMPARE(find<QLineEdit>(h, "TxtElaborado")->text(), u"Ana Maria Jr."_s);
            test::setTextAccessibly(find(h, "TxtResponsavel"), u"maria\u202E da silva 2"_s);
            test::insertTextAccessibly(find(h, "txtDepartamento"), 0, department);
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        const ResultSet rows = state().db().query(u"SELECT Elaborador, Responsavel, Departamento FROM Planilhas");
        const Record r = rows.first();
        QCOMPARE(r.text(u"Elaborador"), u"Ana Maria Jr."_s);
        QCOMPARE(r.text(u"Responsavel"), u"MARIA DA SILVA "_s);
        QCOMPARE(r.text(u"Departamento"), u"Departamento de Pessoal; "_s + QString(25, u'x'));
    }

    // A change whose PIS/PASEP another item holds asks first: an item of another body counts
    // even when it has the same worksheet and item codes; the item's own number does not.
    // Cancel writes nothing and leaves the PIS/PASEP to be mended; OK writes the change and keeps
    // the item's order.
    void duplicatePisOnAChange_data() { test::addKindRows(); }

    void duplicatePisOnAChange()
    {
        QFETCH(QString, kind);
        const ItemColumns columns = itemColumns(kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addValidItem(kind, Body, 1, 4, u"ANA"_s, PisA, u"01/06/2011"_s);
        addValidItem(kind, Body, 2, 5, u"BIA"_s, PisB, u"01/06/2011"_s);
        addWorksheet(OtherBody, 1, kind, u"2011"_s);
        addValidItem(kind, OtherBody, 1, 1, u"OUTRA"_s, PisA, u"01/06/2011"_s);
        openItems(kind);

        test::selectRow(itemList(), 0);
        test::press(Qt::Key_F3);
        test::child<QLineEdit>(m_items.get(), "TxtNome")->setText(u"ANA LIMA"_s);
        m_services.messages.expect(DuplicateOnChange, Answer::Cancel);
        test::press(Qt::Key_F2);
        QCOMPARE(lastMessage().title, u"Duplicidade de PIS/PASEP"_s);
        QCOMPARE(lastMessage().icon, Icon::Question);
        QCOMPARE(lastMessage().buttons, Buttons::OkCancel);
        QCOMPARE(lastMessage().defaultButton, 1);
        QVERIFY(m_items->isEditing());
        QCOMPARE(test::focused(), u"TxtDocumento"_s);
        QCOMPARE(test::storedItem(Body, 1, 1).text(u"Nome"), u"ANA"_s);

        m_services.messages.expect(DuplicateOnChange, Answer::Ok);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(stored(), (QList<StoredItem>{{1, 4, u"ANA LIMA"_s}, {2, 5, u"BIA"_s}}));
        if (columns.order >= 0)
            QCOMPARE(test::columnTexts(itemList(), columns.order), (QStringList{orderText(4), orderText(5)}));
        QCOMPARE(test::columnTexts(itemList(), columns.name), (QStringList{u"ANA LIMA"_s, u"BIA"_s}));

        // A number no other item holds: no question.
        test::selectRow(itemList(), 1);
        test::press(Qt::Key_F3);
        test::child<QLineEdit>(m_items.get(), "TxtNome")->setText(u"BIA SOUZA"_s);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(test::storedItem(Body, 1, 2).text(u"Nome"), u"BIA SOUZA"_s);
        QCOMPARE(test::storedItem(OtherBody, 1, 1).text(u"Nome"), u"OUTRA"_s);
    }
};

QTEST_MAIN(TestAllKindsEdits)
#include "tst_allkindsedits.moc"
