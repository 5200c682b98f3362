/*
 * Builds the retirement item windows for the kinds "1", "0" and "4" from one RetirementItemKind,
 * which adds an Emenda 70 flag to the shared ItemKind. retirementItem fills in what all three
 * share: boxes, columns, a sorted amendment list and the Tab order. emenda70() and aposComprev()
 * then change a few settings on copies, and each result lives in a function-local static. On OK,
 * consisteItem checks the entries in a fixed order and stops at the first refusal, and decorate
 * adds the red notices only for Emenda 70.
 */
#include "itemwindows.h"

#include "common/dates.h"
#include "common/ui/fieldchecks.h"
#include "worksheets/itemwindow.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

namespace velkor {

namespace {

// Object name of the single act date box, read by the checks and named as the box to return to.
const QString ActDate = QStringLiteral("MskDataAto");
const QString ActDateWrong = QStringLiteral("'Data do Ato de Aposentadoria' está incorreta.");
const QString Attention = QStringLiteral("Atenção");

// The retirement item: a person with the date of the act, or the court's registration of an
// act already judged, and the amendment dates that followed.
struct RetirementItemKind final : ItemKind {
    // Set only by emenda70(); it makes an amendment date mandatory and turns on the red notices.
    bool emenda70 = false;

    bool consisteItem(ItemWindow &w) const override;
    void decorate(ItemWindow &w) const override;
};

// Unlike the reform checks, the four-digit year rule always applies here. Both the judged rule and
// the request for amendment dates look at the registration's text rather than its value.
bool RetirementItemKind::consisteItem(ItemWindow &w) const
{
    using items::valueIsZero;
    if (!personAccepted(w, QStringLiteral("Servidor/Funcionário é de preenchimento obrigatório.")))
        return false;
    const bool actGiven = !w.isDateBlank(ActDate);
    // A filled act date must pass the form check and then the range check; ValidacaoData2 is not
    // reached when ValidacaoData answers "1".
    if (actGiven) {
        if (ValidacaoData(w.dateField(ActDate), ActDateWrong) == u"1"
            || ValidacaoData2(w.dateField(ActDate), ActDateWrong) == u"1")
            return false;
    }
    QListWidget *amendments = w.amendmentList();
    const bool listed = amendments->count() > 0;
    // For Emenda 70, an empty amendment list is refused before the registration is looked at.
    if (emenda70 && !listed)
        return w.refuse(QStringLiteral("Para Emenda 70, uma Apostila Retificatória é obrigatória."),
                        QStringLiteral("AVISO"), Icon::None, QStringLiteral("MskDataApostila"));

    const QString number = w.value(QStringLiteral("TxtNumeroRegistro"));
    const QString year = w.value(QStringLiteral("TxtAnoRegistro"));
    // Number then year, joined: "12" and "2020" give "122020". The later rules test this string.
    const QString registration = number + year;
    if (!valueIsZero(number) && valueIsZero(year))
        return w.refuse(QStringLiteral("Favor informar o ano do registro."), Attention, Icon::Exclamation,
                        QStringLiteral("TxtAnoRegistro"));
    if (valueIsZero(number) && !valueIsZero(year))
        return w.refuse(QStringLiteral("Favor informar o número do registro."), Attention, Icon::Exclamation,
                        QStringLiteral("TxtNumeroRegistro"));
    // A nonzero year under four characters, such as "98", is refused even though number and year
    // are paired.
    if (!valueIsZero(year) && year.size() < 4)
        return w.refuse(QStringLiteral("Favor informar quatro (4) dígitos para o ano do registro."), Attention,
                        Icon::Exclamation, QStringLiteral("TxtAnoRegistro"));
    // Any non-space text in either registration box counts here, even a 0, together with an act
    // date.
    if (actGiven && !registration.trimmed().isEmpty())
        return w.refuse(QStringLiteral(" Se o Ato já foi julgado, favor preencher apenas o Número de Registro."),
                        QString(), Icon::None, ActDate);
    // Nothing given at all: no act date, no amendment date, and a registration that valueIsZero
    // counts as zero.
    if (!actGiven && !listed && valueIsZero(registration))
        return w.refuse(QStringLiteral(" Alguns campos são de preenchimento obrigatório. "), QString(), Icon::None,
                        ActDate);
    if (listed && valueIsZero(registration) && w.avisoRegistro().isEmpty()) {
        // Once per editing session: the next OK takes the same entries.
        w.setAvisoRegistro(QStringLiteral("X"));
        return w.refuse(QStringLiteral(" Preencha também o Número de Registro se souber."), QStringLiteral("AVISO"),
                        Icon::None, QStringLiteral("TxtNumeroRegistro"));
    }
    // A registration with text but no amendment date asks for one and puts the cursor on the
    // amendment date box.
    if (!registration.trimmed().isEmpty() && !listed)
        return w.refuse(QStringLiteral("Informar Data(s) da Apostila Retificatória."), Attention, Icon::Exclamation,
                        QStringLiteral("MskDataApostila"));
    // Amendment dates are compared only when there is an act date, which has already passed both
    // checks at the top. Unreadable list entries are skipped, and the first earlier entry is
    // selected in the list before the refusal.
    if (actGiven) {
        const QDate act = *parseDate(w.value(ActDate));
        for (int i = 0; i < amendments->count(); ++i) {
            const auto date = parseDate(amendments->item(i)->text());
            if (date && *date < act) {
                amendments->setCurrentRow(i);
                return w.refuse(QStringLiteral("'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data "
                                               "do Ato de Aposentadoria."),
                                Attention, Icon::Critical, QString());
            }
        }
    }
    return true;
}

// Only for Emenda 70: a wrapped notice and a star in the window frame, and a second star in the
// panel. Both stars are named Label5, but they sit under different parents.
void RetirementItemKind::decorate(ItemWindow &w) const
{
    if (!emenda70)
        return;
    auto *notice = redNotice(QStringLiteral("Para Emenda 70, somente preencher o campo 'Data do Ato de Aposentadoria' se "
                                           "o mesmo ainda não foi informado a este Tribunal anteriormente."),
                            w.frame(), 8);
    notice->setObjectName(QStringLiteral("Label4"));
    notice->setWordWrap(true);
    setTwipsGeometry(notice, 7620, 7020, 4155, 645);
    auto *mark = redNotice(QStringLiteral("*"), w.frame(), 18);
    mark->setObjectName(QStringLiteral("Label5"));
    setTwipsGeometry(mark, 7410, 6990, 195, 435);
    // Between the PIS/PASEP box and the date's caption, touching neither.
    auto *fieldMark = redNotice(QStringLiteral("*"), w.panel(), 18);
    fieldMark->setObjectName(QStringLiteral("Label5"));
    setTwipsGeometry(fieldMark, 9030, 45, 150, 435);
}

// Unlike the reform layout, there is a single act date box, placed top right with a caption box
// 420 high against 255 for the other captions.
std::vector<ItemField> retirementFields()
{
    return {
        // The name box leaves the PIS/PASEP number and the act date's two-line caption the room
        // their texts need.
        textItemField("TxtNome", "Nome", {1590, 120, 5265, 0}, QStringLiteral("&Servidor/Funcionário"),
                  {15, 135, 1545, 255}, 60, CharFilter::Letters, true, true),
        textItemField("TxtDocumento", "NumeroDocumento", {7800, 120, 1200, 0}, QStringLiteral("Pis/Pasep"),
                  {6930, 135, 840, 255}, 25, CharFilter::Digits, false, true),
        dateItemField("MskDataAto", "DataUm", {10530, 90, 1185, 0}, QStringLiteral("Data do Ato de Aposentadoria"),
                      {9390, 30, 1110, 420}),
        textItemField("TxtFundamento", "FundamentoLegal", {4890, 660, 3930, 0}, QStringLiteral("&Fundamento Legal"),
                  {2760, 675, 2100, 255}, 50, CharFilter::FreeText, false, true),
        textItemField("TxtProcesso", "Processo", {9660, 630, 2040, 0}, QStringLiteral("Pr&ocesso"),
                  {8880, 645, 750, 255}, 30, CharFilter::FreeText, true, true),
        textItemField("TxtNumeroRegistro", "NumeroRegistro", {4890, 1170, 1215, 0},
                  QStringLiteral("&Número/Ano do registro"), {2760, 1185, 2100, 255}, 5, CharFilter::Digits, false,
                  false),
        textItemField("TxtAnoRegistro", "AnoRegistro", {6210, 1170, 645, 0}, QStringLiteral("/"),
                  {6105, 1185, 105, 255}, 4, CharFilter::Digits, false, false),
        textItemField("TxtObservacao", "Observacao", {7890, 1170, 3840, 0}, QStringLiteral("O&bservação"),
                  {6930, 1185, 930, 255}, 50, CharFilter::FreeText, true, true),
    };
}

// Turns a C array of names into a QStringList, reading each name as Latin-1; the callers take
// count from std::size.
QStringList namesOf(const char *const names[], size_t count)
{
    QStringList list;
    for (size_t i = 0; i < count; ++i)
        list << QLatin1String(names[i]);
    return list;
}

// Shared setup for the three kinds. The amendment list is sorted, and its act-date texts match the
// ones consisteItem uses for the act date.
RetirementItemKind retirementItem(QChar code, const char *window, const QString &caption)
{
    RetirementItemKind k;
    k.code = code;
    k.windowName = QLatin1String(window);
    k.frameCaption = caption;
    k.columns = {{QStringLiteral("Ordem"), 900, QStringLiteral("OrdemClassificacao"), 6},
                 {QStringLiteral("Nome"), 4000, QStringLiteral("Nome"), 0},
                 {QStringLiteral("Pis/Pasep"), 1500, QStringLiteral("NumeroDocumento"), 0}};
    k.fields = retirementFields();
    k.amendments.present = true;
    k.amendments.sorted = true;
    k.amendments.frame = {90, 540, 2565, 1215};
    k.amendments.formMessage = QStringLiteral("'Data da Apostila Retificatória' está incorreta.");
    k.amendments.rangeMessage = k.amendments.formMessage;
    k.amendments.actDates = {{ActDate, ActDateWrong, ActDateWrong,
                              QStringLiteral("'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data do "
                                             "Ato de Aposentadoria.")}};
    // Tab goes from the act date to the amendment date box, then Fundamento; of the amendment
    // buttons, Excluir comes before Incluir.
    static const char *const order[] = {
        "TxtNome",   "TxtDocumento", "MskDataAto", "MskDataApostila",    "TxtFundamento",      "TxtProcesso",
        "TxtNumeroRegistro", "TxtAnoRegistro", "TxtObservacao", "CmdIncluir", "CmdAlterar", "CmdExcluir",
        "CmdSair",   "CmdOK",        "CmdVoltar",  "CmdExcluirApostila", "CmdIncluirApostila", "LstApostilas",
        "LvwItens"};
    k.tabOrder = namesOf(order, std::size(order));
    return k;
}

// Kind "1" uses the shared setup unchanged.
const RetirementItemKind &aposentadoria()
{
    static const RetirementItemKind k =
        retirementItem(u'1', "FrmAposentadoria", QStringLiteral("Aposentadoria"));
    return k;
}

// Kind "0" is the shared setup with the Emenda 70 flag set.
const RetirementItemKind &emenda70()
{
    static const RetirementItemKind k = [] {
        RetirementItemKind d = retirementItem(u'0', "FrmEmenda70", QStringLiteral("Aposentadoria Emenda 70"));
        d.emenda70 = true;
        return d;
    }();
    return k;
}

const RetirementItemKind &aposComprev()
{
    static const RetirementItemKind k = [] {
        RetirementItemKind d =
            retirementItem(u'4', "frmAposComprev", QStringLiteral("Aposentadoria/Comprev Estadual"));
        // Only this kind sets clientHeight.
        d.clientHeight = 7800;
        // Its boxes take whatever is typed: no filter, capitals, trimming or moving keys.
        for (ItemField &f : d.fields) {
            f.filter = CharFilter::Any;
            f.upper = false;
            f.trimOnLeave = false;
            f.keyHandling = false;
        }
        // Here Tab visits the add-amendment button right after the act date, before the amendment
        // date box.
        static const char *const order[] = {
            "TxtNome",       "TxtDocumento", "MskDataAto", "CmdIncluirApostila", "MskDataApostila",
            "TxtFundamento", "TxtProcesso",  "TxtNumeroRegistro", "TxtAnoRegistro", "TxtObservacao",
            "CmdIncluir",    "CmdAlterar",   "CmdExcluir", "CmdSair", "CmdOK", "CmdVoltar", "LstApostilas",
            "CmdExcluirApostila", "LvwItens"};
        d.tabOrder = namesOf(order, std::size(order));
        return d;
    }();
    return k;
}

}  // namespace

// Returns pointers to function-local statics, which stay valid; any code other than '1', '0' or
// '4' gives nullptr.
const ItemKind *retirementItemKind(QChar kindCode)
{
    switch (kindCode.unicode()) {
    case u'1': return &aposentadoria();
    case u'0': return &emenda70();
    case u'4': return &aposComprev();
    default: return nullptr;
    }
}

// An unknown code opens no window and returns false.
bool runItemWindow(QChar kindCode, QWidget *parent)
{
    const ItemKind *kind = retirementItemKind(kindCode);
    return kind ? runItemWindow(*kind, parent) : false;
}

}  // namespace velkor
