/*
 * Drives the import window through its buttons, with scripted file choices and message answers in
 * place of real dialogs, and checks what it shows and what it hands over. Each test queues the
 * file paths and message answers it needs in m_services before clicking. cleanup hands m_services
 * to test::verifyFinished before the folder is dropped. The window is built either bare, so it
 * writes into the program's database under the folder that init creates, or with recorder(), which
 * collects the bytes each import pass receives in m_imported without touching the database. Tests
 * that reach the database open its state first through m_folder.
 */
#include "fixtures.h"
#include "layoutlines.h"
#include "scripted.h"
#include "tools/frmImportacao.h"
#include "worksheetfixture.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "shell/windowregistry.h"
#include "tools/registration.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QCloseEvent>
#include <QSpontaneKeyEvent>
#include <QTimer>
#include <QtTest>

using namespace velkor;
using namespace velkor::test;
using namespace Qt::StringLiterals;

namespace {

// The question shown once verification finds no fault: No leaves everything as it was and Yes
// starts the import, as answerDecidesTheImport checks.
const QString Pergunta = u"Verificação concluida. Deseja Importar os dados agora ?"_s;

// A small valid file: a header, one item line with name, PIS and date at their columns, and one
// amendment line under it; imported, it makes one row in Itens and one in Apostilas.
QStringList validFile()
{
    return {benefitHeader(u'1'),
            layoutLine(u"12"_s, {{3, u"MARIA DA SILVA"_s}, {63, Pis1}, {74, u"10/10/2010"_s}}),
            layoutLine(u"13"_s, {{3, u"01/01/2011"_s}})};
}

}  // namespace

class TestFrmImportacao : public QObject {
    Q_OBJECT
    ScriptedServices m_services;
    // Recreated in init and dropped in cleanup, so each test starts from a fresh program folder.
    std::unique_ptr<TempProgramFolder> m_folder;
    // One directory serves the whole test object, so a name written a second time overwrites the
    // earlier file, which answerDecidesTheImport relies on.
    QTemporaryDir m_files;
    // Bytes of every file the recorder was handed, in call order; cleared in init.
    QList<QByteArray> m_imported;

    // Writes bytes to a file in m_files and returns its full path; a failure to open stops the
    // whole run through qFatal instead of failing one test.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the test file");
        f.write(bytes);
        return path;
    }
    // An import pass that leaves the database alone and only appends the file's bytes, so a test
    // sees whether the window started an import and with which bytes.
    frmImportacao::ImportPass recorder()
    {
        return [this](const LayoutFile &file, QWidget *) { m_imported << file.bytes(); };
    }
    static QPushButton *button(QWidget *w, const char *name) { return child<QPushButton>(w, name); }
    // Queues path as the answer to the next file request, then clicks CmdProcurar so the window
    // asks for it; an empty path stands for the user giving up the dialog.
    void choose(frmImportacao &w, const QString &path)
    {
        m_services.files.answers << path;
        QTest::mouseClick(button(&w, "CmdProcurar"), Qt::LeftButton);
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TempProgramFolder>();
        m_imported.clear();
    }
    void cleanup()
    {
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    // Two rounds through open(): the notice must come before the window at each opening, and the
    // window first shows with SSCverificar disabled because no file is chosen yet.
    void noticeAtEveryOpening()
    {
        for (int round = 0; round < 2; ++round) {
            m_services.messages.expect(importNotice());
            bool seen = false;
            inModal([&seen](QWidget *w) {
                seen = w->objectName() == u"frmImportacao"_s && w->windowTitle() == u"Importação"_s
                       && !button(w, "SSCverificar")->isEnabled();
                // Cancelling closes the modal window, which lets open() return and the loop go on.
                QTest::mouseClick(button(w, "CmdCancelar"), Qt::LeftButton);
            });
            frmImportacao::open(nullptr, recorder());
            QVERIFY(seen);
        }
        // Only the first notice is checked in detail: no icon, only Ok, and the text naming what
        // each kind of import replaces.
        QCOMPARE(m_services.messages.shown.at(0).icon, Icon::None);
        QCOMPARE(m_services.messages.shown.at(0).buttons, Buttons::Ok);
        QCOMPARE(m_services.messages.shown.at(0).text,
                 u"Atenção:\n"
                 u"As informações já cadastradas serão substituídas pelas informações da Importação, caso sejam do mesmo:\n"
                 u"- Exercício (para Aposentadorias); \n"
                 u"- Exercício, Cargo/Função e Número de Concurso/Seleção (para Baixas); e\n"
                 u"- Exercício, Cargo/Função e Número de Concurso/Seleção (para Admissões)"_s);
    }

    // The three buttons of the bottom row stand evenly spaced, the last one flush with the frame.
    void buttonRow()
    {
        frmImportacao w;
        w.show();
        const QRect a = button(&w, "SSCverificar")->geometry();
        const QRect b = button(&w, "CmdLayout")->geometry();
        const QRect c = button(&w, "CmdCancelar")->geometry();
        QCOMPARE(a.top(), b.top());
        QCOMPARE(b.top(), c.top());
        // The gap from the first to the second button equals the gap from the second to the third,
        // and the next check keeps that gap above zero.
        QCOMPARE(b.left() - a.right(), c.left() - b.right());
        QVERIFY(b.left() > a.right());
        const QWidget *frame = w.findChild<QWidget *>(u"fraImportacao"_s);
        QVERIFY(frame);
        // The row spans the frame exactly, first button on its left edge and last on its right.
        QCOMPARE(a.left(), frame->geometry().left());
        QCOMPARE(c.right(), frame->geometry().right());
    }

    void choosingAFile()
    {
        frmImportacao w;
        w.show();
        auto *file1 = w.findChild<QLineEdit *>(u"File1"_s);
        QVERIFY(file1);
        const QString path = writeFile(u"planilha.TXT"_s, layoutBytes(validFile()));
        choose(w, path);
        // File1 shows the chosen path in the platform's separators, and a chosen file enables
        // verification.
        QCOMPARE(file1->text(), QDir::toNativeSeparators(path));
        QVERIFY(button(&w, "SSCverificar")->isEnabled());
        choose(w, QString());  // given up: the choice stays
        // chosenFile keeps the path as given, while File1 shows it converted with
        // toNativeSeparators.
        QCOMPARE(w.chosenFile(), path);
        QVERIFY(button(&w, "SSCverificar")->isEnabled());
    }

    void faultyFileNamesTheLine()
    {
        frmImportacao w(nullptr, recorder());
        w.show();
        QStringList lines = validFile();
        // Replaces the item line with one dated 31/02/2010, a date that does not exist, leaving
        // the header and the amendment line as they were.
        lines[1] = layoutLine(u"12"_s, {{3, u"MARIA"_s}, {63, Pis1}, {74, u"31/02/2010"_s}});
        choose(w, writeFile(u"a.txt"_s, layoutBytes(lines)));
        m_services.messages.expect(u"'Data' inválida."_s);
        m_services.messages.expect(u"Data incorreta, verificar.\nLinha 2"_s);
        QTest::mouseClick(button(&w, "SSCverificar"), Qt::LeftButton);
        QVERIFY(m_imported.isEmpty());
        QVERIFY(w.isVisible());
        // shown.at(1) is the second message, the one naming the line, and it carries the critical
        // icon.
        QCOMPARE(m_services.messages.shown.at(1).icon, Icon::Critical);
    }

    // No imports nothing; Yes hands over the bytes that were verified, whatever the file holds by then.
    void answerDecidesTheImport()
    {
        frmImportacao w(nullptr, recorder());
        w.show();
        const QByteArray bytes = layoutBytes(validFile());
        const QString path = writeFile(u"b.txt"_s, bytes);
        choose(w, path);
        // First round: No, so the recorder is never called; the question is a Yes/No box with the
        // question icon.
        m_services.messages.expect(Pergunta, Answer::No);
        QTest::mouseClick(button(&w, "SSCverificar"), Qt::LeftButton);
        QVERIFY(m_imported.isEmpty());
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Question);
        QCOMPARE(m_services.messages.shown.last().buttons, Buttons::YesNo);

        // Second round: while the question is open the file on disk is overwritten, yet the
        // recorder receives the bytes read at verification, so the pass works on the verified copy
        // and not on a fresh read.
        m_services.messages.expect(Pergunta, Answer::Yes, [&] { writeFile(u"b.txt"_s, "lixo"); });
        QTest::mouseClick(button(&w, "SSCverificar"), Qt::LeftButton);
        QCOMPARE(m_imported, QList<QByteArray>{bytes});
        QVERIFY(w.isVisible());
        // No override cursor is left set once verification and import have returned.
        QVERIFY(!QApplication::overrideCursor());
    }

    void fileGoneBeforeVerifying()
    {
        frmImportacao w(nullptr, recorder());
        w.show();
        const QString path = writeFile(u"c.txt"_s, layoutBytes(validFile()));
        choose(w, path);
        QFile::remove(path);
        m_services.messages.expect(
            u"Erro inesperado na Verificação: 53. Uma informação prevista não foi consistida pelo programa. Linha 1"_s);
        QTest::mouseClick(button(&w, "SSCverificar"), Qt::LeftButton);
        QVERIFY(!QApplication::overrideCursor());
    }

    // From the main window's command: the notice, then the window that imports into the body.
    void importsIntoTheSelectedBody()
    {
        // Opens the database, adds body 0000000007 and makes it the current one, so the import
        // writes under that code.
        m_folder->openState();
        state().db().execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES ('0000000007', 'CAMARA')");
        state().CodigoOrgaoAtual = u"0000000007"_s;
        // Registers the tool windows so the window can be opened by name, as the main window's
        // command does.
        registerToolWindows();
        QVERIFY(hasWindow(u"frmImportacao"_s));
        const QString path = writeFile(u"d.txt"_s, layoutBytes(validFile()));
        // Queued before opening, because the click on CmdProcurar happens inside the modal
        // callback.
        m_services.files.answers << path;
        m_services.messages.expect(importNotice());
        m_services.messages.expect(Pergunta, Answer::Yes);
        m_services.messages.expect(u"Importação efetuada com sucesso!"_s);
        bool open = false;
        // Inside the modal window: choose, verify and answer Yes, note that the window is still
        // open after the success message, then cancel so openWindow returns.
        inModal([&open](QWidget *w) {
            QTest::mouseClick(button(w, "CmdProcurar"), Qt::LeftButton);
            QTest::mouseClick(button(w, "SSCverificar"), Qt::LeftButton);
            open = w->isVisible();
            QTest::mouseClick(button(w, "CmdCancelar"), Qt::LeftButton);
        });
        openWindow(u"frmImportacao"_s, nullptr);
        QVERIFY(open);
        // The last message, the success one, carries the exclamation icon.
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Exclamation);
        // One item under the selected body and one amendment: the rows of validFile, written under
        // CodigoOrgaoAtual.
        QCOMPARE(state().db().query(u"SELECT count(*) AS n FROM Itens WHERE CodigoOrgao = '0000000007'").first().number(u"n"), 1);
        QCOMPARE(state().db().query(u"SELECT count(*) AS n FROM Apostilas").first().number(u"n"), 1);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A refused statement names the line in the import's own words; a full disk is named as such.
    // Either way one message, nothing written, no success message.
    void importFailure_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("machine");  // the machine's fault: critical icon; the window's one title either way
        // The refused insert of line 3 is a key failure (3022).
        QTest::newRow("refused statement")
            << u"CREATE TRIGGER falha BEFORE INSERT ON Apostilas BEGIN SELECT RAISE(ABORT, 'x'); END;"_s
            << u"Erro inesperado na Importação: 3022. Uma informação prevista não foi consistida pelo programa. Linha 3"_s
            << false;
        // The setup's %1 takes the current page count, and the message's %1 takes the database
        // path in native separators.
        QTest::newRow("full disk")
            << u"PRAGMA max_page_count = %1"_s
            << u"3026 - Não há espaço no disco para gravar o arquivo \"%1\": libere espaço no disco e tente "
               u"novamente. Nada foi importado."_s
            << true;
    }
    void importFailure()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(bool, machine);
        m_folder->openState();
        state().CodigoOrgaoAtual = u"0000000007"_s;
        frmImportacao w;
        w.show();
        QStringList lines = validFile();
        // Two hundred more item lines with 60-letter names, cycling A to Z, so the pass has to
        // write more than the capped database can hold.
        for (int i = 0; i < 200; ++i)
            lines << layoutLine(u"12"_s, {{3, QString(60, QChar(u'A' + i % 26))}, {63, Pis1}, {74, u"10/10/2010"_s}});
        choose(w, writeFile(u"e.txt"_s, layoutBytes(lines)));
        m_services.messages.expect(Pergunta, Answer::Yes);
        // No room for a page more than the database holds.
        const QString pages = state().db().query(u"PRAGMA page_count").first().at(0).toString();
        // Applied only after the file is chosen and the answer queued, so the cap or the trigger
        // meets the import pass and nothing before it.
        state().db().executeScript(machine ? setup.arg(pages) : setup);
        // Both failures carry the title Velkor; only the full disk, the machine's fault, carries
        // the critical icon.
        m_services.messages.expect(machine ? message.arg(QDir::toNativeSeparators(state().db().path())) : message)
            .withTitle(u"Velkor"_s)
            .withIcon(machine ? Icon::Critical : Icon::None);
        QTest::mouseClick(button(&w, "SSCverificar"), Qt::LeftButton);
        // Lifts the page cap and drops the trigger so the query below can run; no Planilhas row
        // left means nothing of the failed pass stayed.
        state().db().executeScript(u"PRAGMA max_page_count = 1073741823; DROP TRIGGER IF EXISTS falha;");
        QCOMPARE(state().db().query(u"SELECT count(*) AS n FROM Planilhas").first().number(u"n"), 0);
        QVERIFY(w.isVisible());
    }

    // While the import runs, Esc twice, the close box, Voltar and the window's other buttons do
    // nothing: the import ends, its closing message shows and the window stays open.
    void importCannotBeInterrupted()
    {
        m_folder->openState();
        state().db().execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES ('0000000007', 'CAMARA')");
        state().CodigoOrgaoAtual = u"0000000007"_s;
        QStringList lines{benefitHeader(u'3')};
        // 80000 item lines make the pass long enough for a zero-interval timer to fire several
        // times while it runs.
        for (int i = 0; i < 80000; ++i)
            lines << layoutLine(u"32"_s, {{3, u"PESSOA "_s + QString::number(i)}, {63, Pis1}, {74, u"02/02/2002"_s}});
        frmImportacao w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        choose(w, writeFile(u"grande.txt"_s, layoutBytes(lines)));
        // An answer that must stay unused: it would only be consumed if CmdProcurar asked for a
        // file during the import.
        m_services.files.answers << u"nao-deve-ser-pedido.txt"_s;
        m_services.messages.expect(Pergunta, Answer::Yes);
        m_services.messages.expect(u"Importação efetuada com sucesso!"_s);

        bool poked = false;
        QTimer poke;
        poke.setInterval(0);
        // The timer fires while events are processed during the import; the handler acts once,
        // when the import's progress window is current and already counting.
        connect(&poke, &QTimer::timeout, this, [&] {
            BusyProgress *busy = BusyProgress::current();
            // The bar stands at -1 until the pass counts its first line: the pokes land mid-import.
            if (poked || !busy || busy->objectName() != u"PrgImportacao"_s || busy->value() <= 0)
                return;
            poked = true;
            QTest::keyClick(busy, Qt::Key_Escape);
            QTest::keyClick(busy, Qt::Key_Escape);
            QTest::keyClick(&w, Qt::Key_Escape);
            // The close box: an event from the window system, as QTest delivers its keys.
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            // Delivered through qApp->notify so it reaches the window the way a close from the
            // window system does.
            qApp->notify(&w, &close);
            QTest::mouseClick(button(&w, "CmdCancelar"), Qt::LeftButton);
            QTest::mouseClick(button(&w, "CmdProcurar"), Qt::LeftButton);
            QTest::mouseClick(button(&w, "SSCverificar"), Qt::LeftButton);
            // The progress window is still shown after all those inputs, so none of them ended the
            // pass.
            QVERIFY(busy->isVisible());
        });
        poke.start();
        QTest::mouseClick(button(&w, "SSCverificar"), Qt::LeftButton);
        poke.stop();
        QVERIFY(poked);
        // When the click returns the progress window is gone, the import window is still open and
        // all 80000 items are written.
        QVERIFY(!BusyProgress::current());
        QVERIFY(w.isVisible());
        // The queued answer is still there, so CmdProcurar asked for nothing while busy; it is
        // cleared before cleanup.
        QCOMPARE(m_services.files.answers, QStringList{u"nao-deve-ser-pedido.txt"_s});
        m_services.files.answers.clear();
        QCOMPARE(state().db().query(u"SELECT count(*) AS n FROM Itens WHERE CodigoOrgao = '0000000007'").first().number(u"n"),
                 80000);
        QVERIFY(!QApplication::overrideCursor());
    }

    // While a replaced worksheet's rows are deleted, the progress window names that step and its
    // bar counts the rows deleted; then it goes back to the writing.
    void deletionOfAReplacedWorksheetIsShown()
    {
        m_folder->openState();
        state().db().execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES ('0000000007', 'CAMARA')");
        state().CodigoOrgaoAtual = u"0000000007"_s;
        // Worksheet 1 of kind 1 and exercise 2012 with 2500 items; the file's header replaces it,
        // as the deletion step checked below shows.
        wsfix::addWorksheet(u"0000000007"_s, 1, u"1"_s, u"2012"_s);
        wsfix::addManyItems(u"0000000007"_s, 1, 2500);
        frmImportacao w;
        w.show();
        choose(w, writeFile(u"substitui.txt"_s, layoutBytes(validFile())));
        m_services.messages.expect(Pergunta, Answer::Yes);
        m_services.messages.expect(u"Importação efetuada com sucesso!"_s);

        // What the window shows each time the pass lets it be seen.
        struct Seen {
            QString step;
            int value;
            int maximum;
        };
        // Samples the step, value and maximum of the import's progress window at each timer tick
        // while the click runs.
        QList<Seen> seen;
        QTimer look;
        look.setInterval(0);
        connect(&look, &QTimer::timeout, this, [&] {
            if (BusyProgress *busy = BusyProgress::current(); busy && busy->objectName() == u"PrgImportacao"_s)
                seen << Seen{busy->step(), busy->value(), busy->maximum()};
        });
        look.start();
        QTest::mouseClick(button(&w, "SSCverificar"), Qt::LeftButton);
        look.stop();

        const QString deleting = u"Excluindo a Planilha substituída…"_s;
        // The first sample that names the deletion shows the bar at 0 of the 2500 rows to delete.
        auto first = std::find_if(seen.cbegin(), seen.cend(), [&](const Seen &s) { return s.step == deleting; });
        QVERIFY2(first != seen.cend(), "the deletion was not named");
        QCOMPARE(first->value, 0);
        QCOMPARE(first->maximum, 2500);
        // Every sample taken while the deletion is named keeps 2500 as its maximum.
        auto after = std::find_if(first, seen.cend(), [&](const Seen &s) { return s.step != deleting; });
        QVERIFY(after != seen.cend());
        for (auto s = first; s != after; ++s)
            QCOMPARE(s->maximum, 2500);
        // Named again as the writing, the bar full of the rows deleted.
        QCOMPARE(after->step, u"Importando os dados..."_s);
        QCOMPARE(after->value, 2500);
        // Only the file's single item stays under the body; the 2500 old items are gone.
        QCOMPARE(state().db().query(u"SELECT count(*) AS n FROM Itens WHERE CodigoOrgao = '0000000007'").first().number(u"n"), 1);
    }

    void layoutManual()
    {
        frmImportacao w;
        w.show();
        // CmdLayout asks the documents service to open RUR-Imp.pdf from the program folder.
        QTest::mouseClick(button(&w, "CmdLayout"), Qt::LeftButton);
        QCOMPARE(m_services.documents.opened, QStringList{ProgramFolder::path(u"RUR-Imp.pdf"_s)});
        QFile pdf(QDir(builtProgramFolder()).filePath(u"RUR-Imp.pdf"_s));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The built program folder must hold a real PDF: more than 10000 bytes, starting with the
        // %PDF signature.
        QVERIFY(pdf.size() > 10000);
        QCOMPARE(pdf.read(4), QByteArray("%PDF"));
    }
};

// QTEST_MAIN and not the GUI-less variant, since these tests show widgets.
QTEST_MAIN(TestFrmImportacao)
#include "tst_frmimportacao.moc"
