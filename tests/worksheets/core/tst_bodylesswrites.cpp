#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "delivery/core/deliverydeclaration.h"
#include "delivery/core/deliveryfile.h"
#include "fixtures.h"
#include "layoutlines.h"
#include "rows.h"
#include "scripted.h"
#include "tools/core/importpass.h"
#include "tools/core/layoutfile.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/core/terminationstore.h"
#include "worksheets/core/worksheetstore.h"

#include <QFile>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

const QString Refusal =
    u"3315 - Nenhum Órgão/Entidade está selecionado: nada foi gravado. Selecione um Órgão/Entidade e tente novamente."_s;

// Every row of the four tables, in the order they were stored.
QString contents(Database &db)
{
    QStringList rows;
    for (const char16_t *table : {u"Orgao", u"Planilhas", u"Itens", u"Apostilas"}) {
        const ResultSet r = db.query(QString(u"SELECT * FROM " + QString::fromUtf16(table) + u" ORDER BY rowid"));
        for (int i = 0; i < r.size(); ++i) {
            QStringList values;
            for (const QVariant &v : r.rowValues(i))
                values << (v.isNull() ? u"NULL"_s : v.toString());
            rows << QString::fromUtf16(table) + u": "_s + values.join(u'|');
        }
    }
    return rows.join(u'\n');
}

terminations::Entry termination()
{
    terminations::Entry e;
    e.exercise = u"2019"_s;
    e.number = u"01/2018"_s;
    e.post = u"VIGIA"_s;
    e.preparer = u"ANA"_s;
    e.responsible = u"BIA"_s;
    e.name = u"RUI"_s;
    e.pis = test::PisB;
    e.end = u"2019-03-15"_s;
    return e;
}

}  // namespace

// A row filed under no body (an empty body code) belongs to no body's list, search or delivery:
// every command that writes rows under a body refuses it before writing anything.
class TestBodylessWrites : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    // Runs one write under the empty body code; what it told, as the windows show it.
    static QString writeWithoutBody(const QString &write)
    {
        Database &db = state().db();
        const QString none;
        try {
            if (write == u"worksheet insert")
                worksheets::insertWorksheet(db, none, 3, u"1"_s, {{u"Exercicio"_s, u"2019"_s}});
            else if (write == u"worksheet change")
                worksheets::updateWorksheet(db, none, 1, {{u"Exercicio"_s, u"2020"_s}});
            else if (write == u"worksheet deletion")
                worksheets::deleteWorksheet(db, none, 1, true);
            else if (write == u"item insert")
                items::insertItem(db, none, 1, std::nullopt, {{u"Nome"_s, u"RUI"_s}}, {u"01/02/2019"_s});
            else if (write == u"item change")
                (void)items::updateItem(db, {none, 1, 1}, {{u"Nome"_s, u"RUI"_s}});
            else if (write == u"item deletion")
                items::deleteItems(db, none, 1, {1}, true);
            else if (write == u"empty worksheet deletion")
                items::deleteEmptyWorksheet(db, none, 2);
            else if (write == u"termination insert")
                terminations::fileTermination(db, none, u"8"_s, termination());
            else if (write == u"termination change")
                (void)terminations::changeTermination(db, none, u"8"_s, {4, 1}, termination());
            else if (write == u"termination deletion")
                terminations::deleteTerminations(db, none, {{4, 1}});
            else if (write == u"empty-termination declaration")
                delivery::createEmptyDeclaration(db, none, u"8"_s, u"2017"_s);
            else if (write == u"delivery file")
                delivery::writeDeliveryFile(db, {none, QString(), {1}});
            else if (write == u"import")
                return LayoutImporter(db, none).run(LayoutFile::fromBytes(test::layoutBytes({test::benefitHeader(u'1', u"2019"_s)}))).message;
            else
                return u"unknown write "_s + write;
        } catch (const DbError &e) {
            return QString::number(e.code()) + u" - "_s + e.description();
        }
        return u"(written)"_s;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
    }
    void cleanup()
    {
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    void refusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("write");
        for (const char *w : {"worksheet insert", "worksheet change", "worksheet deletion", "item insert", "item change",
                              "item deletion", "empty worksheet deletion", "termination insert", "termination change",
                              "termination deletion", "empty-termination declaration", "delivery file", "import"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }

    // Rows an earlier run left under the empty code: each write would find rows to change or
    // delete, and the refusal leaves every table, and the delivery file, as they were.
    void refusedBeforeAnythingIsWritten()
    {
        QFETCH(QString, write);
        Database &db = state().db();
        test::addBody(db, test::Body);
        test::insertRow(db, "Planilhas", {{"CodigoOrgao", u""_s}, {"CodigoPlanilha", 1}, {"ModeloPlanilha", u"1"_s},
                                          {"Exercicio", u"2019"_s}});
        test::insertRow(db, "Itens", {{"CodigoOrgao", u""_s}, {"CodigoPlanilha", 1}, {"CodigoItem", 1}, {"Nome", u"ANA"_s},
                                      {"OrdemClassificacao", 1}});
        test::insertRow(db, "Itens", {{"CodigoOrgao", u""_s}, {"CodigoPlanilha", 1}, {"CodigoItem", 2}, {"Nome", u"BIA"_s},
                                      {"OrdemClassificacao", 2}});
        test::insertRow(db, "Planilhas", {{"CodigoOrgao", u""_s}, {"CodigoPlanilha", 2}, {"ModeloPlanilha", u"1"_s},
                                          {"Exercicio", u"2020"_s}});
        test::insertRow(db, "Planilhas", {{"CodigoOrgao", u""_s}, {"CodigoPlanilha", 4}, {"ModeloPlanilha", u"8"_s},
                                          {"Exercicio", u"2019"_s}, {"CargoFuncao", u"VIGIA"_s},
                                          {"NumeroConcursoSelecao", u"01/2018"_s}, {"Demissao", u"SIM"_s}});
        test::insertRow(db, "Itens", {{"CodigoOrgao", u""_s}, {"CodigoPlanilha", 4}, {"CodigoItem", 1}, {"Nome", u"CIA"_s}});
        test::addAmendment(db, u""_s, 1, 1, u"2019-05-05"_s);
        const QString before = contents(db);
        const QString delivered = ProgramFolder::path(QString::fromUtf16(delivery::DeliveryFileName));

        QCOMPARE(writeWithoutBody(write), Refusal);
        QCOMPARE(contents(db), before);
        QVERIFY(!QFile::exists(delivered));
        QVERIFY(db.autocommit());
    }
};

QTEST_MAIN(TestBodylessWrites)
#include "tst_bodylesswrites.moc"
