/*
 * Defines the two admission item kinds, "7" for public examination and "6" for fixed term, as
 * ItemKind subclasses. makeConcurso and makeTempo describe the field layout, list columns, tab
 * order and tooltips of each kind, and those descriptions are kept in function-local statics.
 * Validation stops at the first problem, either through refuse with a message and the control to
 * focus, or by returning false after a date check. Both kinds share the name and Pis/Pasep checks.
 * Kind 7 orders its items by classification and refuses a number already in the worksheet; kind 6
 * inserts items with order 0.
 */
#include "admissionitems.h"

#include "common/dates.h"
#include "common/state.h"
#include "common/ui/fieldchecks.h"
#include "worksheets/itemkind.h"
#include "worksheets/itemwindow.h"
#include "worksheets/kinddescriptor.h"

#include <QFrame>
#include <QLabel>

namespace velkor {

namespace {

// These control names are looked up by value, refuse and the date checks, so they must match the
// object names given to the fields in makeConcurso and makeTempo.
const QString Attention = QStringLiteral("Atenção");
const QString Classificacao = QStringLiteral("TxtClassificacao");
const QString Nome = QStringLiteral("TxtNome");
const QString Documento = QStringLiteral("TxtDocumento");
const QString Admissao = QStringLiteral("MskAdmissao");
const QString VigenciaDe = QStringLiteral("MskVigenciaDe");
const QString VigenciaAte = QStringLiteral("MskVigenciaAte");

ItemField textField(const char *name, const char *column, TwipsRect box, const QString &label, TwipsRect labelBox,
                    int maxLength, CharFilter filter)
{
    // Names and remarks are typed in capitals and trimmed when left.
    const bool words = filter == CharFilter::Letters || filter == CharFilter::FreeText;
    // Digit fields such as classification and Pis/Pasep get neither capitals nor trimming from
    // here.
    return textItemField(name, column, box, label, labelBox, maxLength, filter, words, words);
}

// The given fields come first, followed by the same command buttons and item list, in a fixed
// order, for both kinds.
QStringList tabOrder(std::initializer_list<const char *> fields)
{
    QStringList order;
    for (const char *f : fields)
        order << QLatin1String(f);
    order << QStringLiteral("CmdIncluir") << QStringLiteral("CmdAlterar") << QStringLiteral("CmdExcluir")
          << QStringLiteral("CmdSair") << QStringLiteral("CmdOK") << QStringLiteral("CmdVoltar")
          << QStringLiteral("LvwItens");
    return order;
}

// The name and PIS/PASEP checks both kinds run; the PIS/PASEP is required as decided by isMissing.
bool checkNameAndNumber(ItemWindow &w, bool numberMissing)
{
    // A name made only of spaces counts as missing.
    if (w.value(Nome).trimmed().isEmpty())
        return w.refuse(QStringLiteral("Favor informar Nome do Admitido."), Attention, Icon::Exclamation, Nome);
    // The caller decides what counts as missing: kind 7 uses items::valueIsZero, kind 6 only a
    // blank after trimming.
    if (numberMissing)
        return w.refuse(QStringLiteral("Pis/Pasep precisa ser preenchido."), Attention, Icon::Exclamation, Documento);
    // On a failed Pis/Pasep check only the focus is moved here; refuse is not called.
    if (!ConsistePisPasep(w.textField(Documento))) {
        w.focusControl(Documento);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- kind "7"

// A person admitted through a public examination: the classification is the order number,
// unique within the worksheet and kept through deletions.
struct ConcursoItemKind final : ItemKind {
    // Trimmed, then read as a number: " 45 " gives 45, and text that is not a number gives 0.
    static qint64 classification(const ItemWindow &w) { return w.value(Classificacao).trimmed().toLongLong(); }

    bool consisteItem(ItemWindow &w) const override
    {
        // A zero classification is refused as missing.
        if (items::valueIsZero(w.value(Classificacao).trimmed()))
            return w.refuse(QStringLiteral("Favor informar a Classificação do Admitido."), Attention,
                            Icon::Exclamation, Classificacao);
        if (!checkNameAndNumber(w, items::valueIsZero(w.value(Documento))))
            return false;
        const QString hint = QStringLiteral("\n(Informar o ano da data com quatro dígitos)");
        if (w.isDateBlank(Admissao))
            return w.refuse(QStringLiteral("'Data da Admissão' precisa ser preenchida.") + hint, Attention,
                            Icon::Exclamation, Admissao);
        // A result of "1" from either date check refuses the item; the checks are given the
        // message text.
        if (ValidacaoData(w.dateField(Admissao), QStringLiteral("'Data da Admissão' está incorreta.") + hint) == u"1")
            return false;
        if (ValidacaoData2(w.dateField(Admissao), QStringLiteral("'Data da Admissão' está incorreta.")) == u"1")
            return false;
        // Only a header that has just created the worksheet hands its homologation date over.
        const QDate homologation = w.handOver().homologation;
        // Compared only when a homologation date was handed over. An admission on the homologation
        // day passes; one a day earlier is refused.
        if (homologation.isValid() && *parseDate(w.value(Admissao)) < homologation)
            return w.refuse(QStringLiteral("'Data da Admissão' deve ser posterior da 'Data de Homologação'."),
                            Attention, Icon::Critical, Admissao);
        return true;
    }

    bool beforeSave(ItemWindow &w, bool including) const override
    {
        bool taken = false;
        try {
            // When including, no item is excluded. When changing, the item's own code is excluded
            // so its current number does not count as taken.
            taken = items::orderNumberTaken(state().db(), w.body(), w.worksheet(), classification(w),
                                            including ? std::nullopt : std::optional<qint32>(w.changedItemCode()));
        } catch (const DbError &e) {
            // A database failure is shown and the save is refused.
            showDbFailure(e, &w);
            return false;
        }
        if (taken)
            return w.refuse(QStringLiteral("'Número de Classificação já cadastrado."), Attention, Icon::Exclamation,
                            Classificacao);
        return true;
    }

    // New items take their classification as their order.
    std::optional<qint64> insertOrder(const ItemWindow &w) const override { return classification(w); }

    // The classification is stored as its number: "012" is 12.
    items::ItemValues updateValues(const ItemWindow &w) const override
    {
        // Starts from the base kind's values and replaces only the OrdemClassificacao value.
        items::ItemValues values = ItemKind::updateValues(w);
        for (items::ItemValue &v : values) {
            if (v.column == u"OrdemClassificacao")
                v.value = classification(w);
        }
        return values;
    }
};

ConcursoItemKind makeConcurso()
{
    ConcursoItemKind k;
    k.code = u'7';
    k.windowName = QStringLiteral("FrmConcurso");
    k.frameCaption = QStringLiteral("Concurso Público");
    k.columns = {{QStringLiteral("Classificação"), 1300, QStringLiteral("OrdemClassificacao"), 6},
                 {QStringLiteral("Nome"), 5000, QStringLiteral("Nome"), 0},
                 {QStringLiteral("Pis/Pasep"), 1500, QStringLiteral("NumeroDocumento"), 0}};
    ItemField admissao = dateItemField("MskAdmissao", "DataUm", {10560, 150, 1110, 0},
                               QStringLiteral("Data da &Admissão"), {9600, 60, 930, 420});
    k.fields = {
        textField("TxtClassificacao", "OrdemClassificacao", {1140, 150, 900, 0}, QStringLiteral("&Classificação"),
                  {60, 165, 1050, 255}, 6, CharFilter::Digits),
        textField("TxtNome", "Nome", {3480, 150, 4020, 0}, QStringLiteral("&Nome do Admitido"), {2100, 165, 1350, 255},
                  60, CharFilter::Letters),
        textField("TxtDocumento", "NumeroDocumento", {8310, 150, 1260, 0}, QStringLiteral("Pis/Pasep"),
                  {7560, 165, 720, 255}, 25, CharFilter::Digits),
        admissao,
        textField("TxtObservacao", "Observacao", {1140, 750, 6360, 0}, QStringLiteral("O&bservação"),
                  {60, 765, 1050, 255}, 50, CharFilter::FreeText),
    };
    // fields[2] is the Pis/Pasep field: it gets trimming on leave even though its digit filter
    // gives it none from textField.
    k.fields[2].trimOnLeave = true;
    k.tabOrder = tabOrder({"TxtClassificacao", "TxtNome", "TxtDocumento", "MskAdmissao", "TxtObservacao"});
    k.firstField = Classificacao;
    k.loadToolTips = false;
    k.toolTips = {
        {Classificacao, QStringLiteral("Informe o número de classificação do admitido.")},
        {Nome, QStringLiteral("Ao informar 'Nome do Admitido' evitar abreviaturas.")},
        {Documento, QStringLiteral("Informe o código do Pis/Pasep")},
        {Admissao, QStringLiteral("Informe o ano da Data 'Admissão' com quatro dígitos")},
    };
    k.renumberOnDelete = false;
    // Only kind 7 lets the list be sorted by its columns.
    k.sortableColumns = true;
    return k;
}

// ---------------------------------------------------------------- kind "6"

// A person hired for a fixed term: the contract's start and optional end. Items enter with
// order 0; a deletion numbers the rest 1..n.
struct TempoItemKind final : ItemKind {
    bool consisteItem(ItemWindow &w) const override
    {
        if (!checkNameAndNumber(w, w.value(Documento).trimmed().isEmpty()))
            return false;
        const QString startWrong = QStringLiteral("Data 'Vigência do Contrato (Início)' está incorreta.");
        const QString endWrong = QStringLiteral("Data 'Vigência do Contrato (Término)' está incorreta.");
        // The start date is required; a blank end date accepts the item once the start date has
        // passed its checks.
        if (w.isDateBlank(VigenciaDe))
            return w.refuse(QStringLiteral("A Data Início de vigência precisa ser preenchida."), Attention,
                            Icon::Exclamation, VigenciaDe);
        if (ValidacaoData(w.dateField(VigenciaDe), startWrong) == u"1"
            || ValidacaoData2(w.dateField(VigenciaDe), startWrong) == u"1")
            return false;
        if (w.isDateBlank(VigenciaAte))
            return true;
        if (ValidacaoData(w.dateField(VigenciaAte), endWrong) == u"1"
            || ValidacaoData2(w.dateField(VigenciaAte), endWrong) == u"1")
            return false;
        // Equal start and end dates pass; a start after the end is refused.
        if (*parseDate(w.value(VigenciaDe)) > *parseDate(w.value(VigenciaAte)))
            return w.refuse(QStringLiteral("Data 'Vigência do Contrato (Início)' não pode ser posterior a data "
                                           "'Vigência do Contrato (Término)'."),
                            Attention, Icon::Critical, VigenciaDe);
        return true;
    }

    void decorate(ItemWindow &w) const override
    {
        // The heading spans both contract dates: from left 7440, where the Início label starts,
        // across 3690 twips to 11130, just past the Término field's end at 9960 + 1110 = 11070.
        auto *heading = new QLabel(QStringLiteral("Vigência do Contrato"), w.panel());
        heading->setObjectName(QStringLiteral("LblVigencia"));
        heading->setAlignment(Qt::AlignCenter);
        setTwipsGeometry(heading, 7440, 600, 3690, 255);
    }

    std::optional<qint64> insertOrder(const ItemWindow &w) const override
    {
        (void)w;
        // Every new item gets order 0; numbering 1..n happens only when renumberOnDelete applies
        // at a deletion.
        return 0;
    }
};

TempoItemKind makeTempo()
{
    TempoItemKind k;
    k.code = u'6';
    k.windowName = QStringLiteral("FrmTempo");
    k.frameCaption = QStringLiteral("Tempo Determinado");
    k.columns = {{QStringLiteral("Nome"), 4000, QStringLiteral("Nome"), 0},
                 {QStringLiteral("Pis/Pasep"), 1500, QStringLiteral("NumeroDocumento"), 0}};
    ItemField documento = textField("TxtDocumento", "NumeroDocumento", {7440, 150, 1260, 0},
                                    QStringLiteral("&Pis/Pasep"), {6700, 165, 720, 255}, 25, CharFilter::Digits);
    // Set only for kind 6; kind 7 gives its Pis/Pasep field trimOnLeave instead.
    documento.numberOnLeave = true;
    k.fields = {
        textField("TxtNome", "Nome", {1440, 150, 5200, 0}, QStringLiteral("&Nome do admitido"), {60, 165, 1350, 255},
                  60, CharFilter::Letters),
        documento,
        dateItemField("MskVigenciaDe", "DataUm", {8070, 900, 1110, 0}, QStringLiteral("&Início"),
              {7440, 915, 600, 255}),
        dateItemField("MskVigenciaAte", "DataDois", {9960, 900, 1110, 0}, QStringLiteral("&Término"),
              {9240, 915, 690, 255}),
        textField("TxtObservacao", "Observacao", {1440, 750, 5200, 0}, QStringLiteral("O&bservação"),
                  {60, 765, 1350, 255}, 50, CharFilter::FreeText),
    };
    k.tabOrder = tabOrder({"TxtNome", "TxtDocumento", "MskVigenciaDe", "MskVigenciaAte", "TxtObservacao"});
    k.loadToolTips = false;
    k.toolTips = {
        {Nome, QStringLiteral("Ao informar 'Nome do Admitido' evitar abreviaturas.")},
        {Documento, QStringLiteral("Informe o código do Pis/Pasep")},
        {VigenciaDe, QStringLiteral("Informe o ano da data 'Vigência do Contrato (Início)' com quatro dígitos")},
        {VigenciaAte, QStringLiteral("Informe o ano da data 'Vigência do Contrato (Término)' com quatro dígitos")},
    };
    k.renumberOnDelete = true;
    k.leaveCaption = QStringLiteral("Esc - &Sair");
    return k;
}

}  // namespace

const ItemKind &concursoItemKind()
{
    // Built on the first call and kept for the rest of the program, so every caller gets the same
    // object.
    static const ConcursoItemKind k = makeConcurso();
    return k;
}

const ItemKind &tempoItemKind()
{
    static const TempoItemKind k = makeTempo();
    return k;
}

}  // namespace velkor
