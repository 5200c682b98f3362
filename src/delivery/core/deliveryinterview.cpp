/*
 * Decides, before a delivery is written, whether the termination worksheets (kinds "8" and "9") of
 * the examined years are present and ticked. When they are not, it asks the user yes/no questions
 * and either records empty declarations or opens termination windows through the host.
 * runTerminationInterview lets a delivery with ticked benefit worksheets and no ticked admission
 * pass at once. Otherwise it runs ruleForYear over 2011 and then 2010 when the previous year is
 * 2011 or earlier, else over the previous year alone. Each rule counts rows with countYear, takes
 * its wording from textsFor and returns a Rule that is mapped to an outcome.
 */
#include "deliveryinterview.h"

#include "common/kinds.h"
#include "common/services.h"

namespace velkor::delivery {
namespace {

// Kind "8" worksheets are entered in TempoWindow and kind "9" in ConcWindow, matching the kind
// each declaration is written for below.
const QString TempoWindow = QStringLiteral("FrmBaixaTempo");
const QString ConcWindow = QStringLiteral("FrmBaixaConc");

// The texts of one examined year. The years 2011 and 2010, examined while the previous year is
// 2011 or earlier, have texts of their own.
struct YearTexts {
    QString selection;
    QString concFirst, concSecond, concRefusal;
    QString tempoFirst, tempoSecond, tempoRefusal;
    QString jointFirst, jointSecond, jointRefusal;
};

YearTexts textsFor(int year, bool early)
{
    const QString y = QString::number(year);
    YearTexts t;
    t.concFirst = QStringLiteral("Houve baixa de Concurso no exercício de ") + y + QStringLiteral("?");
    t.concSecond = QStringLiteral("Deseja lançar a(s) Baixa(s) de Concurso do exercício de ") + y + QStringLiteral(" agora?");
    t.concRefusal = QStringLiteral("O envio do arquivo para o VORDA só poderá ser feito quando a Baixa vazia de Concurso "
                                   "do exercício de ")
                    + y + QStringLiteral(" for informada e selecionada");
    t.tempoSecond = QStringLiteral("Deseja lançar a(s) Baixa(s) de Tempo Determinado do exercício de ") + y
                    + QStringLiteral(" agora?");
    t.tempoRefusal = QStringLiteral("O envio do arquivo para o VORDA só poderá ser feito quando as Baixas de Tempo "
                                    "Determinado e de Concurso do execício de ")
                     + y + QStringLiteral(" forem informadas e selecionadas");
    t.tempoFirst = QStringLiteral("Houve baixa de Tempo Determinado no exercício de ") + y + QStringLiteral("?");
    if (!early) {
        t.selection = QStringLiteral("Favor selecionar todas as Planilhas de Baixa de Tempo Determinado e de Baixa de "
                                     "Concurso do exercício de ")
                      + y;
        t.jointFirst = QStringLiteral("Houve baixa de Tempo Determinado e de Concurso no exercício de ") + y
                       + QStringLiteral("?");
        t.jointSecond = QStringLiteral("Deseja lançar a(s) Baixa(s) de Tempo Determinado no exercício de ") + y
                        + QStringLiteral(" agora?");
        t.jointRefusal = QStringLiteral("O envio do arquivo para o VORDA só poderá ser feito quando as Baixas de Tempo "
                                        "Determinado e de Concurso do execício de '")
                         + y + QStringLiteral("' forem informadas e selecionadas");
        return t;
    }
    t.selection = QStringLiteral("Favor selecionar todas as Planilhas de Baixa de Tempo Determinado e de Baixa de "
                                 "Concurso dos exercícios de 2010 e 2011");
    t.jointFirst = QStringLiteral("Houve baixa de 'Tempo Determinado' e/ou 'Concurso Público' no exercício de ") + y
                   + QStringLiteral("?");
    // In the early years the joint second question builds on the Tempo one; only the verb form
    // differs between 2011 and 2010.
    t.jointSecond = t.tempoSecond + QStringLiteral("\n\n Caso também ")
                    + (year == 2011 ? QStringLiteral("exista(m)") : QStringLiteral("existam"))
                    + QStringLiteral(" baixa(s) de Concurso Público e você ainda não informou, aproveite para "
                                     "informar também e depois volte para gravar o arquivo ao VORDA.");
    if (year == 2011) {
        t.tempoFirst = QStringLiteral("Houve baixa de 'Tempo Determinado' no exercício de 2011?");
        t.jointRefusal = QStringLiteral("A geração do arquivo para entrega ao VORDA só poderá ser feita quando as "
                                        "Baixas (de Tempo Determinado e Concurso Público) do execício de 2011 forem "
                                        "informadas.");
    } else {
        // For 2010 in the early years, the joint refusal reuses the Tempo refusal text.
        t.jointRefusal = t.tempoRefusal;
    }
    return t;
}

// The first question carries a title and no icon, the second a question icon; each counts as true
// only on Yes.
bool firstQuestion(const QString &text)
{
    return showMessage(text, QStringLiteral("ATENÇÃO"), Icon::None, Buttons::YesNo) == Answer::Yes;
}

bool secondQuestion(const QString &text)
{
    return showMessage(text, {}, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

void notice(const QString &text)
{
    showMessage(text, {}, Icon::None, Buttons::Ok);
}

enum class Rule { Passed, End, Restart, WindowsOpened };

struct Counts {
    int all8 = 0, ticked8 = 0, all9 = 0, ticked9 = 0;
};

// Only termination kinds are counted, and any such kind other than "8" counts as "9". An exercise
// that does not parse as an integer is skipped. For example, a ticked kind "8" row in " 2011" and
// an unticked kind "9" row in "2011" give all8 1, ticked8 1, all9 1, ticked9 0.
Counts countYear(const QList<InterviewRow> &rows, int year)
{
    Counts c;
    for (const InterviewRow &r : rows) {
        if (!isTerminationKind(r.kind))
            continue;
        bool ok = false;
        if (r.exercise.trimmed().toInt(&ok) != year || !ok)
            continue;
        if (r.kind == u"8") {
            ++c.all8;
            c.ticked8 += r.ticked ? 1 : 0;
        } else {
            ++c.all9;
            c.ticked9 += r.ticked ? 1 : 0;
        }
    }
    return c;
}

// Declarations in order; any that is not written stops the rule.
Rule declare(InterviewHost &host, int year, std::initializer_list<const char16_t *> kinds)
{
    for (const char16_t *kind : kinds) {
        // AlreadyRecorded means a worksheet appeared meanwhile, so the list must be reloaded. With
        // two kinds, a failure on the second leaves the first declaration written.
        switch (host.declare(QString::number(year), QString::fromUtf16(kind))) {
        case InterviewHost::Declared::Written: break;
        case InterviewHost::Declared::AlreadyRecorded: return Rule::Restart;
        case InterviewHost::Declared::Failed: return Rule::End;
        }
    }
    return Rule::Passed;
}

Rule ruleForYear(const QList<InterviewRow> &rows, int year, bool early, InterviewHost &host)
{
    const YearTexts t = textsFor(year, early);
    const Counts c = countYear(rows, year);
    // With both kinds present, every one must be ticked; otherwise the user is told to select them
    // and nothing is declared.
    if (c.all8 > 0 && c.all9 > 0) {
        if (c.all8 == c.ticked8 && c.all9 == c.ticked9)
            return Rule::Passed;
        notice(t.selection);
        return Rule::End;
    }
    // One kind missing: the question is about that kind alone.
    if (c.all8 > 0 || c.all9 > 0) {
        // conc is true when kind "8" exists, so kind "9" is the missing kind. Answering No means
        // there was none, and an empty declaration of that kind is written.
        const bool conc = c.all8 > 0;
        if (!firstQuestion(conc ? t.concFirst : t.tempoFirst))
            return declare(host, year, {conc ? u"9" : u"8"});
        if (!secondQuestion(conc ? t.concSecond : t.tempoSecond)) {
            notice(conc ? t.concRefusal : t.tempoRefusal);
            return Rule::End;
        }
        host.openTerminationWindow(conc ? ConcWindow : TempoWindow);
        return Rule::WindowsOpened;
    }
    // Neither kind exists. Answering No declares both kinds, "8" first.
    if (!firstQuestion(t.jointFirst))
        return declare(host, year, {u"8", u"9"});
    if (!secondQuestion(t.jointSecond)) {
        notice(t.jointRefusal);
        return Rule::End;
    }
    host.openTerminationWindow(TempoWindow);
    // Only the early 2011 case opens the Conc window as well.
    if (early && year == 2011)
        host.openTerminationWindow(ConcWindow);
    return Rule::WindowsOpened;
}

}  // namespace

InterviewOutcome runTerminationInterview(const QList<InterviewRow> &rows, int previousYear, InterviewHost &host)
{
    // Only ticked rows decide whether this shortcut applies.
    bool benefit = false;
    bool admission = false;
    for (const InterviewRow &r : rows) {
        if (!r.ticked)
            continue;
        benefit = benefit || isBenefitKind(r.kind);
        admission = admission || isAdmissionKind(r.kind);
    }
    if (benefit && !admission)
        return InterviewOutcome::Deliver;

    const bool early = previousYear <= 2011;
    // A previous year of 2015 examines only 2015; 2011 or earlier examines 2011 first, and any
    // outcome other than Passed stops the loop before 2010.
    const QList<int> years = early ? QList<int>{2011, 2010} : QList<int>{previousYear};
    for (int year : years) {
        switch (ruleForYear(rows, year, early, host)) {
        case Rule::Passed: break;
        case Rule::End: return InterviewOutcome::End;
        case Rule::Restart: return InterviewOutcome::Restart;
        // The early years are examined again on the reloaded list; after a later year the
        // user opens the delivery again.
        case Rule::WindowsOpened: return early ? InterviewOutcome::Restart : InterviewOutcome::End;
        }
    }
    // Reached only when every examined year passed.
    return InterviewOutcome::Deliver;
}

}  // namespace velkor::delivery
