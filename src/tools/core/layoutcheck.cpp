/*
 * Verifies a layout file line by line and writes nothing. verify resets the pass state and hands
 * each line to checkLine, which reads the kind from the first character and the record type from
 * the second, then routes the line to the checker for its family. After the last line it runs
 * checkEnd over the whole file. Every checker reads fields through LayoutLine and records what it
 * learns in m_s: the open worksheet's kind, declaration and termination years, and classifications
 * seen. On the first broken rule a checker queues messages through fail or date and returns false,
 * which stops the pass; lines must come in file order, since each check depends on what the
 * headers before it set.
 */
#include "layoutcheck.h"

#include "common/checks.h"
#include "common/codederror.h"
#include "common/dates.h"
#include "tools/core/layoutfields.h"

#include <exception>

namespace velkor {

using F = LayoutField;
using R = LayoutRecord;

namespace {

// Text for a failure no rule covers: the error's code, then the line the pass was on.
QString unexpectedText(int code, int line)
{
    return QStringLiteral("Erro inesperado na Verificação: ") + QString::number(code)
           + QStringLiteral(". Uma informação prevista não foi consistida pelo programa. Linha ")
           + QString::number(line);
}

}  // namespace

// The kinds of one worksheet per file: which steps their items take and the texts in which
// the twins differ.
struct BenefitTexts {
    // Pension items need a valid date of the act. AmendedInItem (kind '0') carries its amendment
    // date inside the item itself. Retirement items need exactly one of the date and the
    // registration, and they alone may be followed by amendment lines of type 3.
    enum Family { Pension, AmendedInItem, Retirement };
    QChar kind;
    Family family;
    const char16_t *nameMissing;
    const char16_t *bothGiven;
    const char16_t *dateFailed;
    const char16_t *letters;       // the letters that name the act of the date, or nullptr
    // Shown when the item's letter is not one of letters; null wherever letters is null.
    const char16_t *letterFailed;
};

// The texts and year lists in which the termination twins differ.
struct TerminationTexts {
    QChar kind;
    const char16_t *declExerciseNotNumeric;
    // Pointers to the State lists that collect this kind's declaration and header years, so that
    // one checkDeclaration and one checkTermination serve both kinds '8' and '9'.
    QList<int> LayoutVerifier::State::*declarationYears;
    QList<int> LayoutVerifier::State::*headerYears;
    const char16_t *postMissing;
    bool checksNumber;             // kind "8" requires the selection number
    // True for kind '9': its headers empty Cboverificacao, the list that kind '7' items are
    // checked against for repeated classifications.
    bool clearsClassifications;
    const char16_t *terminationDateFailed;
    const char16_t *startDateText;
    const char16_t *startAfterTermination;
};

namespace {

// Searched by kind in checkLine. '.' and '3' are pensions, '0' amends within the item, and '1',
// '4', '2' and '5' are retirements; only '2' and '5' also require a letter.
const BenefitTexts Benefit[] = {
    {u'.', BenefitTexts::Pension, u"Favor informar o Nome do Servidor ou Funcionário falecido.", nullptr,
     u"Data incorreta, verifique.", nullptr, nullptr},
    {u'3', BenefitTexts::Pension, u"Favor informar o Nome do Servidor ou Funcionário falecido.", nullptr,
     u"Data incorreta, verifique.", nullptr, nullptr},
    {u'0', BenefitTexts::AmendedInItem, u"Favor informar o Nome do Servidor/Funcionário.", nullptr,
     u"Data incorreta, verificar.", nullptr, nullptr},
    {u'1', BenefitTexts::Retirement, u"Favor informar o Nome do Servidor/Funcionário.",
     u" Favor Informar apenas um dos campos: Data da Aposentadoria  ou  Número/Ano do Registro",
     u"Data incorreta, verificar.", nullptr, nullptr},
    {u'4', BenefitTexts::Retirement, u"Favor informar o Nome do Servidor/Funcionário.",
     u" Favor Informar apenas um dos campos: Data da Aposentadoria  ou  Número/Ano do Registro",
     u"Data incorreta, verificar.", nullptr, nullptr},
    {u'2', BenefitTexts::Retirement, u"Favor informar o Nome do Servidor.",
     u"Favor informar apenas um dos campos: Data da Aposentadoria ou Número/Ano do Registro",
     u"Data incorreta, verifique.", u"RT", u"Informe 'R' para Reforma ou 'T' para Transferência, verifique."},
    {u'5', BenefitTexts::Retirement, u"Favor informar o Nome do Servidor/Funcionário.",
     u"Favor informar apenas um dos campos: Data da Aposentadoria  ou  Número/Ano do Registro",
     u"Data incorreta, verifique.", u"AP", u"Informe 'A' para Aposentadoria ou 'P' para Pensão, verifique."},
};

// Index 0 serves kind '8' and index 1 kind '9', as checkLine picks them.
const TerminationTexts Termination[] = {
    {u'8', u"Exercício da baixa deve ser numérico. Verifique.", &LayoutVerifier::State::AnosBaixaVaziaTempo,
     &LayoutVerifier::State::AnosBaixaTempo, u"Favor informar a Função.", true, false,
     u"Data de Demissão incorreta, verifique.", u"'Data da Vigência' inválida.",
     u"Data de Vigência posterior a data de Demissão, verifique."},
    {u'9', u"Exercício da baixa deve ser numérico, verifique.", &LayoutVerifier::State::AnosBaixaVaziaConcurso,
     &LayoutVerifier::State::AnosBaixaConcurso, u"Favor informar o Cargo.", false, true,
     u"Data incorreta, verifique.", u"'Data da Admissão' inválida.",
     u"Data de Admissão posterior a data de Demissão, verifique."},
};

// Turns a null-terminated table text into a QString.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

}  // namespace

VerifyOutcome LayoutVerifier::verifyPath(const QString &path, LayoutFile *file, const LayoutProgress &progress)
{
    // Only a CodedError from reading becomes an outcome here; any other exception leaves this
    // method.
    try {
        *file = LayoutFile::read(path);
    } catch (const CodedError &e) {
        VerifyOutcome o{VerifyOutcome::Result::Unexpected, {}, 1};
        o.messages << Message{unexpectedText(e.code(), 1), QString()};
        return o;
    }
    return verify(*file, progress);
}

VerifyOutcome LayoutVerifier::verify(const LayoutFile &file, const LayoutProgress &progress)
{
    // Reset so one verifier can check several files; NumeroLinha starts again at 1 and
    // PrimeiraLinha at true.
    m_s = State();
    m_messages.clear();
    const int total = file.lineCount();
    VerifyOutcome o;
    try {
        LayoutFile::Cursor lines(file);
        for (int i = 0; lines.next(); ++i) {
            // Reports at i = 0, 2048, 4096 and so on, with the count of lines done before the
            // current one, then once more after the loop with total of total.
            if (progress && i % 2048 == 0)
                progress(i, total);
            if (!checkLine(lines.text())) {
                o.result = VerifyOutcome::Result::Refused;
                o.messages = m_messages;
                // NumeroLinha has not been advanced yet, so it names the refused line.
                o.line = m_s.NumeroLinha;
                return o;
            }
            // Advanced only after a line passes, lines that were passed over included.
            ++m_s.NumeroLinha;
        }
        if (progress)
            progress(total, total);
        // Reached only when every line passed.
        if (!checkEnd()) {
            o.result = VerifyOutcome::Result::Refused;
            o.messages = m_messages;
            o.line = m_s.NumeroLinha;
            return o;
        }
    } catch (const std::exception &e) {
        // A CodedError reports its own code. Any other exception reports UnexpectedFailure, such
        // as the logic_error LayoutLine::raw throws for a field the record lacks.
        const auto *coded = dynamic_cast<const CodedError *>(&e);
        o.result = VerifyOutcome::Result::Unexpected;
        o.messages = {Message{unexpectedText(coded ? coded->code() : UnexpectedFailure, m_s.NumeroLinha), QString()}};
        o.line = m_s.NumeroLinha;
        return o;
    }
    // After n lines NumeroLinha is n + 1, so this is the last line read; for example, 40 lines
    // give 40.
    o.line = m_s.NumeroLinha - 1;
    return o;
}

// Queues a critical message with the current line number appended after a line break, plus a final
// dot when dot is set. It returns false so that checkers can return its result directly.
bool LayoutVerifier::fail(const QString &text, bool dot)
{
    QString full = text + QStringLiteral("\nLinha ") + QString::number(m_s.NumeroLinha);
    if (dot)
        full += u'.';
    m_messages << Message{full, QString(), Icon::Critical, Buttons::Ok};
    return false;
}

// For the whole-file rules of checkEnd: no line number is appended and no icon is shown.
bool LayoutVerifier::failFile(const QString &text)
{
    m_messages << Message{text, QString(), Icon::None, Buttons::Ok};
    return false;
}

// A bad date queues validaDataMessage(dateText) and returns false. Callers then add their own text
// through fail, so the date message comes first.
bool LayoutVerifier::date(const QString &value, const QString &dateText)
{
    if (isImportDate(value))
        return true;
    m_messages << validaDataMessage(dateText);
    return false;
}

// The exercise must pass isNumeric and must not be later than the current year; a year ahead of
// today's is refused.
bool LayoutVerifier::exerciseSteps(const LayoutLine &l)
{
    const QString exercise = l.raw(F::Exercicio);
    if (!isNumeric(exercise))
        return fail(QStringLiteral("Exercício deve ser numérico, verifique."));
    if (numericValue(exercise) > today().year())
        return fail(QStringLiteral("Exercício informado não permitido."));
    return true;
}

// A blank, non-numeric or check-failing PIS/PASEP refuses the line. On a failed check, the
// status's own message is queued before the generic one.
bool LayoutVerifier::pisSteps(const LayoutLine &l)
{
    const QString pis = l.trimmed(F::Documento);
    if (pis.isEmpty())
        return fail(QStringLiteral("Favor informar o Pis/Pasep."));
    if (!isNumeric(pis))
        return fail(QStringLiteral("Pis/Pasep informado incorretamente, verifique."));
    const PisStatus status = checkPisPasep(pis);
    if (status != PisStatus::Ok) {
        m_messages << pisPasepMessage(status);
        return fail(QStringLiteral("Pis/Pasep incorreto, verifique."));
    }
    return true;
}

// Called by every worksheet header once its checks pass. It ends first-line handling, records the
// kind that items must match and clears the declaration and item flags. It also marks the file as
// ending on a header until a later layout line clears the mark.
void LayoutVerifier::openSheet(QChar kind)
{
    m_s.PrimeiraLinha = false;
    m_s.sheetKind = kind;
    m_s.inDeclaration = false;
    m_s.sheetHasItem = false;
    m_s.endsWithHeader = true;
}

// An item or amendment line must land on the worksheet its header opened: not on a
// declaration, not on a worksheet of another kind, and an amendment date only after an item.
bool LayoutVerifier::placeItem(const LayoutLine &l)
{
    if (m_s.inDeclaration)
        return fail(QStringLiteral("Tipo de registro deve ser igual a 1. Verifique."));
    if (l.kind() != m_s.sheetKind)
        return fail(QStringLiteral("Modelo de planilha diferente, verifique. "));
    if (l.record() == R::Amendment && !m_s.sheetHasItem)
        return fail(QStringLiteral("Tipo de registro deve ser 2, verifique. "));
    return true;
}

// Items of the kinds "6" to "9", which follow every header of their worksheet.
bool LayoutVerifier::placeAdmittedItem(const LayoutLine &l)
{
    // severalSheets reads every type but 1 as an item, so this refuses types such as 3 that kinds
    // '6' to '9' have no record for.
    if (m_s.TipoRegistro != 2)
        return fail(QStringLiteral("Tipo de registro incorreto, verifique."));
    return placeItem(l);
}

bool LayoutVerifier::checkLine(const QString &text)
{
    // Position 2 of the first line must hold the type 1 of a header.
    if (m_s.PrimeiraLinha && trimBlanks(field(text, 2, 2)) != u"1")
        return fail(QStringLiteral("Tipo de registro deve ser 1 (um) para a primeira linha, verifique."));
    m_s.ModeloLinha = text.isEmpty() ? QChar() : text.at(0);
    const QChar type = text.size() > 1 ? text.at(1) : QChar();
    // A missing or non-digit second character becomes type 0, which fails the type checks of
    // items.
    m_s.TipoRegistro = (type >= u'0' && type <= u'9') ? type.unicode() - u'0' : 0;
    // Characters above '9' refuse the line; any other character outside the eleven kinds is passed
    // over just below.
    if (m_s.ModeloLinha > u'9')
        return fail(QStringLiteral("Modelo de Planilha incorreto, verifique."));
    if (!isLayoutKind(m_s.ModeloLinha))
        return true;  // passed over, still counted
    // Cleared by every layout line; openSheet sets it again when the line turns out to be a
    // header.
    m_s.endsWithHeader = false;

    // Until a worksheet header has passed, every line is read as a header.
    const QChar kind = m_s.ModeloLinha;
    const bool first = m_s.PrimeiraLinha;
    // Benefit kinds have one worksheet per file. Only the first line is a header, a type 3 is an
    // amendment and everything else is an item, so a second type 1 line fails the item's type
    // check.
    const R oneSheet = first ? R::Header : m_s.TipoRegistro == 3 ? R::Amendment : R::Item;
    // Kinds '6' to '9' open a new worksheet at each type 1 line; for example "61…" is read as a
    // header and "62…" as an item.
    const R severalSheets = first || m_s.TipoRegistro == 1 ? R::Header : R::Item;
    switch (kind.unicode()) {
    case u'6':
    case u'7':
        return checkAdmission(LayoutLine(text, severalSheets));
    case u'8':
    case u'9': {
        const TerminationTexts &t = Termination[kind == u'8' ? 0 : 1];
        // A declaration is told from a header by its text alone, whatever its type;
        // checkDeclaration then demands type 1.
        if (isDeclarationLine(text))
            return checkDeclaration(LayoutLine(text, R::Declaration), t);
        return checkTermination(LayoutLine(text, severalSheets), t);
    }
    default:
        for (const BenefitTexts &t : Benefit) {
            if (t.kind == kind)
                return checkBenefit(LayoutLine(text, oneSheet), t);
        }
    }
    return true;
}

bool LayoutVerifier::checkBenefit(const LayoutLine &l, const BenefitTexts &t)
{
    if (l.record() == R::Header) {
        if (!exerciseSteps(l))
            return false;
        openSheet(l.kind());
        return true;
    }
    // Only the retirement kinds have amendment lines, so only they accept type 3.
    const bool amendments = t.family == BenefitTexts::Retirement;
    if (m_s.TipoRegistro != 2 && !(amendments && m_s.TipoRegistro == 3))
        return fail(amendments ? QStringLiteral("Tipo de registro deve ser 2 ou 3, verifique. ")
                               : QStringLiteral("Tipo de registro deve ser 2, verifique. "));
    if (!placeItem(l))
        return false;
    if (l.record() == R::Amendment) {
        if (!date(l.trimmed(F::DataApostila), QStringLiteral("'Data da Apostila Retificatória'inválida.")))
            return fail(QStringLiteral("Data incorreta, verifique."));
        return true;
    }
    if (l.trimmed(F::Nome).isEmpty())
        return fail(s(t.nameMissing));
    if (!pisSteps(l))
        return false;
    const QString act = l.trimmed(F::DataUm);
    // The pension layout has no Registro field, and raw would throw for it.
    const QString registration = t.family == BenefitTexts::Pension ? QString() : l.raw(F::Registro);
    const QString dateText = QStringLiteral("'Data' inválida.");
    const QString badRegistration = QStringLiteral("Número/Ano do Registro incorreto, verifique.");
    const QString neither = QStringLiteral("Favor informar um dos campos: Data da Aposentadoria  ou  Número/Ano do Registro");
    switch (t.family) {
    case BenefitTexts::Pension:
        if (!date(act, dateText))
            return fail(s(t.dateFailed));
        break;
    case BenefitTexts::AmendedInItem: {
        // Neither the date of the act nor the registration is required; the amendment date is.
        const QString amended = l.trimmed(F::DataApostila);
        // A date shorter than the ten positions of its field counts as not given.
        if (amended.size() < 10)
            return fail(neither);
        if (!date(amended, dateText))
            return fail(QStringLiteral("Data Apostila Retificatória incorreta, verificar."));
        if (!act.isEmpty() && !date(act, dateText))
            return fail(s(t.dateFailed));
        // A registration, when given, must be numeric and fill at least five of its nine
        // positions.
        if (!trimBlanks(registration).isEmpty() && (!isNumeric(registration) || registration.size() < 5))
            return fail(badRegistration);
        // The remark ends where the amendment date begins; text after the date would be lost.
        if (!l.trimmed(F::AposApostila).isEmpty())
            return fail(QStringLiteral("Observação informada após a Data Apostila Retificatória, verifique."));
        break;
    }
    case BenefitTexts::Retirement: {
        // Exactly one of the date of the act and the registration.
        const bool registered = numericValue(registration) > 0;
        if (act.isEmpty() && !registered)
            return fail(neither);
        if (!act.isEmpty() && registered)
            return fail(s(t.bothGiven));
        if (!act.isEmpty()) {
            if (!date(act, dateText))
                return fail(s(t.dateFailed));
            if (t.letters) {
                // Kinds '2' and '5' also need one letter from their pair. It is upper-cased first,
                // so 'r' passes for kind '2'.
                const QString letter = l.trimmed(F::Letra).toUpper();
                if (letter.size() != 1 || !s(t.letters).contains(letter))
                    return fail(s(t.letterFailed));
            }
        } else if (!isNumeric(registration) || registration.size() < 5) {
            return fail(badRegistration);
        }
        break;
    }
    }
    // Lets amendment lines follow this item.
    m_s.sheetHasItem = true;
    return true;
}

bool LayoutVerifier::checkAdmission(const LayoutLine &l)
{
    const bool seven = l.kind() == u'7';
    if (l.record() == R::Header) {
        if (!exerciseSteps(l))
            return false;
        if (seven) {
            if (l.trimmed(F::Numero).isEmpty())
                return fail(QStringLiteral("Favor informar o Número do Concurso."));
            if (!date(l.trimmed(F::DataHomologacao), QStringLiteral("'Data da Homologação' Inválida.")))
                return fail(QStringLiteral("Data incorreta, verifique."));
            if (l.trimmed(F::Cargo).isEmpty())
                return fail(QStringLiteral("Favor informar o Cargo."));
            if (!l.trimmed(F::Vagas).isEmpty() && !isNumeric(l.raw(F::Vagas)))
                return fail(QStringLiteral("Número de Vagas incorreto, verifique."));
            if (!date(l.trimmed(F::DataInicioValidade), QStringLiteral("'Prazo Inicial' incorreto.")))
                return fail(QStringLiteral("Data incorreta, verifique."));
            const QString extended = l.trimmed(F::DataFinalValidade);
            if (!extended.isEmpty() && !date(extended, QStringLiteral("'Data da Prorrogação' Inválida.")))
                return fail(QStringLiteral("Data incorreta, verifique."));
            // Each kind '7' header starts a fresh list, so a classification must be unique within
            // its worksheet only.
            m_s.Cboverificacao.clear();
        } else {
            if (l.trimmed(F::Cargo).isEmpty())
                return fail(QStringLiteral("Favor informar a Função."));
            if (l.trimmed(F::Numero).isEmpty())
                return fail(QStringLiteral("Favor informar o Número de Seleção."));
            const QString term = l.raw(F::Prazo);
            if (!term.isEmpty() && !isNumeric(term))
                return fail(QStringLiteral("Prazo Máximo incorreto, verifique."));
        }
        openSheet(l.kind());
        return true;
    }
    if (!placeAdmittedItem(l))
        return false;
    if (seven) {
        // Repeats are found by the field's text as written.
        const QString place = l.raw(F::Classificacao);
        if (!isNumeric(place))
            return fail(QStringLiteral("Número de Classificação incorreto, verifique."));
        if (m_s.Cboverificacao.contains(place))
            return fail(QStringLiteral(" Classificação já Cadastrada."));
        m_s.Cboverificacao << place;
    }
    if (l.trimmed(F::Nome).isEmpty())
        return fail(QStringLiteral("Favor informar o Nome do Admitido."));
    if (!pisSteps(l))
        return false;
    const QString start = l.trimmed(F::DataUm);
    if (!date(start, seven ? QStringLiteral("'Data da Admissão' inválida.") : QStringLiteral("'Data' inválida.")))
        return fail(QStringLiteral("Data incorreta, verifique."));
    if (!seven) {
        // Kind '6' items may carry a second, optional date.
        const QString end = l.trimmed(F::DataDois);
        if (!end.isEmpty() && !date(end, QStringLiteral("'Data' inválida.")))
            return fail(QStringLiteral("Data incorreta, verifique."));
    }
    m_s.sheetHasItem = true;
    return true;
}

bool LayoutVerifier::checkDeclaration(const LayoutLine &l, const TerminationTexts &t)
{
    // A declaration must be a header line. The messages up to the exercise checks end in a dot;
    // those for the signatories do not.
    if (trimBlanks(field(l.text(), 2, 2)) != u"1")
        return fail(QStringLiteral("Tipo de registro deve ser igual a 1. Verifique."), true);
    const QString exercise = l.raw(F::Exercicio);
    if (!isNumeric(exercise))
        return fail(s(t.declExerciseNotNumeric), true);
    const qint64 year = numericValue(exercise);
    if (year > today().year())
        return fail(QStringLiteral("Exercício da baixa informado não permitido."), true);
    // Exercise 2009 is refused and 2010 is accepted.
    if (year < 2010)
        return fail(QStringLiteral("Não é necessário informar baixa anterior a 2010."), true);
    if (l.trimmed(F::Elaborador).isEmpty())
        return fail(QStringLiteral("Favor informar o Elaborador."));
    if (l.trimmed(F::Responsavel).isEmpty())
        return fail(QStringLiteral("Favor informar o Responsável pelas informações."));
    (m_s.*t.declarationYears) << int(year);
    m_s.inDeclaration = true;  // a declaration carries no items
    // openSheet is not called, so the worksheet kind, PrimeiraLinha and endsWithHeader stay as
    // they were; a file may therefore end on a declaration. Items after it fail in placeItem.
    m_s.sheetHasItem = false;
    return true;
}

bool LayoutVerifier::checkTermination(const LayoutLine &l, const TerminationTexts &t)
{
    if (l.record() == R::Header) {
        // Kept as written, before its checks, to compare with each item's termination date.
        m_s.ExercicioBaixa = l.raw(F::Exercicio);
        if (!exerciseSteps(l))
            return false;
        if (l.trimmed(F::Cargo).isEmpty())
            return fail(s(t.postMissing));
        if (t.checksNumber && l.trimmed(F::Numero).isEmpty())
            return fail(QStringLiteral("Favor informar o Número de Seleção."));
        if (l.trimmed(F::Elaborador).isEmpty())
            return fail(QStringLiteral("Favor informar o Elaborador."));
        if (l.trimmed(F::Responsavel).isEmpty())
            return fail(QStringLiteral("Favor informar o Responsável pelas informações."));
        if (l.trimmed(F::Demissao).isEmpty())
            return fail(QStringLiteral("Favor informar a Demissão."));
        (m_s.*t.headerYears) << int(numericValue(l.raw(F::Exercicio)));
        if (t.clearsClassifications)
            m_s.Cboverificacao.clear();
        openSheet(l.kind());
        return true;
    }
    if (!placeAdmittedItem(l))
        return false;
    if (l.trimmed(F::Nome).isEmpty())
        return fail(QStringLiteral("Favor informar o Nome do Admitido."));
    if (!pisSteps(l))
        return false;
    const QString terminated = l.trimmed(F::DataDemissao);
    if (terminated.isEmpty())
        return fail(QStringLiteral("Data da Baixa precisa ser informada."));
    if (!date(terminated, QStringLiteral("'Data da Baixa' inválida.")))
        return fail(s(t.terminationDateFailed));
    // The last four characters of the termination date must equal the header's exercise as
    // written; for example, a date ending in 2021 passes only under exercise 2021.
    if (terminated.right(4) != m_s.ExercicioBaixa)
        return fail(QStringLiteral("O Exercício deve ser o mesmo da Data da Baixa"));
    const QString start = l.trimmed(F::DataUm);
    if (!start.isEmpty()) {
        if (!date(start, s(t.startDateText)))
            return fail(QStringLiteral("Data incorreta, verifique."));
        // A start date later than the termination date refuses the line; equal dates pass.
        if (*parseDate(terminated) < *parseDate(start))
            return fail(s(t.startAfterTermination));
    }
    m_s.sheetHasItem = true;
    return true;
}

bool LayoutVerifier::checkEnd()
{
    // Pairs each termination kind's header years with its declaration years.
    const struct {
        QList<int> State::*headers;
        QList<int> State::*declarations;
        const char16_t *text;
    } conflicts[] = {
        {&State::AnosBaixaTempo, &State::AnosBaixaVaziaTempo,
         u"O arquivo contém baixas e baixas vazias de Tempo Determinado para o exercício de "},
        {&State::AnosBaixaConcurso, &State::AnosBaixaVaziaConcurso,
         u"O arquivo contém baixas e baixas vazias de Concurso para o exercício de "},
    };
    for (const auto &c : conflicts) {
        // The first year found in both lists refuses the file.
        for (int year : m_s.*c.headers) {
            if ((m_s.*c.declarations).contains(year))
                return failFile(s(c.text) + QString::number(year) + QStringLiteral(", o que é proibido. Verifique"));
        }
    }
    // NumeroLinha is one past the lines read, so this refuses files of at most one line.
    if (m_s.NumeroLinha <= 2)
        return failFile(QStringLiteral("O arquivo está incompleto. Verifique"));
    // The last layout line was a worksheet header with no item after it.
    if (m_s.endsWithHeader)
        return failFile(QStringLiteral("O arquivo não pode terminar com tipo de registro 1. Verifique"));
    return true;
}

}  // namespace velkor
