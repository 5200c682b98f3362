/*
 * Defines the item-window behaviour of the two pension worksheet kinds, which differ only in code,
 * window name, caption and the emenda70 flag. pensionItem fills a PensionItemKind with the list
 * columns, the entry fields and their places, the tab order and the tool tips. consisteItem checks
 * an entry through the window's accessors. decorate adds a hidden checkbox and, for Emenda 70, a
 * red note. insertValues appends that checkbox's value to the base values. pensionItemKind hands
 * out one static instance per code, each built on its first call.
 */
#include "pensionkinds.h"

#include "common/ui/fieldchecks.h"
#include "worksheets/itemkind.h"
#include "worksheets/itemwindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

namespace velkor {

namespace {

const QString Attention = QStringLiteral("Atenção");
// The date field's objectName, used both to read the field and to give it the focus back when it
// is refused.
const QString DateField = QStringLiteral("MskDataAto");

// A pension item: the deceased ex-servant, the date of the pension (or of its revision),
// the process of origin and a remark; no amendment dates.
struct PensionItemKind final : ItemKind {
    // Set only on the Emenda 70 instance; decorate adds the red note only when it is true.
    bool emenda70 = false;

    bool consisteItem(ItemWindow &w) const override;
    void decorate(ItemWindow &w) const override;
    items::ItemValues insertValues(const ItemWindow &w) const override;
};

bool PensionItemKind::consisteItem(ItemWindow &w) const
{
    // personAccepted gets the text to show when the name is refused; a false result ends the check
    // with the item not accepted.
    if (!personAccepted(w, QStringLiteral("'Nome do Ex-Servidor/Funcionário' é de preenchimento obrigatório.")))
        return false;
    // The date is needed only while no process is given.
    if (w.isDateBlank(DateField)) {
        // Example: a blank date with process "123" is accepted. A blank date with a process of
        // spaces is refused, and the focus goes to the date.
        if (w.value(QStringLiteral("TxtProcesso")).trimmed().isEmpty())
            return w.refuse(QStringLiteral("A Data precisa ser preenchida."), Attention, Icon::Exclamation, DateField);
        return true;
    }
    // A date that is not blank goes through both checks. The second runs only when the first did
    // not return "1", and either check returning "1" refuses the item.
    const QString wrong = QStringLiteral("'Data está incorreta.");
    return ValidacaoData(w.dateField(DateField), wrong) != u"1" && ValidacaoData2(w.dateField(DateField), wrong) != u"1";
}

void PensionItemKind::decorate(ItemWindow &w) const
{
    // Nothing ticks it: every pension item is stored with 'N'.
    auto *others = new QCheckBox(QStringLiteral("e &outros."), w.panel());
    // Named so that insertValues can find it again with findChild.
    others->setObjectName(QStringLiteral("ChkOutrosBeneficiarios"));
    setTwipsGeometry(others, 7410, 1170, 1095, 285);
    others->hide();
    if (!emenda70)
        return;
    // Placed on the frame rather than the panel, and only on the Emenda 70 kind.
    auto *note = redNotice(QStringLiteral("*Para Emenda 70, somente preencher a data da revisão da pensão."), w.frame());
    note->setObjectName(QStringLiteral("Label4"));
    note->setWordWrap(true);
    setTwipsGeometry(note, 7620, 7020, 4155, 645);
}

items::ItemValues PensionItemKind::insertValues(const ItemWindow &w) const
{
    // When the box cannot be found, the item is stored with 'N', the same as when it is unchecked.
    const auto *others = w.findChild<QCheckBox *>(QStringLiteral("ChkOutrosBeneficiarios"));
    return ItemKind::insertValues(w)
           << items::ItemValue{QStringLiteral("OutrosBeneficiarios"),
                               others && others->isChecked() ? QStringLiteral("S") : QStringLiteral("N")};
}

PensionItemKind pensionItem(QChar code, const char *window, const QString &caption)
{
    PensionItemKind k;
    k.code = code;
    k.windowName = QLatin1String(window);
    k.frameCaption = caption;
    // Each column gives its caption, its width in twips and the stored field; the last number is
    // set only for Ordem.
    k.columns = {{QStringLiteral("Ordem"), 900, QStringLiteral("OrdemClassificacao"), 6},
                 {QStringLiteral("Nome"), 4000, QStringLiteral("Nome"), 0},
                 {QStringLiteral("Pis/Pasep"), 1500, QStringLiteral("NumeroDocumento"), 0}};
    ItemField beneficiary = textItemField("TxtBeneficiario", "Beneficiario", {1890, 1170, 5415, 0},
                                          QStringLiteral("&Beneficiário"), {15, 1185, 1845, 255}, 60,
                                          CharFilter::Any, false, false);
    // Built like the other fields, but kept hidden, out of the tab order below, and without the
    // key handling.
    beneficiary.hidden = true;
    beneficiary.keyHandling = false;
    // Never loaded, so a change must not write its empty text over a beneficiary that came
    // with a restored file.
    beneficiary.updated = false;
    k.fields = {
        textItemField("TxtNome", "Nome", {1890, 120, 5415, 0}, QStringLiteral("&Ex-Servidor/Funcionário"),
                      {15, 135, 1845, 255}, 60, CharFilter::Letters, true, true),
        textItemField("TxtDocumento", "NumeroDocumento", {8250, 120, 1305, 0}, QStringLiteral("&Pis/Pasep"),
                      {7380, 135, 840, 255}, 25, CharFilter::Digits, false, false),
        dateItemField("MskDataAto", "DataUm", {1890, 630, 1185, 0}, QStringLiteral("&Data"), {15, 645, 1845, 255}),
        textItemField("TxtProcesso", "Processo", {4290, 630, 2040, 0}, QStringLiteral("Pr&ocesso"),
                      {3180, 645, 1080, 255}, 30, CharFilter::FreeText, true, true),
        textItemField("TxtObservacao", "Observacao", {7380, 630, 4320, 0}, QStringLiteral("O&bservação"),
                      {6390, 645, 960, 255}, 50, CharFilter::FreeText, true, true),
        beneficiary,
    };
    // TxtBeneficiario is not listed, since it is hidden.
    k.tabOrder = {QStringLiteral("LvwItens"),   QStringLiteral("TxtNome"),    QStringLiteral("TxtDocumento"),
                  QStringLiteral("MskDataAto"), QStringLiteral("TxtProcesso"), QStringLiteral("TxtObservacao"),
                  QStringLiteral("CmdIncluir"), QStringLiteral("CmdAlterar"), QStringLiteral("CmdExcluir"),
                  QStringLiteral("CmdSair"),    QStringLiteral("CmdOK"),      QStringLiteral("CmdVoltar")};
    k.loadToolTips = false;
    k.toolTips = {
        {QStringLiteral("TxtNome"), QStringLiteral("Ao informar 'Nome do Ex-Servidor/Funcionário' evitar abreviaturas.")},
        {QStringLiteral("TxtDocumento"), QStringLiteral("Informe o código do Pis/Pasep'")},
        {QStringLiteral("TxtProcesso"), QStringLiteral("Informe o nº do processo da origem.")},
        {QStringLiteral("CmdOK"), QStringLiteral("Confirmar a Inclusão/Alteração.")},
        {QStringLiteral("CmdAlterar"), QStringLiteral("Alterar informações de lançamento(s).")},
        {QStringLiteral("CmdExcluir"), QStringLiteral("Excluir lançamento(s).")},
        {QStringLiteral("CmdSair"), QStringLiteral("Retornar a tela anterior")},
        {QStringLiteral("CmdIncluir"), QStringLiteral("Incluir lançamento.")},
        {QStringLiteral("CmdVoltar"), QStringLiteral("Voltar a tela anterior")},
    };
    return k;
}

}  // namespace

const ItemKind *pensionItemKind(QChar kindCode)
{
    // Function-local statics are built once, on first call, so the pointers returned stay valid
    // for the rest of the program.
    static const PensionItemKind pensao = pensionItem(u'3', "FrmPensao", QStringLiteral("Pensão Mensal"));
    static const PensionItemKind emenda70 = [] {
        PensionItemKind k = pensionItem(u'.', "FrmEmenda70Pensao", QStringLiteral("Pensão Mensal Emenda 70"));
        k.emenda70 = true;
        return k;
    }();
    // Any other code gives nullptr; the openers in pensionkinds pass only '3' and '.'.
    switch (kindCode.unicode()) {
    case u'3': return &pensao;
    case u'.': return &emenda70;
    default: return nullptr;
    }
}

}  // namespace velkor
