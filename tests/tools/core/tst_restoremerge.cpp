#include "toolfixture.h"
#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/state.h"
#include "scripted.h"
#include "tools/core/restoremerge.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace velkor;
using namespace toolfix;

namespace {

const QString &B1 = test::Body;

}  // namespace

class TestRestoreMerge : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    QString source() const { return m_folder->path(QStringLiteral("rur_fonte.bkp")); }
    Database &target() { return state().db(); }
    // The merge leaves the working database closed; tests read it through the state.
    MergeOutcome merge(SourceShape shape = {})
    {
        state().BancoDados.reset();
        const MergeOutcome o = p1000_Restaurar(source(), shape);
        openWorkingDatabase();
        return o;
    }
    QStringList workFilesLeft() const
    {
        QStringList left;
        for (const char16_t *n : {RestoreCopyName, CompactedName, ProbeCopyName}) {
            if (QFile::exists(m_folder->path(QString::fromUtf16(n))))
                left << QString::fromUtf16(n);
        }
        return left;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
    }
    void cleanup()
    {
        m_folder.reset();
        test::verifyFinished(m_services);
    }

    void worksheetsReplaceByTheirKindsKey()
    {
        Database &t = target();
        body(t, B1, QStringLiteral("PREFEITURA"));
        sheet(t, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        item(t, B1, 1, 1);
        item(t, B1, 1, 2);
        sheet(t, B1, 2, QStringLiteral("5"), QStringLiteral("2011"));
        sheet(t, B1, 3, QStringLiteral("9"), QStringLiteral("2011"), QStringLiteral("PROFESSOR"), QStringLiteral("01"));
        sheet(t, B1, 4, QStringLiteral("7"), QStringLiteral("2012"), QStringLiteral("PROF"), QStringLiteral("001"));
        {
            auto s = makeFile(source());
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
            item(*s, B1, 1, 1);
            item(*s, B1, 1, 3, QStringLiteral("OUTRA"), QStringLiteral("2011-05-06"));
            sheet(*s, B1, 2, QStringLiteral("9"), QStringLiteral("2011"), QStringLiteral("PROFESSOR"), QStringLiteral("02"));
            sheet(*s, B1, 3, QStringLiteral("7"), QStringLiteral("2012"), QStringLiteral("PROF"), QStringLiteral("002"));
        }
        QCOMPARE(merge(), MergeOutcome::Completed);
        QCOMPARE(sheets(target(), B1),
                 (strs({"2|5|2011||||", "4|7|2012|PROF|001||", "5|1|2010||||1,3", "6|9|2011|PROFESSOR|02||",
                              "7|7|2012|PROF|002||"})));
        const ResultSet items = target().query(
            u"SELECT CodigoItem, OrdemClassificacao, Nome, DataUm FROM Itens WHERE CodigoPlanilha = 5 ORDER BY CodigoItem");
        QCOMPARE(items[1].text(u"Nome"), QStringLiteral("OUTRA"));
        QCOMPARE(items[1].number(u"OrdemClassificacao"), 30);
        QCOMPARE(items[1].text(u"DataUm"), QStringLiteral("2010-03-04"));
        const ResultSet dates = target().query(u"SELECT CodigoPlanilha, CodigoItem, DataApostilamento FROM Apostilas");
        QCOMPARE(dates.size(), 1);
        QCOMPARE(dates.first().number(u"CodigoPlanilha"), 5);
        QCOMPARE(dates.first().number(u"CodigoItem"), 3);
        QCOMPARE(dates.first().text(u"DataApostilamento"), QStringLiteral("2011-05-06"));
        QCOMPARE(count(target(), QStringLiteral("Orgao")), 1);
        QCOMPARE(workFilesLeft(), QStringList());
        QCOMPARE(target().integrityCheck(), QStringLiteral("ok"));
    }

    void receivingBody_data()
    {
        QTest::addColumn<QStringList>("bodies");  // "code=name" of the working database
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("code keeps its name") << strs({"0000000001=PREFEITURA"}) << "0000000001" << "CAMARA"
                                             << "0000000001" << strs({"0000000001=PREFEITURA"});
        QTest::newRow("name under another code") << strs({"0000000005=CAMARA"}) << "0000000001" << "CAMARA"
                                                 << "0000000005" << strs({"0000000005=CAMARA"});
        QTest::newRow("short code padded") << strs({"0000000001=PREFEITURA"}) << "1" << "OUTRO"
                                           << "0000000001" << strs({"0000000001=PREFEITURA"});
        QTest::newRow("name trimmed") << strs({"0000000003=CAMARA"}) << "0000000009" << "CAMARA  "
                                      << "0000000003" << strs({"0000000003=CAMARA"});
        QTest::newRow("name beats a code of another body")
            << strs({"0000000001=PREFEITURA", "0000000002=CAMARA"}) << "0000000001" << "CAMARA" << "0000000002"
            << strs({"0000000001=PREFEITURA", "0000000002=CAMARA"});
        QTest::newRow("first body") << QStringList{} << "0000000007" << "NOVO" << "0000000001"
                                    << strs({"0000000001=NOVO"});
        QTest::newRow("highest plus one") << strs({"0000000003=A", "0000000009=B"}) << "0000000004" << "NOVO "
                                          << "0000000010"
                                          << strs({"0000000003=A", "0000000009=B", "0000000010=NOVO "});
    }

    void receivingBody()
    {
        QFETCH(QStringList, bodies);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QStringList, after);
        for (const QString &b : bodies)
            body(target(), b.section(u'=', 0, 0), b.section(u'=', 1));
        {
            auto s = makeFile(source());
            body(*s, code, name);
            body(*s, QStringLiteral("0000000099"), QStringLiteral("SEM PLANILHAS"));
            sheet(*s, code, 1, QStringLiteral("1"), QStringLiteral("2010"));
        }
        QCOMPARE(merge(), MergeOutcome::Completed);
        QCOMPARE(sheets(target(), expected), strs({"1|1|2010||||"}));
        QStringList now;
        for (const Record r : target().query(u"SELECT * FROM Orgao ORDER BY CodigoOrgao"))
            now << r.text(u"CodigoOrgao") + u'=' + r.text(u"NomeOrgao");
        QCOMPARE(now, after);  // a body without worksheets is not merged
    }

    void replacementKeys_data()
    {
        QTest::addColumn<QStringList>("before");  // "kind|exercise|cargo|numero|tag" in the working database
        QTest::addColumn<QStringList>("incoming");
        QTest::addColumn<QStringList>("after");   // as contents()
        QTest::newRow("terminations ignore the number")
            << strs({"9|2011|PROF|01|a"}) << strs({"9|2011|PROF|02|b"}) << strs({"9|2011|PROF|02|b|"});
        QTest::newRow("admissions compare the number")
            << strs({"7|2012|PROF|01|a"}) << strs({"7|2012|PROF|02|b"})
            << strs({"7|2012|PROF|01|a|", "7|2012|PROF|02|b|"});
        QTest::newRow("declaration replaces a declaration only")
            << strs({"8|2015|NÃO HOUVE BAIXA NESTE EXERCÍCIO||a", "8|2015|MOTORISTA||b"})
            << strs({"8|2015|NÃO HOUVE BAIXA NESTE EXERCÍCIO||c", "8|2015|VIGIA||d"})
            << strs({"8|2015|MOTORISTA||b|", "8|2015|NÃO HOUVE BAIXA NESTE EXERCÍCIO||c|1",
                           "8|2015|VIGIA||d|"});
        QTest::newRow("dot uses the retirement key")
            << strs({".|2010|X||a", "0|2010|||b"}) << strs({".|2010|Y||c"})
            << strs({".|2010|Y||c|", "0|2010|||b|"});
        QTest::newRow("second of one key wins")
            << QStringList{} << strs({"3|2014|||a", "3|2014|||b"}) << strs({"3|2014|||b|"});
        QTest::newRow("only the first match goes")
            << strs({"2|2013|||a", "2|2013|||b"}) << strs({"2|2013|||c"})
            << strs({"2|2013|||b|", "2|2013|||c|"});
        QTest::newRow("quotes are only text")
            << strs({"9|2011|PROFESSOR||a", "9|2011|MOTORISTA||b"}) << strs({"9|2011|X' OR '1'='1||c"})
            << strs({"9|2011|MOTORISTA||b|", "9|2011|PROFESSOR||a|", "9|2011|X' OR '1'='1||c|"});
    }

    void replacementKeys()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, incoming);
        QFETCH(QStringList, after);
        auto add = [](Database &db, const QStringList &rows) {
            int code = 0;
            for (const QString &r : rows) {
                const QStringList f = r.split(u'|');
                sheet(db, B1, ++code, f[0], f[1], f[2].isEmpty() ? QVariant() : QVariant(f[2]),
                      f[3].isEmpty() ? QVariant() : QVariant(f[3]), f[4]);
            }
        };
        body(target(), B1, QStringLiteral("PREFEITURA"));
        add(target(), before);
        {
            auto s = makeFile(source());
            body(*s, B1, QStringLiteral("PREFEITURA"));
            add(*s, incoming);
        }
        QCOMPARE(merge(), MergeOutcome::Completed);
        QCOMPARE(contents(target(), B1), after);
    }

    void restoringTwiceLeavesTheSameWorksheets()
    {
        {
            auto s = makeFile(source());
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("7"), QStringLiteral("2013"), QStringLiteral("AGENTE"));  // number Null
            item(*s, B1, 1, 1, QStringLiteral("ANA"), QStringLiteral("2013-01-02"));
            sheet(*s, B1, 2, QStringLiteral("6"), QStringLiteral("2013"));  // post and number Null
            sheet(*s, B1, 3, QStringLiteral("1"), QStringLiteral("2013"));
        }
        QCOMPARE(merge(), MergeOutcome::Completed);
        const QStringList once = contents(target(), B1);
        QCOMPARE(once.size(), 3);
        QCOMPARE(merge(), MergeOutcome::Completed);
        QCOMPARE(contents(target(), B1), once);
        QCOMPARE(count(target(), QStringLiteral("Apostilas")), 1);
    }

    void failedStepsLeaveTheMatchWhole_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("copy") << "BEFORE INSERT ON Itens WHEN NEW.Nome = 'FALHA'"
                              << "Falha ao incluir Planilha na Restauração."
                              << strs({"1|1|2010||||1,2", "2|5|2011||||1", "3|3|2012||||"});
        QTest::newRow("deletion") << "BEFORE DELETE ON Itens WHEN OLD.Nome = 'ANTIGA'"
                                  << "Falha ao deletar Planilha na Restauração."
                                  << strs({"1|1|2010||||1,2", "2|1|2010||||1", "3|5|2011||||1", "4|3|2012||||"});
    }

    void failedStepsLeaveTheMatchWhole()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        Database &t = target();
        body(t, B1, QStringLiteral("PREFEITURA"));
        sheet(t, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        item(t, B1, 1, 1, QStringLiteral("ANTIGA"), QStringLiteral("2010-01-01"));
        item(t, B1, 1, 2, QStringLiteral("ANTIGA"));
        t.executeScript(QString(QStringLiteral("CREATE TRIGGER falha ") + trigger
                                + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'falha'); END;")));
        {
            auto s = makeFile(source());
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
            item(*s, B1, 1, 1, QStringLiteral("FALHA"));
            sheet(*s, B1, 2, QStringLiteral("5"), QStringLiteral("2011"));
            item(*s, B1, 2, 1);
            sheet(*s, B1, 3, QStringLiteral("3"), QStringLiteral("2012"));
        }
        m_services.messages.expect(message);
        QCOMPARE(merge(), MergeOutcome::WithFailures);
        const Message &shown = m_services.messages.shown.last();
        QCOMPARE(shown.title, QDir::toNativeSeparators(m_folder->root()));
        QCOMPARE(shown.icon, Icon::Critical);
        QCOMPARE(sheets(target(), B1), after);
        QCOMPARE(count(target(), QStringLiteral("Apostilas")), 1);
        QCOMPARE(workFilesLeft(), QStringList());
    }

    void olderSourceBringsNullColumns()
    {
        {
            QFile::remove(source());
            auto s = Database::open(source(), Database::OpenMode::Create);
            s->executeScript(
                u"CREATE TABLE Orgao (CodigoOrgao, NomeOrgao);"
                u"CREATE TABLE Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Semestre, "
                u"CargoFuncao, NumeroConcursoSelecao, DataHomologacao, NumeroVagas, DataInicioValidade, "
                u"DataFinalValidade, LeiAutorizadora, DiasPrazoMaximo, Elaborador, Responsavel);"
                u"CREATE TABLE Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
                u"NumeroDocumento, DataUm, DataDois, FundamentoLegal, Processo, NumeroRegistro, AnoRegistro, Observacao);"
                u"CREATE TABLE Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento);"
                u"INSERT INTO Orgao VALUES ('1', 'VELHO');"
                u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, DataHomologacao) "
                u"VALUES ('1', 4, '7', '2005', '31/12/2004');"
                u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome, DataUm) VALUES ('1', 4, 2, 'ANA', '01/02/2005');"
                u"INSERT INTO Apostilas VALUES ('1', 4, 2, '03/04/2006');");
        }
        QCOMPARE(merge(SourceShape{false, false}), MergeOutcome::Completed);
        const Record p = target().query(u"SELECT * FROM Planilhas").first();
        QCOMPARE(p.text(u"CodigoOrgao"), B1);
        QCOMPARE(p.text(u"DataHomologacao"), QStringLiteral("2004-12-31"));
        for (const char16_t *c : {u"Demissao", u"Departamento", u"ProcessoInterno", u"Semestre"})
            QVERIFY2(p.isNull(c), qPrintable(QString::fromUtf16(c)));
        const Record i = target().query(u"SELECT * FROM Itens").first();
        QCOMPARE(i.number(u"CodigoItem"), 2);
        QCOMPARE(i.text(u"DataUm"), QStringLiteral("2005-02-01"));
        QVERIFY(i.isNull(u"DataDemissao"));
        QVERIFY(i.isNull(u"Beneficiario"));
        QCOMPARE(target().query(u"SELECT DataApostilamento FROM Apostilas").first().text(u"DataApostilamento"),
                 QStringLiteral("2006-04-03"));
    }

    void failedPlaceholderUndoesTheWholeMerge()
    {
        Database &t = target();
        body(t, B1, QStringLiteral("PREFEITURA"));
        sheet(t, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        t.executeScript(u"CREATE TRIGGER falha BEFORE INSERT ON Itens WHEN NEW.Nome = '' "
                        u"BEGIN SELECT RAISE(ABORT, 'falha'); END;");
        {
            auto s = makeFile(source());
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"), {}, {}, QStringLiteral("nova"));
            sheet(*s, B1, 2, QStringLiteral("9"), QStringLiteral("2015"), QString::fromUtf16(DeclaracaoSemBaixa));
        }
        m_services.messages.expect(QStringLiteral("Falha ao verificar registro de Baixa. O sistema será finalizado."));
        state().BancoDados.reset();
        QCOMPARE(p1000_Restaurar(source(), {}), MergeOutcome::Ended);
        openWorkingDatabase();
        QCOMPARE(sheets(target(), B1), strs({"1|1|2010||||"}));
        QCOMPARE(workFilesLeft(), QStringList());
    }

    void sourceThatDoesNotOpenStopsTheMerge()
    {
        {
            auto s = Database::openWithKey(source(), QByteArrayLiteral("outra senha"), Database::OpenMode::Create);
            createSchema(*s);
        }
        const QByteArray before = test::fileHash(m_folder->path(QStringLiteral("rur.mdb")));
        const QString copy = m_folder->path(QString::fromUtf16(RestoreCopyName));
        m_services.messages.expect(QStringLiteral("Erro: 3031-Senha inválida para o arquivo ") + copy);
        state().BancoDados.reset();
        QCOMPARE(p1000_Restaurar(source(), {}), MergeOutcome::Stopped);
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);
        QCOMPARE(test::fileHash(m_folder->path(QStringLiteral("rur.mdb"))), before);
        QCOMPARE(workFilesLeft(), QStringList());
    }

    void filesInUse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("inUse");
        QTest::newRow("working file") << "rur.mdb" << false << true;
        QTest::newRow("other case") << "RUR.MDB" << false << true;
        QTest::newRow("link to it") << "rur_link.bkp" << true << true;
        QTest::newRow("work copy") << "rur_restaurar.mdb" << false << true;
        QTest::newRow("probe copy") << "ver_rur.mdb" << false << true;
        QTest::newRow("compacted copy") << "vkrx.mdb" << false << true;
        QTest::newRow("upgrade files") << "rur_novo.mdb" << false << true;
        QTest::newRow("backup") << "Rur.Bkp" << false << false;
        QTest::newRow("delivery file") << "RevEzeda.VRD" << false << false;
    }

    void filesInUse()
    {
        QFETCH(QString, name);
        QFETCH(bool, link);
        QFETCH(bool, inUse);
        const QString path = m_folder->path(name);
        if (link)
            QVERIFY(QFile::link(m_folder->path(QStringLiteral("rur.mdb")), path));
        QCOMPARE(isFileInUse(path), inUse);
        // The same file reached through another spelling of its folder.
        QCOMPARE(isFileInUse(m_folder->root() + QStringLiteral("/./") + name), inUse);
    }
};

QTEST_MAIN(TestRestoreMerge)
#include "tst_restoremerge.moc"
