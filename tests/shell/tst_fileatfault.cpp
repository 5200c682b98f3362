#include "common/database.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "common/ui/formkit.h"
#include "delivery/core/deliveryfile.h"
#include "delivery/frmEnviar1.h"
#include "faultyreads.h"
#include "fixtures.h"
#include "layoutlines.h"
#include "scripted.h"
#include "smalldisk.h"
#include "toolfixture.h"
#include "tools/frmCopiaSeguranca.h"
#include "tools/frmImportacao.h"
#include "tools/frmRestaurarCopiaSeguranca.h"
#include "worksheets/retirement/retirementkinds.h"
#include "worksheets/worksheetlist.h"

#include <QDir>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include <sys/stat.h>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The lines of a message as its box shows it, a path whole on a line of its own.
QStringList shownLines(const QString &text)
{
    QTextDocument doc;
    doc.setHtml(textWithPathsOnTheirLines(text));
    return doc.toPlainText().split(u'\n');
}

}  // namespace

// A failure of the machine or of a file names the file at fault: the template, the working
// database, the file the user chose, the folder where room is missing, or what stands in a file's
// place; never a work file of the program's as if the user knew it. Each window tells its
// failures under one title.
class TestFileAtFault : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    QTemporaryDir m_files;  // what the user chooses, outside the program folder

    // A source for the restore: one body, one worksheet, a few items.
    QString backupFile()
    {
        const QString path = m_files.filePath(u"rur_copia.bkp"_s);
        auto source = toolfix::makeFile(path);
        toolfix::body(*source, test::Body, u"PREFEITURA"_s);
        toolfix::sheet(*source, test::Body, 1, u"1"_s, u"2012"_s, {}, {}, u"restaurada"_s);
        for (int i = 1; i <= 3; ++i)
            toolfix::item(*source, test::Body, 1, i);
        return path;
    }

    void restore(const QString &chosen)
    {
        frmRestaurarCopiaSeguranca w;
        w.show();
        m_services.files.answers << chosen;
        test::click(&w, "CmdProcurar");
        test::click(&w, "CmdRestaura");
    }

private slots:
    void cleanup() { test::verifyFinished(m_services); }

    void messagesNameTheFileAtFault_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");  // %1: the file at fault
        QTest::addColumn<QString>("atFault");  // template, working, chosen, folder or journal
        QTest::addColumn<QString>("title");    // the program's, or the program folder
        const QString damaged = u"3049 - O arquivo \"%1\" está danificado."_s;
        const QString noRoom = u"3026 - Não há espaço no disco para gravar na pasta \"%1\": libere espaço no disco e "
                               u"tente novamente."_s;
        const QString journal = u"3043 - Há uma pasta chamada \"%1\" onde o Velkor precisa gravar um arquivo de "
                                u"trabalho; mova ou renomeie essa pasta."_s;
        const QString lock = u"3260 - O arquivo \"%1\" está bloqueado por outro programa: feche esse programa e tente "
                             u"novamente."_s;
        const QString nothing = u"Nenhuma informação foi restaurada."_s;
        const QString program = u"program"_s;

        // The delivery attaches a copy of the template to the working database's connection.
        QTest::newRow("delivery, damaged template")
            << "delivery" << "damaged template" << damaged << "template" << program;
        QTest::newRow("delivery, template damaged on its second page")
            << "delivery" << "second page" << damaged << "template" << program;
        QTest::newRow("delivery, template of another password")
            << "delivery" << "other password" << u"3031 - Senha inválida para o arquivo \"%1\"."_s << "template" << program;
        QTest::newRow("delivery, read error in the working database")
            << "delivery" << "read error" << u"3043 - Erro de leitura ou gravação no disco no arquivo \"%1\"."_s
            << "working" << program;
        QTest::newRow("restore, damaged index in the backup")
            << "restore" << "damaged index"
            << u"Erro: "_s + damaged + u"\nNenhuma informação foi restaurada; o banco de dados rur.mdb não foi alterado."_s
            << "chosen" << program;
        QTest::newRow("restore, chosen file damaged on its second page")
            << "restore" << "second page"
            << u"Erro: "_s + damaged + u"\nNenhuma informação foi restaurada; o banco de dados rur.mdb não foi alterado."_s
            << "chosen" << program;
        QTest::newRow("restore, full disk copying the chosen file")
            << "restore" << "full disk copying" << u"Erro: "_s + noRoom + u'\n' + nothing << "folder" << program;
        QTest::newRow("restore, full disk compacting")
            << "restore" << "full disk compacting"
            << u"Erro: "_s + noRoom
                   + u"\nAs informações da cópia foram restauradas, mas o banco de dados não pôde ser compactado."_s
            << "folder" << program;
        QTest::newRow("restore, a folder chosen")
            << "restore" << "folder" << u"75 - O caminho escolhido \"%1\" é uma pasta, não um arquivo."_s << "chosen"
            << program;
        QTest::newRow("restore, a FIFO chosen")
            << "restore" << "fifo"
            << u"75 - O caminho escolhido \"%1\" é um arquivo especial do sistema, não um arquivo comum."_s << "chosen"
            << program;
        QTest::newRow("import, a folder named like the journal")
            << "import" << "journal folder" << journal + u" Nada foi importado."_s << "journal" << program;
        QTest::newRow("import, another program's lock")
            << "import" << "lock" << lock + u" Nada foi importado."_s << "working" << program;
        QTest::newRow("backup, a folder named like the journal")
            << "backup" << "journal folder"
            << u"Falah ao executar cópia de segurança. Erro "_s + journal.chopped(1) + u". O Sistema será finalizado."_s
            << "journal" << program;
        QTest::newRow("backup, working file damaged on its second page")
            << "backup" << "second page"
            << u"Falah ao executar cópia de segurança. Erro "_s + damaged + u'\n' + damagedFileAdvice() << "working"
            << program;
        QTest::newRow("worksheet list, another program's lock") << "list" << "lock" << lock << "working" << program;
    }

    void messagesNameTheFileAtFault()
    {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, atFault);
        QFETCH(QString, title);
        // Declared first, so that it goes last, once every connection it served is closed.
        std::unique_ptr<test::FaultyReads> faulty;
        if (fault == u"read error")
            faulty = std::make_unique<test::FaultyReads>();
        test::TempProgramFolder folder(false, true);
        std::unique_ptr<test::SmallDisk> disk;
        if (fault.startsWith(u"full disk")) {
            // The program folder on a disk of its own.
            disk = std::make_unique<test::SmallDisk>(folder.path(u"disco"_s));
            if (!disk->mounted())
                QSKIP("no disk of its own can be mounted here");
            for (const QString &name : {u"rur.mdb"_s, u"Duv5.0.mdb"_s})
                QVERIFY(QFile::copy(folder.path(name), folder.path(u"disco/"_s + name)));
            ProgramFolder::setRoot(folder.path(u"disco"_s));
        }
        folder.openState();
        Database &db = state().db();
        test::addBody(db, test::Body, u"PREFEITURA"_s);
        state().CodigoOrgaoAtual = test::Body;
        state().NomeOrgaoAtual = u"PREFEITURA"_s;
        const QString templ = ProgramFolder::path(u"Duv5.0.mdb"_s);
        const QString working = ProgramFolder::path(u"rur.mdb"_s);
        QString chosen = m_files.filePath(u"rur_copia.bkp"_s);
        const QHash<QString, QString> files{{u"template"_s, templ},
                                            {u"working"_s, working},
                                            {u"folder"_s, ProgramFolder::root()},
                                            {u"journal"_s, working + u"-journal"_s}};
        std::unique_ptr<Database> other;
        auto expectFailure = [&] {
            const QString file = atFault == u"chosen" ? chosen : files.value(atFault);
            QVERIFY(!file.isEmpty());
            message = message.arg(native(file));
            m_services.messages.expect(message).withTitle(title == u"folder" ? native(ProgramFolder::root()) : appTitle());
        };

        if (command == u"delivery") {
            toolfix::sheet(db, test::Body, 1, u"1"_s, u"2015"_s);
            toolfix::item(db, test::Body, 1, 1);
            delivery::setDuplicatesAccepted(true);
            if (fault == u"damaged template") {
                // The last page, which attaching the copy does not read.
                QVERIFY(test::damagePage(templ, QFileInfo(templ).size() / 1024));
            } else if (fault == u"second page") {
                QVERIFY(test::damagePage(templ, 2));
            } else if (fault == u"other password") {
                QVERIFY(QFile::remove(templ));
                Database::openWithKey(templ, "outra", Database::OpenMode::Create)
                    ->executeScript(u"CREATE TABLE Orgao (CodigoOrgao TEXT, NomeOrgao TEXT);");
            }
            frmEnviar1 w;
            w.show();
            w.list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
            if (faulty)
                faulty->failReadsOf(u"rur.mdb"_s);
            expectFailure();
            test::click(&w, "CmdEnviar");
            if (faulty)
                faulty->failReadsOf(QString());
            QVERIFY(!QFileInfo::exists(ProgramFolder::path(QString::fromUtf16(delivery::DeliveryWorkName))));
            QVERIFY(!QFileInfo::exists(ProgramFolder::path(QString::fromUtf16(delivery::DeliveryFileName))));
        } else if (command == u"restore") {
            if (fault == u"folder") {
                chosen = m_files.filePath(u"rur_pasta.bkp"_s);
                QVERIFY(QDir().mkpath(chosen));
            } else if (fault == u"fifo") {
                chosen = m_files.filePath(u"rur_fila.bkp"_s);
                QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
            } else {
                chosen = backupFile();
            }
            if (fault == u"damaged index") {
                QVERIFY(test::damagePage(chosen, toolfix::rootPage(chosen, u"sqlite_autoindex_Itens_1"_s)));
            } else if (fault == u"second page") {
                QVERIFY(test::damagePage(chosen, 2));
            } else if (fault == u"full disk copying") {
                QVERIFY(disk->leaveFree(QFileInfo(chosen).size() / 2));
            } else if (fault == u"full disk compacting") {
                // A working database much larger than what the restore adds to it: room for the
                // merge, not for the compacted copy.
                {
                    Transaction t(db);
                    toolfix::sheet(db, test::Body, 7, u"3"_s, u"2001"_s);
                    for (int i = 1; i <= 1500; ++i)
                        toolfix::item(db, test::Body, 7, i, QString(60, QChar(u'A' + i % 26)));
                    t.commit();
                }
                QVERIFY(disk->leaveFree(QFileInfo(working).size() / 2));
            }
            const QByteArray before = test::fileHash(working);
            expectFailure();
            restore(chosen);
            if (fault != u"full disk compacting")
                QCOMPARE(test::fileHash(working), before);
        } else if (command == u"import") {
            const QString layout = m_files.filePath(u"importar.txt"_s);
            QVERIFY(test::writeOnePersonFile(layout));
            frmImportacao w;
            w.show();
            m_services.files.answers << layout;
            test::click(&w, "CmdProcurar");
            if (fault == u"journal folder") {
                QVERIFY(QDir().mkpath(working + u"-journal"_s));
            } else {
                other = Database::open(working);
                other->executeScript(u"BEGIN EXCLUSIVE;");
            }
            m_services.messages.expect(u"Verificação concluida. Deseja Importar os dados agora ?"_s, Answer::Yes);
            expectFailure();
            test::click(&w, "SSCverificar");
        } else if (command == u"backup") {
            if (fault == u"second page")
                QVERIFY(test::damagePage(working, 2));
            else
                QVERIFY(QDir().mkpath(working + u"-journal"_s));
            frmCopiaSeguranca w;
            w.show();
            expectFailure();
            test::click(&w, "cmdgravar");
            // A damaged working file leaves the restore as the way out; anything else ends the program.
            QCOMPARE(m_services.exits, fault == u"second page" ? QList<int>() : QList<int>{1});
            QCOMPARE(state().BancoDanificado, fault == u"second page");
        } else if (command == u"list") {
            other = Database::open(working);
            other->executeScript(u"BEGIN EXCLUSIVE;");
            expectFailure();
            WorksheetList list(aposentadoriaKind());
        }
        if (other)
            other->executeScript(u"ROLLBACK;");
        QDir(working + u"-journal"_s).removeRecursively();

        // Shown in its box, the path stands whole on its line with the stop or colon after it; no
        // line starts with punctuation.
        const QStringList lines = shownLines(message);
        const QString file = u'"' + message.section(u'"', 1, 1) + u'"';
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&](const QString &l) { return l == file || (l.startsWith(file) && l.size() == file.size() + 1); }),
                 qPrintable(lines.join(u'|')));
        for (const QString &line : lines)
            QVERIFY2(!line.startsWith(u'.') && !line.startsWith(u':'), qPrintable(lines.join(u'|')));
        Finalizar();
        disk.reset();
    }
};

QTEST_MAIN(TestFileAtFault)
#include "tst_fileatfault.moc"
