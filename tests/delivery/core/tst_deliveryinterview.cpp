/*
 * Drives runTerminationInterview through a table of rows, previous years and scripted dialog
 * answers. Each case checks the outcome the interview returns, the declarations and windows it
 * asks of its host, and the exact messages it shows. Expected messages and their answers are
 * queued on the scripted services before the run, and cleanup hands those services to
 * test::verifyFinished after each row. RecordingHost stands in for the window: it logs each
 * request in call order and answers declarations with a value the case chooses. A last test checks
 * the title, icon and buttons of each message in one three-message dialog.
 */
#include "delivery/core/deliveryinterview.h"
#include "scripted.h"

#include <QtTest>

using namespace velkor;
using namespace velkor::delivery;

namespace {

// Records what the interview asked of its window.
class RecordingHost final : public InterviewHost {
public:
    // Returned by every declare call; interview sets it from the declaring column, so a case can
    // choose Written, AlreadyRecorded or Failed.
    Declared answer = Declared::Written;
    // Each declaration as kind/exercise, so declare("2024", "8") logs "8/2024"; it is compared in
    // order against the declared column.
    QStringList declared;
    QStringList windows;
    Declared declare(const QString &exercise, const QString &kind) override
    {
        declared << kind + QLatin1Char('/') + exercise;
        return answer;
    }
    // Window names in call order; a case that opens nothing expects an empty list.
    void openTerminationWindow(const QString &name) override { windows << name; }
};

// The two text overloads let L mix C string literals, decoded as UTF-8 so accented messages
// compare equal, with QString constants such as JointFirst2011.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
QString text(const QString &s)
{
    return s;
}

// Expands each argument through text into one QStringList in argument order.
template <typename... T>
QStringList L(const T &...texts)
{
    return {text(texts)...};
}

// "kind:exercise:t" for a ticked row, "kind:exercise:-" for an unticked one.
QList<InterviewRow> rowsOf(const QStringList &specs)
{
    QList<InterviewRow> rows;
    for (const QString &s : specs) {
        // Splits on every colon with no checks, so a spec needs at least three fields. Only a
        // third field of exactly "t" ticks the row, so "8:2024:-" or any other marker gives an
        // unticked row.
        const QStringList p = s.split(QLatin1Char(':'));
        rows << InterviewRow{p.at(0), p.at(1), p.at(2) == u"t"};
    }
    return rows;
}

// Questions for the early years, which quote the kind names unlike later years. The 2010 and 2011
// second questions differ in more than the year, so each is written out in full.
const QString JointFirst2011 =
    QStringLiteral("Houve baixa de 'Tempo Determinado' e/ou 'Concurso Público' no exercício de 2011?");
const QString JointFirst2010 =
    QStringLiteral("Houve baixa de 'Tempo Determinado' e/ou 'Concurso Público' no exercício de 2010?");
const QString JointSecond2011 = QStringLiteral(
    "Deseja lançar a(s) Baixa(s) de Tempo Determinado do exercício de 2011 "
    "agora?\n\n Caso também exista(m) baixa(s) de "
    "Concurso Público e você ainda não informou, aproveite para informar "
    "também e depois volte para gravar o arquivo ao "
    "VORDA.");
const QString JointSecond2010 = QStringLiteral(
    "Deseja lançar a(s) Baixa(s) de Tempo Determinado do exercício de 2010 agora?\n\n Caso também existam baixa(s) de "
    "Concurso Público e você ainda não informou, aproveite para informar também e depois volte para gravar o arquivo "
    "ao "
    "VORDA.");

}  // namespace

// Registers both enums with the meta-type system so they can be QTest columns and read back with
// QFETCH.
Q_DECLARE_METATYPE(InterviewOutcome)
Q_DECLARE_METATYPE(InterviewHost::Declared)

class TestDeliveryInterview : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;

private slots:
    // Runs after every test function and after each data row of interview, so the scripted
    // services are checked once per case.
    void cleanup()
    {
        test::verifyFinished(m_services);
    }

    void interview_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("previousYear");
        // The messages in order.
        QTest::addColumn<QStringList>("dialog");
        // One letter per expected message, in the same order: 'S' answers Yes, 'N' answers No, and
        // any other letter OK. For example "SNO" answers three messages.
        QTest::addColumn<QByteArray>("answers");  // S Yes, N No, O OK, one a message
        QTest::addColumn<InterviewHost::Declared>("declaring");
        QTest::addColumn<InterviewOutcome>("outcome");
        QTest::addColumn<QStringList>("declared");
        QTest::addColumn<QStringList>("windows");

        // W, the usual declaration answer, and none, an empty list, keep the rows short.
        const auto W = InterviewHost::Declared::Written;
        const QStringList none;
        // Only kinds 1, 3 and an unticked 8 appear, so the interview must deliver without asking,
        // declaring or opening anything.
        QTest::newRow("benefit kinds only: no question")
            << L("1:2023:t", "3:2022:t", "8:2024:-") << 2024 << none << QByteArray("") << W << InterviewOutcome::Deliver
            << none << none;
        // Kind 7 ticked with neither 8 nor 9 for 2024: one joint question, and No declares kind 8
        // and then kind 9 for 2024 and still delivers.
        QTest::newRow("an admission ticked: joint question, No declares both")
            << L("1:2023:t", "7:2024:t") << 2024
            << L("Houve baixa de Tempo Determinado e de Concurso no exercício de 2024?") << QByteArray("N") << W
            << InterviewOutcome::Deliver << L("8/2024", "9/2024") << none;
        QTest::newRow("only terminations ticked, both kinds present")
            << L("8:2024:t", "9:2024:t", "1:2020:-") << 2024 << none << QByteArray("") << W << InterviewOutcome::Deliver
            << none << none;
        // A duplicate 9:2024 row that is unticked is enough to stop with the selection message,
        // even though another 9:2024 row is ticked.
        QTest::newRow("both kinds present, one unticked: selection message")
            << L("8:2024:t", "9:2024:-", "9:2024:t", "7:2024:t") << 2024
            << L("Favor selecionar todas as Planilhas de Baixa de Tempo Determinado e de Baixa de Concurso do "
                 "exercício de 2024")
            << QByteArray("O") << W << InterviewOutcome::End << none << none;
        // Ticked rows of 2023 do not count for 2024, so this plays out like the case with no
        // termination rows.
        QTest::newRow("other years' terminations do not count")
            << L("8:2023:t", "9:2023:t", "7:2024:t") << 2024
            << L("Houve baixa de Tempo Determinado e de Concurso no exercício de 2024?") << QByteArray("N") << W
            << InterviewOutcome::Deliver << L("8/2024", "9/2024") << none;
        // An unticked 8 row still keeps kind 8 out of the question, which asks only about kind 9
        // and declares only 9/2024 on No.
        QTest::newRow("concurso missing, tempo unticked: No declares concurso")
            << L("8:2024:-", "7:2024:t") << 2024 << L("Houve baixa de Concurso no exercício de 2024?")
            << QByteArray("N") << W << InterviewOutcome::Deliver << L("9/2024") << none;
        QTest::newRow("concurso missing: Yes, Yes opens its window and ends")
            << L("8:2024:t") << 2024
            << L("Houve baixa de Concurso no exercício de 2024?",
                 "Deseja lançar a(s) Baixa(s) de Concurso do exercício de 2024 agora?")
            << QByteArray("SS") << W << InterviewOutcome::End << none << L("FrmBaixaConc");
        QTest::newRow("concurso missing: Yes, No refuses")
            << L("8:2024:t") << 2024
            << L("Houve baixa de Concurso no exercício de 2024?",
                 "Deseja lançar a(s) Baixa(s) de Concurso do exercício de 2024 agora?",
                 "O envio do arquivo para o VORDA só poderá ser feito quando a Baixa vazia de Concurso do "
                 "exercício de 2024 for informada e selecionada")
            << QByteArray("SNO") << W << InterviewOutcome::End << none << none;
        QTest::newRow("tempo missing: Yes, Yes opens its window and ends")
            << L("9:2024:t") << 2024
            << L("Houve baixa de Tempo Determinado no exercício de 2024?",
                 "Deseja lançar a(s) Baixa(s) de Tempo Determinado do exercício de 2024 agora?")
            << QByteArray("SS") << W << InterviewOutcome::End << none << L("FrmBaixaTempo");
        QTest::newRow("tempo missing: Yes, No refuses")
            << L("9:2024:t") << 2024
            << L("Houve baixa de Tempo Determinado no exercício de 2024?",
                 "Deseja lançar a(s) Baixa(s) de Tempo Determinado do exercício de 2024 agora?",
                 "O envio do arquivo para o VORDA só poderá ser feito quando as Baixas de Tempo Determinado e "
                 "de Concurso do execício de 2024 forem informadas e selecionadas")
            << QByteArray("SNO") << W << InterviewOutcome::End << none << none;
        // Here Yes and Yes open only FrmBaixaTempo and end, while the early 2011 case opens both
        // windows and restarts.
        QTest::newRow("both missing: Yes, Yes opens the tempo window only and ends")
            << L("7:2024:t") << 2024
            << L("Houve baixa de Tempo Determinado e de Concurso no exercício de 2024?",
                 "Deseja lançar a(s) Baixa(s) de Tempo Determinado no exercício de 2024 agora?")
            << QByteArray("SS") << W << InterviewOutcome::End << none << L("FrmBaixaTempo");
        QTest::newRow("both missing: Yes, No refuses")
            << L("7:2024:t") << 2024
            << L("Houve baixa de Tempo Determinado e de Concurso no exercício de 2024?",
                 "Deseja lançar a(s) Baixa(s) de Tempo Determinado no exercício de 2024 agora?",
                 "O envio do arquivo para o VORDA só poderá ser feito quando as Baixas de Tempo Determinado e "
                 "de Concurso do execício de '2024' forem informadas e selecionadas")
            << QByteArray("SNO") << W << InterviewOutcome::End << none << none;

        // While the previous year is 2011 or earlier, 2011 and then 2010 are examined.
        QTest::newRow("early: No twice declares four")
            << L("6:2011:t") << 2011 << L(JointFirst2011, JointFirst2010) << QByteArray("NN") << W
            << InterviewOutcome::Deliver << L("8/2011", "9/2011", "8/2010", "9/2010") << none;
        // Previous year 2010 with both 2011 kinds ticked: only the 2010 joint question is asked,
        // and No declares the two 2010 kinds.
        QTest::newRow("early, run in 2011: 2011 first, then 2010")
            << L("6:2010:t", "8:2011:t", "9:2011:t") << 2010 << L(JointFirst2010) << QByteArray("N") << W
            << InterviewOutcome::Deliver << L("8/2010", "9/2010") << none;
        // In the early years Yes and Yes end in Restart rather than End; for 2011 both windows
        // open, tempo first and then concurso.
        QTest::newRow("early 2011: Yes, Yes opens both windows and starts again")
            << L("6:2011:t") << 2011 << L(JointFirst2011, JointSecond2011) << QByteArray("SS") << W
            << InterviewOutcome::Restart << none << L("FrmBaixaTempo", "FrmBaixaConc");
        QTest::newRow("early 2010: Yes, Yes opens the tempo window and starts again")
            << L("6:2011:t", "8:2011:t", "9:2011:t") << 2011 << L(JointFirst2010, JointSecond2010) << QByteArray("SS")
            << W << InterviewOutcome::Restart << none << L("FrmBaixaTempo");
        QTest::newRow("early 2011: joint refusal")
            << L("6:2011:t") << 2011
            << L(JointFirst2011, JointSecond2011,
                 "A geração do arquivo para entrega ao VORDA só poderá ser feita quando as Baixas (de Tempo "
                 "Determinado e Concurso Público) do execício de 2011 forem informadas.")
            << QByteArray("SNO") << W << InterviewOutcome::End << none << none;
        // The 2010 refusal uses the later-year wording, not the 2011 wording of the row above.
        QTest::newRow("early 2010: joint refusal is the tempo refusal")
            << L("6:2011:t", "8:2011:t", "9:2011:t") << 2011
            << L(JointFirst2010, JointSecond2010,
                 "O envio do arquivo para o VORDA só poderá ser feito quando as Baixas de Tempo Determinado e "
                 "de Concurso do execício de 2010 forem informadas e selecionadas")
            << QByteArray("SNO") << W << InterviewOutcome::End << none << none;
        // With 2010 complete and only kind 9 ticked for 2011, the question names the missing kind
        // in quotes, and No declares just 8/2011.
        QTest::newRow("early 2011: tempo question names the kind in quotes")
            << L("9:2011:t", "8:2010:t", "9:2010:t") << 2011
            << L("Houve baixa de 'Tempo Determinado' no exercício de 2011?") << QByteArray("N") << W
            << InterviewOutcome::Deliver << L("8/2011") << none;
        QTest::newRow("early 2010: concurso Yes, Yes starts again")
            << L("8:2011:t", "9:2011:t", "8:2010:t") << 2011
            << L("Houve baixa de Concurso no exercício de 2010?",
                 "Deseja lançar a(s) Baixa(s) de Concurso do exercício de 2010 agora?")
            << QByteArray("SS") << W << InterviewOutcome::Restart << none << L("FrmBaixaConc");
        // In the early years one unticked row gives a selection message that names both exercises.
        QTest::newRow("early: one unticked row of 2010")
            << L("8:2011:t", "9:2011:t", "8:2010:t", "9:2010:-") << 2011
            << L("Favor selecionar todas as Planilhas de Baixa de Tempo Determinado e de Baixa de Concurso dos "
                 "exercícios de 2010 e 2011")
            << QByteArray("O") << W << InterviewOutcome::End << none << none;

        // With AlreadyRecorded, the host's answer to the single declaration turns a No into
        // Restart instead of Deliver.
        QTest::newRow("declaration already recorded: reload and start again")
            << L("9:2024:t", "7:2024:t") << 2024 << L("Houve baixa de Tempo Determinado no exercício de 2024?")
            << QByteArray("N") << InterviewHost::Declared::AlreadyRecorded << InterviewOutcome::Restart << L("8/2024")
            << none;
        // Failed ends after the first declaration: 9/2024 is never declared although the question
        // covered both kinds.
        QTest::newRow("failed declaration ends the command")
            << L("7:2024:t") << 2024 << L("Houve baixa de Tempo Determinado e de Concurso no exercício de 2024?")
            << QByteArray("N") << InterviewHost::Declared::Failed << InterviewOutcome::End << L("8/2024") << none;
    }
    void interview()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, previousYear);
        QFETCH(QStringList, dialog);
        QFETCH(QByteArray, answers);
        QFETCH(InterviewHost::Declared, declaring);
        QFETCH(InterviewOutcome, outcome);
        QFETCH(QStringList, declared);
        QFETCH(QStringList, windows);
        // Checks the table itself: each expected message needs exactly one answer letter.
        QCOMPARE(answers.size(), dialog.size());
        // Every expected message and its answer is queued before the run starts.
        for (int i = 0; i < dialog.size(); ++i) {
            const char a = answers.at(i);
            m_services.messages.expect(dialog.at(i), a == 'S' ? Answer::Yes : a == 'N' ? Answer::No : Answer::Ok);
        }
        RecordingHost host;
        host.answer = declaring;
        // Outcome, declarations and windows are each compared in full, order included.
        QCOMPARE(runTerminationInterview(rowsOf(rows), previousYear, host), outcome);
        QCOMPARE(host.declared, declared);
        QCOMPARE(host.windows, windows);
    }

    // Follows the kind-9 path for 2030, answering Yes and then No, to get three messages of
    // different styles. It then reads them back from shown.
    void questionsCarryTheirTitlesIconsAndButtons()
    {
        m_services.messages.expect(QStringLiteral("Houve baixa de Concurso no exercício de 2030?"), Answer::Yes);
        m_services.messages.expect(
            QStringLiteral("Deseja lançar a(s) Baixa(s) de Concurso do exercício de 2030 agora?"), Answer::No);
        // The closing message is queued with no answer; the checks below expect it to offer only
        // an OK button.
        m_services.messages.expect(
            QStringLiteral("O envio do arquivo para o VORDA só poderá ser feito quando a Baixa "
                           "vazia de Concurso do exercício de 2030 for informada e selecionada"));
        RecordingHost host;
        QCOMPARE(runTerminationInterview(rowsOf(L("8:2030:t")), 2030, host), InterviewOutcome::End);
        const QList<Message> &shown = m_services.messages.shown;
        QCOMPARE(shown.size(), 3);
        // The first question is titled ATENÇÃO with no icon, and both later messages use Velkor.
        // Only the follow-up question carries the question icon.
        QCOMPARE(shown[0].title, QStringLiteral("ATENÇÃO"));
        QCOMPARE(shown[0].icon, Icon::None);
        QCOMPARE(shown[0].buttons, Buttons::YesNo);
        QCOMPARE(shown[1].title, QStringLiteral("Velkor"));
        QCOMPARE(shown[1].icon, Icon::Question);
        QCOMPARE(shown[1].buttons, Buttons::YesNo);
        QCOMPARE(shown[2].title, QStringLiteral("Velkor"));
        QCOMPARE(shown[2].icon, Icon::None);
        QCOMPARE(shown[2].buttons, Buttons::Ok);
    }
};

// Generates main for the test object; the moc include supplies the Q_OBJECT code for a class
// declared in this .cpp file.
QTEST_MAIN(TestDeliveryInterview)
#include "tst_deliveryinterview.moc"
