#include "common/database.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "damagedfiles.h"
#include "scripted.h"
#include "shell/MDIPrincipal.h"
#include "shell/mainload.h"
#include "shell/startup.h"
#include "toolfixture.h"

#include <QFile>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

const QStringList WayOut = test::strs({"MnuAjuda", "MnuFerram", "MnuRestaurar", "MnuSair", "Restaurarcopia", "Sair"});

}  // namespace

// The working file found damaged, wherever: at the start-up by the probe (an index of any of the
// four tables that lost its entries, a file that is no database of the program) or afterwards by
// a command. Each leads to the damaged state, the restore being the way out.
class TestDamageFound : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    QString file(const QString &name) const { return m_folder->path(name); }
    QString rur() const { return file(u"rur.mdb"_s); }
    // A program folder as installed, without the reports' contents, and a working file holding
    // a body, a retirement worksheet of 2016 with an item and its amendment date.
    void installed()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, false);
        for (const char *name : {"vkrapose.rpt", "daziriri.rpt", "vkrconcu.rpt", "vkrconcubaixa.rpt", "vkrpbene.rpt",
                                 "vkrpensa.rpt", "vkrposcom.rpt", "vkrrefor.rpt", "vkrtempo.rpt", "vkrtempobaixa.rpt"}) {
            QFile f(file(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto db = toolfix::makeFile(rur());
        toolfix::body(*db, test::Body, u"PREFEITURA"_s);
        toolfix::sheet(*db, test::Body, 1, u"1"_s, u"2016"_s);
        toolfix::item(*db, test::Body, 1, 1, u"ANA"_s, u"2017-01-02"_s);
    }
    static QStringList offered(const MDIPrincipal &w) { return test::offeredActions(w); }
    // The start-up's message on the working file, `cause` its first line.
    static QString told(const QString &cause) { return u"Falha no Sistema - "_s + cause + u'\n' + damagedFileAdvice(); }
    QString damaged() const { return u"3049 - O arquivo \""_s + QDir::toNativeSeparators(rur()) + u"\" está danificado."_s; }
    // The restore through the main window w in the damaged state: the notice, the backup chosen,
    // the new working file and the body asked for; then the backup's rows are the working file's.
    void restoreThroughTheMainWindow(MDIPrincipal &w)
    {
        const QString backup = file(u"Rur.Bkp"_s);
        toolfix::writeGoodBackup(backup);
        const QString kept = file(u"rur_danificado.mdb"_s);
        m_services.messages.expect(toolfix::damagedRestoreNotice(rur(), kept));
        m_services.messages.expect(toolfix::restoredIntoANewFile(kept));
        test::whenModal(u"frmRestaurarCopiaSeguranca"_s, [&](QWidget *r) { toolfix::restoreChosen(m_services, r, backup); });
        test::whenModal(u"FrmOrgaoAbrir"_s, [](QWidget *b) {
            auto *list = test::child<QListWidget>(b, "LstOrgao");
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Return);
        });
        QVERIFY(test::activate(&w));
        QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(state().CodigoOrgaoAtual, test::Body);
        QVERIFY(!state().BancoDanificado);
        QVERIFY(w.entry(u"MnuPlanilhas"_s)->isEnabled());
        QCOMPARE(toolfix::contents(state().db(), test::Body), toolfix::GoodBackupContents);
    }

private slots:
    void initTestCase() { registerWindows(); }
    void cleanup()
    {
        Finalizar();
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    // An index of Apostilas or Orgao that lost its entries hides rows the file holds (an item
    // without its amendment date, a register that looks empty): the start-up tells it as damage,
    // as it does for Planilhas and Itens, and leaves the file as it was.
    void emptiedIndexOfAmendmentsOrBodiesIsTold_data()
    {
        QTest::addColumn<QString>("index");
        QTest::newRow("amendment dates' index") << "IxApostilasItem";
        QTest::newRow("bodies' names' index") << "IxOrgaoNome";
        QTest::newRow("bodies' key") << "sqlite_autoindex_Orgao_1";
    }

    void emptiedIndexOfAmendmentsOrBodiesIsTold()
    {
        QFETCH(QString, index);
        installed();
        QVERIFY(toolfix::emptyIndex(rur(), index));
        const QByteArray before = test::fileHash(rur());
        MDIPrincipal w;
        m_services.messages.expect(told(damaged()));
        QCOMPARE(MDIForm_Load(&w), LoadResult::Damaged);
        w.show();
        w.MDIForm_Activate();
        QCOMPARE(offered(w), WayOut);
        QCOMPARE(test::fileHash(rur()), before);
    }

    // A working file that is no database of the program (empty, or text) is told with the same
    // way out, and a restore recovers from it; the file is kept as it was.
    void workingFileThatIsNoDatabaseIsRecovered_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("nomes e datas\n");
    }

    void workingFileThatIsNoDatabaseIsRecovered()
    {
        QFETCH(QByteArray, bytes);
        installed();
        {
            QFile f(rur());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        MDIPrincipal w;
        m_services.messages.expect(
            told(u"3343 - O arquivo \""_s + QDir::toNativeSeparators(rur()) + u"\" não é um banco de dados do Velkor."_s));
        QCOMPARE(MDIForm_Load(&w), LoadResult::Damaged);
        w.show();
        w.MDIForm_Activate();
        QCOMPARE(offered(w), WayOut);
        restoreThroughTheMainWindow(w);
        QFile kept(file(u"rur_danificado.mdb"_s));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }

    // A damage the start-up's probe does not see (a later page of a table torn), met by a
    // command or by the first activation's body selection: its message says what to do, the
    // program is in the damaged state (only the way out, the file and the window closed), nothing
    // is written into the file, and a restore recovers.
    void damageMetAfterTheStartLeadsToTheWayOut_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("before");
        QTest::newRow("the list of retirement worksheets") << "Planilhas" << "MnuAposentadoria" << "FrmConsAposentadoria" << "";
        QTest::newRow("the first activation's body selection")
            << "Orgao" << "" << "FrmOrgaoAbrir" << "Falha ao ativar o Módulo Principal. - ";
    }

    void damageMetAfterTheStartLeadsToTheWayOut()
    {
        QFETCH(QString, table);
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, before);
        installed();
        {
            auto db = Database::open(rur());
            toolfix::pageSizedRows(*db, table, 40);
        }
        QVERIFY(toolfix::tearALaterLeaf(rur(), table));
        const QByteArray sound = test::fileHash(rur());
        MDIPrincipal w;
        QCOMPARE(MDIForm_Load(&w), LoadResult::Completed);
        w.show();
        if (!command.isEmpty()) {
            test::whenModal(u"FrmOrgaoAbrir"_s, [](QWidget *b) {
                auto *list = test::child<QListWidget>(b, "LstOrgao");
                list->setCurrentRow(0);
                QTest::keyClick(list, Qt::Key_Return);
            });
            w.MDIForm_Activate();
            QCOMPARE(state().CodigoOrgaoAtual, test::Body);
            QVERIFY(!state().BancoDanificado);
        }

        // The window meets the damage as it reads; told, it closes by itself: a guard closes it
        // should it stay.
        m_services.messages.expect(before + damaged()).startingWith();
        bool leftOpen = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&leftOpen, &window] {
            if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()); open && open->objectName() == window) {
                leftOpen = true;
                open->reject();
            }
        });
        guard.start(30000);
        if (command.isEmpty())
            w.MDIForm_Activate();
        else
            w.runCommand(command);
        guard.stop();
        QVERIFY(!leftOpen);
        QVERIFY(m_services.messages.shown.last().text.endsWith(u'\n' + damagedFileAdvice()));
        QVERIFY(state().BancoDanificado);
        QCOMPARE(offered(w), WayOut);
        QVERIFY(!state().BancoDados || !state().BancoDados->isOpen());
        // Whatever connection would write into it is refused, as damage.
        try {
            Database::open(rur())->execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES ('0000000002', 'OUTRO')");
            QFAIL("a write went into the damaged file");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::Corrupt);
        }
        QCOMPARE(test::fileHash(rur()), sound);
        restoreThroughTheMainWindow(w);
        QCOMPARE(test::fileHash(file(u"rur_danificado.mdb"_s)), sound);
    }
};

QTEST_MAIN(TestDamageFound)
#include "tst_damagefound.moc"
