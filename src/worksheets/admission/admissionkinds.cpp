/*
 * Builds the descriptors of the two admission worksheet kinds, "7" and "6", each once, on first
 * use, as a function-local static. Both start from admissionKind, which holds the shared list and
 * header settings. Each then gets its list columns from admissionColumns, its header fields from
 * textField, dateField and the plain standard fields, and its header checks from the standard
 * checks wrapped around the kind's own. Only the concurso kind has date fields and checks that
 * compare dates with each other. It hands the homologation column over when it opens its item
 * window; the tempo kind opens its item window with the parent alone.
 */
#include "admissionkinds.h"

#include "admissionitems.h"
#include "common/dates.h"
#include "worksheets/itemkind.h"
#include "worksheets/worksheetheader.h"

namespace velkor {

namespace {

// Column names of the three concurso dates, used by the date fields, by their checks and by the
// hand-over to the item window.
const QString Homologacao = QStringLiteral("DataHomologacao");
const QString PrazoInicial = QStringLiteral("DataInicioValidade");
const QString PrazoProrrogado = QStringLiteral("DataFinalValidade");

// A text header field; digit-only fields keep their case and blanks. The width is 3600 unless
// given.
HeaderField textField(const char *name, const QString &label, const char *column, int maxLength, CharFilter filter,
                      const QString &toolTip, int width = 3600)
{
    HeaderField f;
    f.objectName = QLatin1String(name);
    f.label = label;
    f.column = QLatin1String(column);
    f.maxLength = maxLength;
    f.filter = filter;
    // Free text and names are typed in capitals and trimmed; numbers are taken as typed.
    f.upper = filter != CharFilter::Digits;
    f.trimOnLeave = filter != CharFilter::Digits;
    f.toolTip = toolTip;
    f.width = width;
    return f;
}

// A masked date field of fixed width 1200; maxLength, filter and the other flags keep their
// HeaderField defaults.
HeaderField dateField(const char *name, const QString &label, const QString &column, const QString &toolTip)
{
    HeaderField f;
    f.objectName = QLatin1String(name);
    f.label = label;
    f.column = column;
    f.type = HeaderField::Type::Date;
    f.toolTip = toolTip;
    f.width = 1200;
    return f;
}

// The plain standard fields with a narrow exercise box.
std::vector<HeaderField> admissionStandardFields()
{
    // Both kinds take entries 0 to 4 of this list, so plainHeaderFields must give at least five
    // fields; front() is the exercise box.
    std::vector<HeaderField> fields = plainHeaderFields();
    fields.front().width = 900;
    return fields;
}

// A check is reported when its predicate returns true: here when the trimmed value is empty, so "
// " counts as empty. Focus is the object name of the field to select.
HeaderCheck emptyText(const QString &column, const QString &message, const char *focus)
{
    return {[column](const WorksheetHeader &h) { return h.value(column).trimmed().isEmpty(); }, message,
            Icon::Information, QLatin1String(focus)};
}

bool blankDate(const WorksheetHeader &h, const QString &column)
{
    // A date counts as blank only while its trimmed text equals the untouched mask.
    return h.value(column).trimmed() == QStringView(EmptyDateMask);
}

bool dateOutOfRange(const WorksheetHeader &h, const QString &column)
{
    // True when the text does not parse as a date or parses to a day outside isDateInRange.
    const std::optional<QDate> d = parseDate(h.value(column));
    return !d || !isDateInRange(*d);
}

// Whether the date of one column comes before that of another; both have passed their checks.
bool dateBefore(const WorksheetHeader &h, const QString &column, const QString &other)
{
    const std::optional<QDate> a = parseDate(h.value(column));
    const std::optional<QDate> b = parseDate(h.value(other));
    // False when either text does not parse, so this check stays silent and leaves the report to
    // the earlier checks. Equal days are not "before", which lets equal dates pass.
    return a && b && *a < *b;
}

// The checks of one masked date: filled (when required), a real day, within 1950..2099.
void addDateChecks(std::vector<HeaderCheck> &checks, const QString &column, const char *focus, const QString &empty,
                   const QString &wrong)
{
    const QString field = QLatin1String(focus);
    // An empty message for a blank date makes the date optional: no blank check is added, and the
    // two later checks skip a blank mask.
    const bool required = !empty.isEmpty();
    if (required)
        checks.push_back({[column](const WorksheetHeader &h) { return blankDate(h, column); }, empty,
                          Icon::Exclamation, field});
    // For a required date this check has no blank guard; the blank check is pushed ahead of it.
    // Both later checks share the same message and the Critical icon.
    checks.push_back({[column, required](const WorksheetHeader &h) {
                          return (required || !blankDate(h, column)) && !isDateReadBack(h.value(column));
                      },
                      wrong, Icon::Critical, field});
    checks.push_back({[column, required](const WorksheetHeader &h) {
                          return (required || !blankDate(h, column)) && dateOutOfRange(h, column);
                      },
                      wrong, Icon::Critical, field});
}

// What both admission kinds share in their list and header.
WorksheetKind admissionKind()
{
    // Settings shared by both kinds; each kind overwrites the ones it changes, such as
    // headerNotFound in tempoKind.
    WorksheetKind k;
    k.exerciseWidth = 8;
    k.openCaption = QStringLiteral("F5-A&brir Planilha");
    k.hintClearedOverPanel = true;
    k.hintWidth = 12000 - 950;  // 950 narrower than the window
    k.headerNotFound = QStringLiteral("Registro não localizado.");
    k.headerOkTip = QStringLiteral("Confirmar Nova Planilha.");
    k.headerBackTip = QStringLiteral("Retornar a tela anterior");
    // A new worksheet counts as a duplicate when these three columns match an existing one; each
    // kind's duplicateMessage names them.
    k.duplicateColumns = {QStringLiteral("Exercicio"), QStringLiteral("CargoFuncao"),
                          QStringLiteral("NumeroConcursoSelecao")};
    // Every insert writes Semestre as an empty text.
    k.insertDefaults = {{QStringLiteral("Semestre"), QStringLiteral("")}};
    return k;
}

// Entry 1 of the standard columns is renamed first and then pushed to position 3 by the insert.
// Example: [A, B, C, ...] becomes [A, second, third, B renamed, C, ...]. standardListColumns must
// give at least two columns.
std::vector<ListColumn> admissionColumns(const ListColumn &second, const ListColumn &third, int exerciseWidth,
                                         int w4, int w5, int w6, int w7)
{
    std::vector<ListColumn> columns = standardListColumns(exerciseWidth, w4, w5, w6, w7);
    columns[1].caption = QStringLiteral("Eleborador");
    columns.insert(columns.begin() + 1, {second, third});
    return columns;
}

}  // namespace

const WorksheetKind &concursoKind()
{
    // Built once; the returned reference stays valid for the rest of the program.
    static const WorksheetKind k = [] {
        WorksheetKind d = admissionKind();
        d.code = QStringLiteral("7");
        d.listWindow = QStringLiteral("FrmConsConcurso");
        d.listTitle = QStringLiteral("Relação de Planilhas - Concurso Público/Processo Seletivo");
        d.frameCaption = QStringLiteral(" Planilha de CONCURSO PÚBLICO/PROCESSO SELETIVO ");
        // Concurso 2500 and Cargo 3000 become columns 2 and 3; 1000 is the exercise width, and the
        // last four numbers are w4 to w7.
        d.columns = admissionColumns({QStringLiteral("Concurso"), 2500, QStringLiteral("NumeroConcursoSelecao")},
                                     {QStringLiteral("Cargo"), 3000, QStringLiteral("CargoFuncao")}, 1000, 2500,
                                     2500, 2500, 2000);
        // Concurso lists number before post; tempo orders the same two columns the other way.
        d.orderBy = {QStringLiteral("Exercicio"), QStringLiteral("NumeroConcursoSelecao"), QStringLiteral("CargoFuncao")};
        d.leaveHint = QStringLiteral("Sair do módulo de CONCURSO PÚBLICO e voltar ao menu principal.");
        d.leaveWritesStatusBar = true;
        d.deleteFailure = QStringLiteral("Falha no módulo de Exclusão de Concurso Público - ");
        d.reportTemplate = QStringLiteral("vkrconcu.rpt");

        d.headerWindow = QStringLiteral("FrmPlaCon");
        d.headerFrameCaption = QStringLiteral("Concurso");
        d.headerFieldLeft = 3000;
        // Entry 0, the exercise, opens the header; entries 1 to 4 follow the kind's own fields.
        const std::vector<HeaderField> standard = admissionStandardFields();
        d.headerFields = {
            standard[0],
            textField("txtSelecao", QStringLiteral("&Concurso Nº:"), "NumeroConcursoSelecao", 20, CharFilter::FreeText,
                      QStringLiteral("Informar o número do Concurso/Processo Seletivo dessa Planilha"), 2400),
            dateField("MskHomologacao", QStringLiteral("&Homologado em:"), Homologacao,
                      QStringLiteral("Informe o ano da data 'Homologação' com quatro dígitos.")),
            textField("txtFuncao", QStringLiteral("Car&go:"), "CargoFuncao", 40, CharFilter::FreeText,
                      QStringLiteral("Informar a Função dessa Planilha")),
            textField("TxtNumVagas", QStringLiteral("Número de &Vagas:"), "NumeroVagas", 5, CharFilter::Digits,
                      QStringLiteral("Informe o número de vagas publicado no Edital"), 900),
            dateField("MskPrazoInicial", QStringLiteral("&Prazo de Validade inicial até:"), PrazoInicial,
                      QStringLiteral("Informe o ano da data 'Prazo de Validade' Inicial com quatro dígitos.")),
            dateField("MskPrazoProrrogado", QStringLiteral("Pra&zo de Validade prorrogado até:"), PrazoProrrogado,
                      QStringLiteral("Informe o ano da data 'Prazo de Validade Prorrogado' com quatro dígitos.")),
            standard[1],
            standard[2],
            standard[3],
            standard[4],
        };
        // Index 4 is TxtNumVagas (exercise, number, homologation, post, vacancies); this index
        // must follow any reordering of the list above.
        d.headerFields[4].numberOnLeave = true;

        const std::vector<HeaderCheck> base = standardHeaderChecks();
        std::vector<HeaderCheck> &checks = d.headerChecks;
        // standardHeaderChecks must give at least four checks: the first two open the list and the
        // other two close it at the end.
        checks = {base[0], base[1]};
        checks.push_back(emptyText(QStringLiteral("NumeroConcursoSelecao"),
                                   QStringLiteral("Favor informar o Número do Concurso."), "txtSelecao"));
        addDateChecks(checks, Homologacao, "MskHomologacao",
                      QStringLiteral("Data 'Homologado em' precisa ser preenchida."),
                      QStringLiteral("Data 'Homologado em' está incorreta."));
        checks.push_back(emptyText(QStringLiteral("CargoFuncao"), QStringLiteral("Favor informar o Cargo."), "txtFuncao"));
        addDateChecks(checks, PrazoInicial, "MskPrazoInicial",
                      QStringLiteral("Data 'Prazo de Validade inicial' precisa ser preenchida."),
                      QStringLiteral("Data 'Prazo de Validade inicial' está incorreta."));
        // An empty QString for the blank message makes the extended validity date optional.
        addDateChecks(checks, PrazoProrrogado, "MskPrazoProrrogado", QString(),
                      QStringLiteral("Data 'Prazo de Validade prorrogado' está incorreta."));
        // Only a filled extension is compared. Example: initial 10/05/2024 and extension
        // 09/05/2024 reports; an extension equal to the initial date passes.
        checks.push_back({[](const WorksheetHeader &h) {
                              return !blankDate(h, PrazoProrrogado) && dateBefore(h, PrazoProrrogado, PrazoInicial);
                          },
                          QStringLiteral("Data 'Prazo de Validade prorrogado' deve ser igual ou posterior a Data 'Prazo "
                                         "de Validade inicial: até'"),
                          Icon::Critical, QStringLiteral("MskPrazoProrrogado")});
        // No blank guard is needed: both dates are required, and dateBefore is false when either
        // does not parse.
        checks.push_back({[](const WorksheetHeader &h) { return dateBefore(h, PrazoInicial, Homologacao); },
                          QStringLiteral("Data 'Prazo de Validade inicial: até' deve ser igual ou posterior a Data de "
                                         "Homologação"),
                          Icon::Critical, QStringLiteral("MskPrazoInicial")});
        checks.push_back(base[2]);
        checks.push_back(base[3]);

        d.duplicateMessage =
            QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Número de Concurso e Cargo. Verifique.");
        // The homologation column is the date this kind hands to its item window through
        // ItemHandOver.
        d.handOverDate = Homologacao;
        d.itemWindow = QStringLiteral("FrmConcurso");
        d.openItems = [](QWidget *parent, const ItemHandOver &handOver) {
            return runItemWindow(concursoItemKind(), parent, handOver);
        };
        return d;
    }();
    return k;
}

const WorksheetKind &tempoKind()
{
    // Built once on first call, like concursoKind, with no date fields and no hand-over.
    static const WorksheetKind k = [] {
        WorksheetKind d = admissionKind();
        d.code = QStringLiteral("6");
        d.listWindow = QStringLiteral("FrmConsTempo");
        d.listTitle = QStringLiteral("Relação de Planilhas - Tempo Determinado");
        d.frameCaption = QStringLiteral(" Planilha de TEMPO DETERMINADO ");
        // Função 3500 and Seleção 3000 become columns 2 and 3; 1100 is the exercise width.
        d.columns = admissionColumns({QStringLiteral("Função"), 3500, QStringLiteral("CargoFuncao")},
                                     {QStringLiteral("Seleção"), 3000, QStringLiteral("NumeroConcursoSelecao")}, 1100,
                                     2000, 2000, 2000, 2000);
        d.orderBy = {QStringLiteral("Exercicio"), QStringLiteral("CargoFuncao"), QStringLiteral("NumeroConcursoSelecao")};
        d.leaveHint = QStringLiteral("Sair do módulo de TEMPO DETERMINADO e voltar ao menu principal.");
        d.deleteFailure = QStringLiteral("Falha no módulo de Exclusão de Tempo Determinado - ");
        d.reportTemplate = QStringLiteral("vkrtempo.rpt");
        // Cleared for this kind only; concursoKind keeps what admissionKind leaves there.
        d.sortFieldUnmarked = QString();

        d.headerWindow = QStringLiteral("FrmPlaTem");
        d.headerFrameCaption = QStringLiteral("Tempo Determinado");
        d.headerFieldLeft = 2400;
        // Overrides the shared text with a lower-case first letter.
        d.headerNotFound = QStringLiteral("registro não localizado.");
        const std::vector<HeaderField> standard = admissionStandardFields();
        HeaderField exercise = standard[0];
        // A copy of the exercise field in which only the tooltip changes.
        exercise.toolTip = QStringLiteral("A partir de 1970.");
        // Digit filter, so the value is neither upper-cased nor trimmed: up to four digits, in a
        // box 900 wide.
        HeaderField prazo = textField("TxtPrazo", QStringLiteral("&Prazo Máximo Permitido:"), "DiasPrazoMaximo", 4,
                                      CharFilter::Digits, QStringLiteral("Informe o número de dias para 'Prazo Máximo'."),
                                      900);
        prazo.numberOnLeave = true;
        prazo.suffix = QStringLiteral("(Em dias)");
        d.headerFields = {
            exercise,
            textField("txtFuncao", QStringLiteral("&Função:"), "CargoFuncao", 40, CharFilter::FreeText,
                      QStringLiteral("Informar a Função para Planilha")),
            textField("txtSelecao", QStringLiteral("Se&leção Nº:"), "NumeroConcursoSelecao", 20, CharFilter::FreeText,
                      QStringLiteral("Informar o Número da Seleção para Planilha"), 2400),
            textField("TxtLei", QStringLiteral("Lei A&utorizadora:"), "LeiAutorizadora", 30, CharFilter::FreeText,
                      QStringLiteral("Informe uma Lei ou Decreto.")),
            prazo,
            standard[1],
            standard[2],
            standard[3],
            standard[4],
        };

        const std::vector<HeaderCheck> base = standardHeaderChecks();
        // Only the two text checks sit between the standard ones; this kind has no date fields to
        // check.
        d.headerChecks = {
            base[0],
            base[1],
            emptyText(QStringLiteral("CargoFuncao"), QStringLiteral("Favor informar a Função."), "txtFuncao"),
            emptyText(QStringLiteral("NumeroConcursoSelecao"), QStringLiteral("Favor informar o número da Selecão."),
                      "txtSelecao"),
            base[2],
            base[3],
        };
        d.duplicateMessage =
            QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Função e Número de Seleção. Verifique.");
        d.itemWindow = QStringLiteral("FrmTempo");
        // Unlike concursoKind, the item window opens with the parent alone, without a hand-over.
        d.openItems = [](QWidget *parent) { return runItemWindow(tempoItemKind(), parent); };
        return d;
    }();
    return k;
}

}  // namespace velkor
