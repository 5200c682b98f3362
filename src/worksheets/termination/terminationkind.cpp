/*
 * Builds the two termination kinds, each once, on first use, in a function-local static made by a
 * lambda, and returns references to them. The two differ in captions, field names, column widths,
 * report template, flags, messages, and the order and set of checks that
 * TerminationWindow::consiste runs. terminationKind finds either kind by its code or its window
 * name.
 */
#include "terminationkind.h"

namespace velkor {

namespace {

using C = TerminationCheck;

// This text starts with a line break, so it adds the four-digit hint as a second line under the
// messages it is appended to.
const QString FourDigits = QStringLiteral("\n(Informar o ano da data com quatro dígitos)");

}  // namespace

const TerminationKind &baixaConcursoKind()
{
    // The lambda runs once, on the first call; every later call returns the same object, so
    // callers can keep the reference or a pointer to it.
    static const TerminationKind k = [] {
        TerminationKind t;
        t.code = QStringLiteral("9");
        t.windowName = QStringLiteral("FrmBaixaConc");
        t.frameTitle = QStringLiteral("Baixas (Demissão, Exoneração, Rescisão e Outros) - Concurso");
        t.nameLabelTip = QStringLiteral("Nome do Funcionário/Servidor");
        t.numberLabel = QStringLiteral("&Concurso Nº");
        t.postField = QStringLiteral("txtCargo");
        t.postLabel = QStringLiteral("Cargo");
        t.startField = QStringLiteral("MskAdmissao");
        t.startLabel = QStringLiteral("Data &Admissão");
        t.startTip = QStringLiteral("Informe o ano da Data da 'Admissão' com quatro dígitos");
        t.endField = QStringLiteral("MskDemissao");
        t.endLabel = QStringLiteral("Data da &Baixa");
        // The fourteen columns follow TerminationModel::Column order, which is the order that fill
        // writes cells in. CP and CI have width 0, so the window hides them.
        t.columns = {{{QStringLiteral("Nome"), 4000},
                      {QStringLiteral("Pis/Pasep"), 1500},
                      {QStringLiteral("Dt. Admissão"), 1100},
                      {QStringLiteral("Exerc.Baixa"), 1100},
                      {QStringLiteral("Concurso Nº"), 1500},
                      {QStringLiteral("Cargo"), 3500},
                      {QStringLiteral("Dt. Baixa"), 1100},
                      {QStringLiteral("Observação"), 1100},
                      {QStringLiteral("Elaborador"), 2000},
                      {QStringLiteral("Responsável"), 2000},
                      {QStringLiteral("CP"), 0},
                      {QStringLiteral("CI"), 0},
                      {QStringLiteral("Departamento"), 2000},
                      {QStringLiteral("Processo Interno"), 2000}}};
        t.reportTemplate = QStringLiteral("vkrconcubaixa.rpt");
        // This kind has no PisDuplicate question and checks the termination date before the post.
        // EndInvalid and StartInvalid both come before EndBeforeStart, so the dates are real days
        // before they are compared.
        t.checks = {C::ExerciseMissing, C::ExerciseInvalid, C::ExerciseTooEarly, C::EmptyDeclaration,
                    C::NameMissing,     C::PisMissing,      C::PisInvalid,       C::EndMissing,
                    C::EndInvalid,      C::EndOutOfRange,   C::PostMissing,      C::StartInvalid,
                    C::EndBeforeStart,  C::ExerciseNotEndYear, C::PreparerMissing, C::ResponsibleMissing};
        t.exerciseMissing = QStringLiteral("Favor informar o Exercício");
        t.postMissing = QStringLiteral("Favor informar o Cargo");
        t.endMissing = QStringLiteral("'Data da Baixa' precisa ser preenchida.") + FourDigits;
        t.endInvalid = QStringLiteral("'Data da Baixa' está incorreta") + FourDigits;
        t.endOutOfRange = QStringLiteral("'Data da Baixa' está incorreta");
        t.startInvalid = QStringLiteral("'Data da Admissão' está incorreta.");
        t.endBeforeStart = QStringLiteral("'Data da Baixa' deve ser posterior da 'Data de Admissão'.");
        // A termination date before the start date puts the focus on the admission date field for
        // this kind.
        t.endBeforeStartFocus = t.startField;
        return t;
    }();
    return k;
}

const TerminationKind &baixaTempoKind()
{
    static const TerminationKind k = [] {
        TerminationKind t;
        t.code = QStringLiteral("8");
        t.windowName = QStringLiteral("FrmBaixaTempo");
        t.frameTitle = QStringLiteral("Baixas Tempo Determinado (Demissão, Exoneração, Rescisão e Outros).");
        t.nameLabelTip = QStringLiteral("Nome do Servidor/Funcionário");
        t.numberLabel = QStringLiteral("&Seleção Nº");
        t.postField = QStringLiteral("txtFuncao");
        t.postLabel = QStringLiteral("Função");
        t.startField = QStringLiteral("MskVigenciaDe");
        t.startLabel = QStringLiteral("&Início Vigência Contrato");
        t.startTip = QStringLiteral("Informe o ano da Data do 'Início da Vigência do Contrato' com quatro dígitos");
        t.endField = QStringLiteral("MskDemissaoTDet");
        t.endLabel = QStringLiteral("&Data da Baixa");
        // Same column order as the other kind, with wider number and post columns and narrower
        // department and process columns.
        t.columns = {{{QStringLiteral("Nome do Funcionário"), 4000},
                      {QStringLiteral("PIS/PASEP"), 1500},
                      {QStringLiteral("Iníc. Vig. Contrato"), 1100},
                      {QStringLiteral("Exerc.Baixa"), 1100},
                      {QStringLiteral("Seleção Nº"), 3500},
                      {QStringLiteral("Função"), 4000},
                      {QStringLiteral("Data Baixa"), 1100},
                      {QStringLiteral("Observação"), 1500},
                      {QStringLiteral("Elaborador"), 2000},
                      {QStringLiteral("Responsável"), 2000},
                      {QStringLiteral("CP"), 0},
                      {QStringLiteral("CI"), 0},
                      {QStringLiteral("Departamento"), 1500},
                      {QStringLiteral("Processo Interno"), 1500}}};
        t.reportTemplate = QStringLiteral("vkrtempobaixa.rpt");
        // These two flags are only set here: the list takes the focus again when the window
        // returns, and window events are processed between choosing exercises and running the
        // report.
        t.listFocusOnActivation = true;
        t.eventsAfterSelection = true;
        // This kind also asks about a duplicate PIS/PASEP, and checks the post before the dates.
        t.checks = {C::ExerciseMissing, C::ExerciseInvalid, C::ExerciseTooEarly, C::EmptyDeclaration,
                    C::NameMissing,     C::PisMissing,      C::PisInvalid,       C::PisDuplicate,
                    C::PostMissing,     C::EndMissing,      C::EndInvalid,       C::EndOutOfRange,
                    C::StartInvalid,    C::EndBeforeStart,  C::ExerciseNotEndYear, C::PreparerMissing,
                    C::ResponsibleMissing};
        t.exerciseMissing = QStringLiteral("Favor informar o Exercício.");
        t.postMissing = QStringLiteral("Favor informar a Funcão.");
        t.endMissing = QStringLiteral("'Data da Baixa' precisa ser preenchida") + FourDigits;
        t.endInvalid = QStringLiteral("'Data da Baixa' está incorreta.") + FourDigits;
        t.endOutOfRange = QStringLiteral("'Data da Baixa' está incorreta.");
        t.startInvalid = QStringLiteral("Data 'Vigência do Contrato (Início)' está incorreta.");
        t.endBeforeStart = QStringLiteral("'Data da Baixa' deve ser igual ou posterior da 'Data de início da Vigência'");
        // Here the same failure focuses the termination date field instead of the start date
        // field.
        t.endBeforeStartFocus = t.endField;
        return t;
    }();
    return k;
}

const TerminationKind *terminationKind(const QString &codeOrWindow)
{
    // The two kinds are searched in this order and the first match is returned. Their codes and
    // window names all differ, so one text matches at most one kind.
    for (const TerminationKind *k : {&baixaConcursoKind(), &baixaTempoKind()}) {
        if (k->code == codeOrWindow || k->windowName == codeOrWindow)
            return k;
    }
    return nullptr;
}

}  // namespace velkor
