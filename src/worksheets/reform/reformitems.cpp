/*
 * Builds the item windows for the reform kind "2" and the complementation kind "5" from one
 * ReformItemKind type. reforma() and complementacao() fill in its texts and its two switches. Both
 * start from reformItem, which sets the list, panel, columns, amendment list and Tab order, and
 * both take their boxes from reformFields; each then adds its own messages. On OK, consisteItem
 * runs its checks in a fixed order and stops at the first refusal. decorate adds the heading over
 * the act dates. reformItemKind is the only function outside the anonymous namespace, and it hands
 * out each kind's single static instance by its code.
 */
#include "reformkinds.h"

#include "common/dates.h"
#include "common/ui/fieldchecks.h"
#include "worksheets/itemkind.h"
#include "worksheets/itemwindow.h"

#include <QLabel>
#include <QListWidget>

namespace velkor {

namespace {

// Title passed to refuse for most refusals; the judged, nothing-given and warning cases use other
// titles.
const QString Attention = QStringLiteral("Atenção");
// Second line appended to several date messages, asking for the year in four digits.
const QString FourDigits = QStringLiteral("(Informar o ano da data com quatro dígitos)");

// One of the two act dates: the person is reported by one of them, never both.
struct ActDate {
    // Object name of the date box, used both to read it and to name the box refuse points back to.
    QString field;
    QString formMessage;      // OK: not a real day
    QString rangeMessage;     // OK: outside 1950..2099
    QString precedesMessage;  // OK: a listed amendment date before it
};

// The reform and complementation items: a person with the date of one of two acts, or the
// court's registration of an act already judged, and the amendment dates that followed. The
// two windows differ in their texts and in two checks, held here as data.
struct ReformItemKind final : ItemKind {
    // Text of the LblDataAto label that decorate creates.
    QString heading;                 // above the two act dates
    QString nameMissing;
    // Index 0 is MskDataAto and index 1 is MskDataTransferencia in both kinds; consisteItem
    // prefers index 0 when both are filled.
    ActDate acts[2];
    // Only complementação sets this; it refuses a nonzero registration year shorter than four
    // characters.
    bool yearNeedsFourDigits = false;
    QString bothActs;                // question icon, "Atenção"
    QString judged;                  // no icon, the program's title
    QString nothingGiven;            // no icon, the program's title
    QString warning;                 // once until Voltar
    QString warningTitle;
    QString datesMissing;            // a registration without amendment dates
    // Which registration asks for amendment dates: any character typed, or a value above 0.
    bool datesByRegistrationText = false;

    // Returns true when the entries may be taken; each refusal returns what refuse gives back,
    // after naming the box to correct.
    bool consisteItem(ItemWindow &w) const override;
    void decorate(ItemWindow &w) const override;
};

// The checks run in the order a user meets them: the person, each filled act date's form and
// range, the pairing of registration number and year, the year's length, then the rules that tie
// the act dates, registration and amendment dates together. The first failing check ends the
// method, so later rules may rely on earlier ones having held.
bool ReformItemKind::consisteItem(ItemWindow &w) const
{
    using items::valueIsZero;
    if (!personAccepted(w, nameMissing))
        return false;
    // filled[i] records whether act i was typed, for the later rules that compare the two acts and
    // the registration.
    bool filled[2];
    for (int i = 0; i < 2; ++i) {
        filled[i] = !w.isDateBlank(acts[i].field);
        // A filled date goes first to ValidacaoData for its form, then to ValidacaoData2 for its
        // range, each with its own message. A "1" from either ends the check, and the
        // short-circuit skips the range check when the form check has already failed.
        if (filled[i]
            && (ValidacaoData(w.dateField(acts[i].field), acts[i].formMessage) == u"1"
                || ValidacaoData2(w.dateField(acts[i].field), acts[i].rangeMessage) == u"1"))
            return false;
    }
    const QString number = w.value(QStringLiteral("TxtNumeroRegistro"));
    const QString year = w.value(QStringLiteral("TxtAnoRegistro"));
    // Number and year go together: a number with a year that valueIsZero counts as zero, or a year
    // without a number, is refused, and the cursor goes to the missing half.
    if (!valueIsZero(number) && valueIsZero(year))
        return w.refuse(QStringLiteral("Favor informar o ano do registro."), Attention, Icon::Exclamation,
                        QStringLiteral("TxtAnoRegistro"));
    if (valueIsZero(number) && !valueIsZero(year))
        return w.refuse(QStringLiteral("Favor informar o número do registro."), Attention, Icon::Exclamation,
                        QStringLiteral("TxtNumeroRegistro"));
    // Only in complementação: a year like "98" passes the pairing above but is refused here for
    // having fewer than four characters.
    if (yearNeedsFourDigits && !valueIsZero(year) && year.size() < 4)
        return w.refuse(QStringLiteral("Favor informar quatro (4) dígitos para o ano do registro."), Attention,
                        Icon::Exclamation, QStringLiteral("TxtAnoRegistro"));
    // Two filled act dates are refused before any rule that involves the registration, pointing at
    // the first date.
    if (filled[0] && filled[1]) {
        // A question icon with OK alone, as the court's users know it.
        return w.refuse(bothActs, Attention, Icon::Question, acts[0].field);
    }
    // Number and year are joined into one string: number "12" with year "2020" gives "122020".
    const QString registration = number + year;
    const bool registered = !valueIsZero(registration);
    // An act date together with a registration is refused, and the cursor goes to whichever act
    // date was filled.
    if ((filled[0] || filled[1]) && registered)
        return w.refuse(judged, QString(), Icon::None, filled[0] ? acts[0].field : acts[1].field);
    QListWidget *amendments = w.amendmentList();
    const bool listed = amendments->count() > 0;
    // Nothing given at all: no act date, no amendment date and no registration.
    if (!filled[0] && !filled[1] && !listed && !registered)
        return w.refuse(nothingGiven, QString(), Icon::None, acts[0].field);
    // Amendment dates without a registration draw the warning only once. avisoRegistro is set to
    // "X" first, so the next OK with the same entries skips this branch and goes on.
    if (listed && !registered && w.avisoRegistro().isEmpty()) {
        w.setAvisoRegistro(QStringLiteral("X"));
        return w.refuse(warning, warningTitle, Icon::None, QStringLiteral("TxtNumeroRegistro"));
    }
    // complementação asks for amendment dates as soon as either registration box holds any
    // non-space text, even one valueIsZero treats as zero; reforma asks only when the joined value
    // is not zero.
    const bool asksForDates = datesByRegistrationText ? !registration.trimmed().isEmpty() : registered;
    if (asksForDates && !listed)
        return w.refuse(datesMissing, Attention, Icon::Exclamation, QStringLiteral("MskDataApostila"));
    // Amendment dates are compared with the act date given, the first one when both are.
    const int act = filled[0] ? 0 : filled[1] ? 1 : -1;
    // With no act date there is nothing to compare the amendment dates with, so the entries are
    // taken.
    if (act < 0)
        return true;
    // Reached only after this act date has passed both date checks at the top.
    const QDate actDate = *parseDate(w.value(acts[act].field));
    for (int i = 0; i < amendments->count(); ++i) {
        // List entries that parseDate cannot read are skipped. The first entry earlier than the
        // act date is selected in the list before the refusal, and no box is named. For example,
        // an act on 10 May 2000 and an amendment of 9 May 2000 in row 3 selects row 3.
        const auto date = parseDate(amendments->item(i)->text());
        if (date && *date < actDate) {
            amendments->setCurrentRow(i);
            return w.refuse(acts[act].precedesMessage, Attention, Icon::Critical, QString());
        }
    }
    return true;
}

// Adds the heading label over the two act dates; the label's parent is the item panel, so Qt
// deletes it along with the panel.
void ReformItemKind::decorate(ItemWindow &w) const
{
    auto *label = new QLabel(heading, w.panel());
    label->setObjectName(QStringLiteral("LblDataAto"));
    setTwipsGeometry(label, 90, 585, 2850, 255);
}

// The boxes stand in the order the Tab key visits them: the person, then three columns (the act
// dates, the amendment dates, the registration).
std::vector<ItemField> reformFields(const QString &nameLabel, const QString &firstAct, const QString &secondAct)
{
    // Only the name caption and the two act-date captions differ between kinds. Callers patch
    // single boxes afterwards by index, so this order matters: index 1 must stay TxtDocumento.
    return {
        textItemField("TxtNome", "Nome", {1590, 120, 4900, 0}, nameLabel, {15, 135, 1545, 255}, 60,
                      CharFilter::Letters, true, true),
        textItemField("TxtDocumento", "NumeroDocumento", {7430, 120, 1305, 0}, QStringLiteral("&Pis/Pasep"),
                      {6560, 135, 840, 255}, 25, CharFilter::Digits, false, false),
        dateItemField("MskDataAto", "DataUm", {1740, 1020, 1185, 0}, firstAct, {90, 1035, 1620, 255}),
        dateItemField("MskDataTransferencia", "DataDois", {1740, 1470, 1185, 0}, secondAct, {90, 1485, 1620, 255}),
        textItemField("TxtFundamento", "FundamentoLegal", {7830, 570, 3900, 0}, QStringLiteral("&Fundamento Legal"),
                      {5700, 585, 2100, 255}, 50, CharFilter::FreeText, false, true),
        textItemField("TxtProcesso", "Processo", {7830, 1020, 2040, 0}, QStringLiteral("Pr&ocesso"),
                      {5700, 1035, 2100, 255}, 30, CharFilter::FreeText, true, true),
        textItemField("TxtNumeroRegistro", "NumeroRegistro", {7830, 1470, 1215, 0},
                      QStringLiteral("&Número/Ano do registro"), {5700, 1485, 2100, 255}, 5, CharFilter::Digits,
                      false, false),
        textItemField("TxtAnoRegistro", "AnoRegistro", {9150, 1470, 645, 0}, QStringLiteral("/"),
                      {9045, 1485, 105, 255}, 4, CharFilter::Digits, false, false),
        textItemField("TxtObservacao", "Observacao", {7830, 1920, 3840, 0}, QStringLiteral("O&bservação"),
                      {5700, 1935, 2100, 255}, 50, CharFilter::FreeText, true, true),
    };
}

// Sets what both kinds share, with the name column titled per kind. The amendment list here keeps
// dates in the order they are added, without sorting.
ReformItemKind reformItem(QChar code, const char *window, const QString &caption, const QString &nameColumn)
{
    ReformItemKind k;
    k.code = code;
    k.windowName = QLatin1String(window);
    k.frameCaption = caption;
    k.list = {60, 330, 11805, 4185};
    k.panel = {90, 4560, 11775, 2295};
    k.columns = {{QStringLiteral("Ordem"), 900, QStringLiteral("OrdemClassificacao"), 6},
                 {nameColumn, 4000, QStringLiteral("Nome"), 0},
                 {QStringLiteral("Pis/Pasep"), 1500, QStringLiteral("NumeroDocumento"), 0}};
    k.amendments.present = true;
    k.amendments.sorted = false;
    k.amendments.frame = {3045, 570, 2565, 1215};
    k.amendments.rangeMessage = QStringLiteral("'Data da Apostila Retificatória' está incorreta.");
    // The amendment form message is the range message with the four-digit hint on a second line.
    k.amendments.formMessage = k.amendments.rangeMessage + u'\n' + FourDigits;
    // Tab goes from the act dates to the amendment date box before Fundamento, following the
    // middle column of the layout in reformFields.
    k.tabOrder = {QStringLiteral("TxtNome"),           QStringLiteral("TxtDocumento"),
                  QStringLiteral("MskDataAto"),        QStringLiteral("MskDataTransferencia"),
                  QStringLiteral("MskDataApostila"),   QStringLiteral("TxtFundamento"),
                  QStringLiteral("TxtProcesso"),       QStringLiteral("TxtNumeroRegistro"),
                  QStringLiteral("TxtAnoRegistro"),    QStringLiteral("TxtObservacao"),
                  QStringLiteral("CmdIncluir"),        QStringLiteral("CmdAlterar"),
                  QStringLiteral("CmdExcluir"),        QStringLiteral("CmdSair"),
                  QStringLiteral("CmdOK"),             QStringLiteral("CmdVoltar"),
                  QStringLiteral("CmdIncluirApostila"), QStringLiteral("CmdExcluirApostila"),
                  QStringLiteral("LstApostilas"),      QStringLiteral("LvwItens")};
    return k;
}

// Built once on the first call by the lambda in the static initializer; the language runs that
// initialization only once, even with concurrent callers.
const ReformItemKind &reforma()
{
    static const ReformItemKind k = [] {
        ReformItemKind d = reformItem(u'2', "FrmReforma", QStringLiteral("Reforma/Transferência para a Reserva"),
                                      QStringLiteral("Servidor"));
        d.fields = reformFields(QStringLiteral("&Servidor"), QStringLiteral("Re&forma"),
                                QStringLiteral("&Transferência"));
        // Index 1 is TxtDocumento; this window moves its accelerator from P to e.
        d.fields[1].label = QStringLiteral("Pis/Pas&ep");
        d.heading = QStringLiteral("Data do Ato da:");
        d.nameMissing = QStringLiteral("Nome do Servidor precisa ser preenchido.");
        const QString reform = QStringLiteral("'Data do Ato da Reforma' está incorreta.");
        const QString transfer = QStringLiteral("'Data do Ato da Transferência' está incorreta.");
        // For reforma, each act uses the same text as both its form message and its range message.
        d.acts[0] = {QStringLiteral("MskDataAto"), reform, reform,
                     QStringLiteral("'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data do Ato da "
                                    "Reforma'.")};
        d.acts[1] = {QStringLiteral("MskDataTransferencia"), transfer, transfer,
                     QStringLiteral("'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data do Ato da "
                                    "Transferência'.")};
        // When a date is added the texts are the add-time ones, line breaks and quotes as shown.
        d.amendments.actDates = {
            {QStringLiteral("MskDataAto"), reform + u'\n' + FourDigits, reform,
             QStringLiteral("Data da Apostila Retificatória deve ser igual ou posterior a 'Data do Ato da Reforma'.")},
            {QStringLiteral("MskDataTransferencia"), transfer + QStringLiteral("\n\n") + FourDigits, transfer,
             QStringLiteral("Data da Apostila Retificatória deve ser igual ou posterior a 'Data do Ato da "
                            "Transferência.")},
        };
        // bothActs ends in a line break here, while complementação appends the four-digit hint
        // after its own.
        d.bothActs = QStringLiteral("Favor preencher apenas uma data de Ato:  'Reforma'  ou  'Transferência'.\n");
        d.judged = QStringLiteral("Se o Ato já foi julgado, favor preencher apenas o Número de Registro.");
        d.nothingGiven = QStringLiteral("Alguns campos são de preenchimento obrigatório.");
        d.warning = QStringLiteral("Preencha também o Número de Registro se souber.");
        d.warningTitle = QStringLiteral("AVISO");
        d.datesMissing = QStringLiteral("Informar a data da Apostila Retificatória.");
        return d;
    }();
    return k;
}

// Same pattern as reforma, but with the four-digit year rule and the text-based request for
// amendment dates switched on. Leading and trailing spaces in several texts are kept as written.
const ReformItemKind &complementacao()
{
    static const ReformItemKind k = [] {
        ReformItemKind d = reformItem(u'5', "FrmComplementacao", QStringLiteral("Complementação"),
                                      QStringLiteral("Servidor/Funcionário"));
        d.fields = reformFields(QStringLiteral("&Servidor/Funcionário"), QStringLiteral("&Aposentadoria"),
                                QStringLiteral("&Pensão"));
        // Only in this kind does the PIS/PASEP box trim its text on leaving.
        d.fields[1].trimOnLeave = true;
        d.heading = QStringLiteral("Data do Ato da Complementação de");
        d.nameMissing = QStringLiteral("Nome do Servidor/Funcionário é de preenchimento obrigatório.");
        const QString retirement = QStringLiteral("'Data do Ato da Complementação de Aposentadoria' está incorreta.");
        const QString pension = QStringLiteral("'Data do Ato da Complementação de Pensão' está incorreta.");
        const QString retirementBefore = QStringLiteral(
            "'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data do Ato da Complementação de "
            "Aposentadoria'.");
        const QString pensionBefore = QStringLiteral(
            "'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data do Ato da Complementação de "
            "Pensão'.");
        // Here the form message carries the four-digit hint, and the range message does not.
        d.acts[0] = {QStringLiteral("MskDataAto"), retirement + u'\n' + FourDigits, retirement, retirementBefore};
        d.acts[1] = {QStringLiteral("MskDataTransferencia"), pension + u'\n' + FourDigits, pension, pensionBefore};
        // The amendment list reuses the act texts unchanged, unlike reforma's separate add-time
        // texts.
        for (const ActDate &a : d.acts)
            d.amendments.actDates.push_back({a.field, a.formMessage, a.rangeMessage, a.precedesMessage});
        d.yearNeedsFourDigits = true;
        d.bothActs = QStringLiteral("Favor preencher apenas uma data: Data do Ato da Complementação de "
                                    "'Aposentadoria' ou 'Pensão'.\n")
                     + FourDigits;
        d.judged = QStringLiteral(" Se o Ato já foi julgado, favor preencher apenas o Número de Registro.");
        d.nothingGiven = QStringLiteral(" Alguns campos são de preenchimento obrigatório. ");
        d.warning = QStringLiteral(" Preencha também o Número de Registro se souber.");
        d.warningTitle = QStringLiteral("Aviso");
        d.datesMissing = QStringLiteral("Informar Data(s) da Apostila Retificatória.");
        d.datesByRegistrationText = true;
        // The only tooltip in either kind, on Fundamento Legal.
        d.toolTips = {{QStringLiteral("TxtFundamento"),
                       QStringLiteral("Aposentadoria, artigo da Constituição Estadual ou Constituição Federal.")}};
        return d;
    }();
    return k;
}

}  // namespace

// Maps '2' to reforma and '5' to complementação. The returned pointer refers to a function-local
// static and stays valid for the rest of the program.
const ItemKind *reformItemKind(QChar kindCode)
{
    switch (kindCode.unicode()) {
    case u'2': return &reforma();
    case u'5': return &complementacao();
    default: return nullptr;
    }
}

}  // namespace velkor
