#include "importpass.h"

#include "common/checks.h"
#include "common/codederror.h"
#include "common/database.h"
#include "common/dates.h"
#include "common/schema.h"
#include "tools/core/layoutfields.h"

#include <array>
#include <exception>
#include <map>
#include <vector>

namespace velkor {

namespace {

using F = LayoutField;
using R = LayoutRecord;

// Failures without a number of their own are reported as an invalid call.
constexpr int UnexpectedFailure = 5;

// Where the value of a column comes from.
enum class V {
    Text,            // the field without blanks at either end
    Name,            // the same, through TrataCaracteres where the family says so
    Date,            // the field's date in stored form; NULL when blank
    Registration,    // the field; '' when its numeric value is 0
    Number,          // the field's numeric value
    DateOfAct,       // the date when the letter names the family's first act, else NULL
    DateOfOtherAct,  // the date when the letter names the other act, else NULL
    ItemCode,        // the item's code
    Kind,            // the line's kind
    Blank,           // ''
    Null,            // NULL
    Zero,            // 0
    Declaration,     // the declaration text
    Sim,             // 'SIM'
};

struct Col {
    const char16_t *name;
    V value;
    F field = F::Exercicio;
};

using Cols = std::vector<Col>;

// One family of kinds: the columns its lines write and the rules of its keys.
struct Family {
    const char16_t *kinds;
    Cols header;            // besides CodigoOrgao, CodigoPlanilha
    Cols item;              // besides CodigoOrgao, CodigoPlanilha, CodigoItem
    bool keyWithPost;       // function or post and number are part of the key
    bool replacesAll;       // every worksheet of the key goes, not only the first
    bool amendmentLines;    // record type 3 lines carry amendment dates
    bool amendmentInItem;   // the item line carries its own amendment date
    bool cleansNames;       // names pass through TrataCaracteres
    QChar actLetter = {};   // the letter that files the date of the act under DataUm
};

// Where a column's value comes from: the kind of value and its field.
struct Src {
    V value;
    F field = F::Exercicio;
};

// The worksheet columns every kind but the terminations writes, in this order.
Cols sheetColumns(Src cargo, Src numero, Src homologacao, Src vagas, Src inicio, Src fim, Src lei, Src prazo)
{
    return {{u"ModeloPlanilha", V::Kind},
            {u"Semestre", V::Blank},
            {u"Exercicio", V::Text, F::Exercicio},
            {u"CargoFuncao", cargo.value, cargo.field},
            {u"NumeroConcursoSelecao", numero.value, numero.field},
            {u"DataHomologacao", homologacao.value, homologacao.field},
            {u"NumeroVagas", vagas.value, vagas.field},
            {u"DataInicioValidade", inicio.value, inicio.field},
            {u"DataFinalValidade", fim.value, fim.field},
            {u"LeiAutorizadora", lei.value, lei.field},
            {u"DiasPrazoMaximo", prazo.value, prazo.field},
            {u"Elaborador", V::Text, F::Elaborador},
            {u"Responsavel", V::Text, F::Responsavel}};
}

const Cols &benefitHeader()
{
    static const Cols c = sheetColumns({V::Blank}, {V::Blank}, {V::Null}, {V::Blank}, {V::Null}, {V::Null}, {V::Blank},
                                       {V::Blank});
    return c;
}

// The item columns of the retirement-like kinds; dates as given.
Cols registeredItem(V dataUm, V dataDois)
{
    return {{u"OrdemClassificacao", V::ItemCode},
            {u"Nome", V::Name, F::Nome},
            {u"NumeroDocumento", V::Text, F::Documento},
            {u"DataUm", dataUm, F::DataUm},
            {u"DataDois", dataDois, F::DataUm},
            {u"FundamentoLegal", V::Text, F::Fundamento},
            {u"Processo", V::Text, F::Processo},
            {u"NumeroRegistro", V::Registration, F::NumeroRegistro},
            {u"AnoRegistro", V::Registration, F::AnoRegistro},
            {u"Observacao", V::Text, F::Observacao},
            {u"Beneficiario", V::Blank},
            {u"OutrosBeneficiarios", V::Blank}};
}

// An admitted person: order, name, document, the two dates and the remark.
Cols admittedItem(V order, F orderField, V dataDois)
{
    return {{u"OrdemClassificacao", order, orderField},
            {u"Nome", V::Name, F::Nome},
            {u"NumeroDocumento", V::Text, F::Documento},
            {u"DataUm", V::Date, F::DataUm},
            {u"DataDois", dataDois, F::DataDois},
            {u"FundamentoLegal", V::Blank},
            {u"Processo", V::Blank},
            {u"NumeroRegistro", V::Blank},
            {u"AnoRegistro", V::Blank},
            {u"Observacao", V::Text, F::Observacao},
            {u"Beneficiario", V::Blank},
            {u"OutrosBeneficiarios", V::Blank}};
}

const std::vector<Family> &families()
{
    static const Cols terminationHeader{{u"ModeloPlanilha", V::Kind},
                                        {u"Exercicio", V::Text, F::Exercicio},
                                        {u"CargoFuncao", V::Text, F::Cargo},
                                        {u"NumeroConcursoSelecao", V::Text, F::Numero},
                                        {u"Demissao", V::Text, F::Demissao},
                                        {u"Elaborador", V::Text, F::Elaborador},
                                        {u"Responsavel", V::Text, F::Responsavel}};
    static const Cols terminationItem{{u"Nome", V::Name, F::Nome},
                                      {u"NumeroDocumento", V::Text, F::Documento},
                                      {u"DataDemissao", V::Date, F::DataDemissao},
                                      {u"DataUm", V::Date, F::DataUm},
                                      {u"Observacao", V::Text, F::Observacao}};
    static const std::vector<Family> f{
        {u".3", benefitHeader(),
         {{u"OrdemClassificacao", V::ItemCode},
          {u"Nome", V::Name, F::Nome},
          {u"NumeroDocumento", V::Text, F::Documento},
          {u"DataUm", V::Date, F::DataUm},
          {u"DataDois", V::Null},
          {u"FundamentoLegal", V::Blank},
          {u"Processo", V::Text, F::Processo},
          {u"NumeroRegistro", V::Blank},
          {u"AnoRegistro", V::Blank},
          {u"Observacao", V::Text, F::Observacao},
          {u"Beneficiario", V::Blank},
          {u"OutrosBeneficiarios", V::Blank}},
         false, false, false, false, false},
        {u"0", benefitHeader(), registeredItem(V::Date, V::Null), false, false, false, true, false},
        {u"14", benefitHeader(), registeredItem(V::Date, V::Null), false, false, true, false, false},
        {u"2", benefitHeader(), registeredItem(V::DateOfAct, V::DateOfOtherAct), false, false, true, false, false, u'R'},
        {u"5", benefitHeader(), registeredItem(V::DateOfAct, V::DateOfOtherAct), false, false, true, false, false, u'A'},
        {u"6",
         sheetColumns({V::Text, F::Cargo}, {V::Text, F::Numero}, {V::Null}, {V::Blank}, {V::Null}, {V::Null},
                      {V::Text, F::Lei}, {V::Text, F::Prazo}),
         admittedItem(V::ItemCode, F::Exercicio, V::Date), true, false, false, false, false},
        {u"7",
         sheetColumns({V::Text, F::Cargo}, {V::Text, F::Numero}, {V::Date, F::DataHomologacao}, {V::Text, F::Vagas},
                      {V::Date, F::DataInicioValidade}, {V::Date, F::DataFinalValidade}, {V::Blank}, {V::Blank}),
         admittedItem(V::Number, F::Classificacao, V::Null), true, false, false, false, true},
        {u"8", terminationHeader, terminationItem, true, true, false, false, false},
        {u"9", terminationHeader, terminationItem, true, true, false, false, true},
    };
    return f;
}

// The empty-termination declaration and its placeholder item, as delivery and restore write them.
const Family &declarationFamily()
{
    static const Family f{u"89",
                          {{u"ModeloPlanilha", V::Kind},
                           {u"Exercicio", V::Text, F::Exercicio},
                           {u"CargoFuncao", V::Declaration},
                           {u"Demissao", V::Sim}},
                          {{u"OrdemClassificacao", V::Zero},
                           {u"Nome", V::Blank},
                           {u"NumeroDocumento", V::Blank},
                           {u"DataUm", V::Null},
                           {u"DataDois", V::Null},
                           {u"FundamentoLegal", V::Blank},
                           {u"Processo", V::Blank},
                           {u"NumeroRegistro", V::Blank},
                           {u"AnoRegistro", V::Blank},
                           {u"Observacao", V::Blank},
                           {u"Beneficiario", V::Blank},
                           {u"OutrosBeneficiarios", V::Blank},
                           {u"DataDemissao", V::Null}},
                          true, true, false, false, false};
    return f;
}

QString insertSql(const char16_t *table, const QStringList &keyColumns, const Cols &cols)
{
    QStringList names = keyColumns;
    for (const Col &c : cols)
        names << QString::fromUtf16(c.name);
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + QString::fromUtf16(table) + QStringLiteral(" (") + names.join(u", ")
           + QStringLiteral(") VALUES (") + marks.join(u", ") + u')';
}

// A family's insert with the spans of its fields for one kind and record, resolved once.
struct Writer {
    const Cols *cols = nullptr;
    std::vector<FieldSpan> spans;
    std::unique_ptr<Statement> insert;
};

}  // namespace

struct LayoutImporter::Impl {
    Database &db;
    QString body;
    Statement find;
    Statement findWithPost;
    Statement deleteApostilas;
    Statement deleteItens;
    Statement deletePlanilha;
    Statement highestSheet;
    Statement insertApostila;
    std::map<std::pair<const Cols *, QChar>, Writer> writers;
    FieldSpan amendmentSpan;

    // Where the lines stand: the worksheet the latest header inserted, its next item code,
    // and the item amendment lines attach to (none right after a header).
    qint32 sheet = 0;
    qint32 nextItem = 1;
    qint32 lastItem = 0;

    Impl(Database &d, const QString &b)
        : db(d),
          body(b),
          find(d, u"SELECT CodigoPlanilha FROM Planilhas WHERE CodigoOrgao = ? AND ModeloPlanilha = ? AND Exercicio = ? "
                  u"ORDER BY CodigoPlanilha"),
          findWithPost(d, u"SELECT CodigoPlanilha FROM Planilhas WHERE CodigoOrgao = ? AND ModeloPlanilha = ? "
                          u"AND Exercicio = ? AND CargoFuncao = ? AND NumeroConcursoSelecao = ? ORDER BY CodigoPlanilha"),
          deleteApostilas(d, u"DELETE FROM Apostilas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?"),
          deleteItens(d, u"DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?"),
          deletePlanilha(d, u"DELETE FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?"),
          highestSheet(d, u"SELECT max(CodigoPlanilha) AS ultimocodigoplanilha FROM Planilhas WHERE CodigoOrgao = ?"),
          insertApostila(d, u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) "
                            u"VALUES (?, ?, ?, ?)"),
          amendmentSpan(layoutSpan(u'1', R::Amendment, F::DataApostila))
    {
    }

    Writer &writer(const Cols &cols, QChar kind, R record, bool item)
    {
        Writer &w = writers[{&cols, kind}];
        if (!w.insert) {
            w.cols = &cols;
            for (const Col &c : cols)
                w.spans.push_back(layoutSpan(kind, record, c.field));
            const QStringList keys = item ? QStringList{QStringLiteral("CodigoOrgao"), QStringLiteral("CodigoPlanilha"), QStringLiteral("CodigoItem")}
                                          : QStringList{QStringLiteral("CodigoOrgao"), QStringLiteral("CodigoPlanilha")};
            w.insert = std::make_unique<Statement>(db, insertSql(item ? u"Itens" : u"Planilhas", keys, cols));
        }
        return w;
    }

    void write(Writer &w, const Family &f, const QString &text, QVariantList values)
    {
        const QChar kind = text.at(0);
        values.reserve(values.size() + qsizetype(w.cols->size()));
        for (size_t i = 0; i < w.cols->size(); ++i) {
            const Col &c = (*w.cols)[i];
            const FieldSpan s = w.spans[i];
            auto cut = [&] { return trimBlanks(field(text, s.from, s.to)); };
            switch (c.value) {
            case V::Text: values << cut(); break;
            case V::Name: values << (f.cleansNames ? TrataCaracteres(cut()) : cut()); break;
            case V::Date: values << dateParam(cut()); break;
            case V::Registration: {
                const QString r = cut();
                values << (numericValue(r) == 0 ? QStringLiteral("") : r);
                break;
            }
            case V::Number: values << numericValue(cut()); break;
            case V::DateOfAct:
            case V::DateOfOtherAct: {
                const FieldSpan letterSpan = layoutSpan(kind, R::Item, F::Letra);
                const bool first = trimBlanks(field(text, letterSpan.from, letterSpan.to)).toUpper() == QString(f.actLetter);
                values << ((c.value == V::DateOfAct) == first ? dateParam(cut()) : QVariant());
                break;
            }
            case V::ItemCode: values << values.at(2); break;
            case V::Kind: values << QString(kind); break;
            case V::Blank: values << QStringLiteral(""); break;
            case V::Null: values << QVariant(); break;
            case V::Zero: values << 0; break;
            case V::Declaration: values << QString::fromUtf16(DeclaracaoSemBaixa); break;
            case V::Sim: values << QStringLiteral("SIM"); break;
            }
        }
        w.insert->execute(values);
    }

    void removeSheet(const QVariant &code)
    {
        const QVariantList key{body, code};
        deleteApostilas.execute(key);
        deleteItens.execute(key);
        deletePlanilha.execute(key);
    }

    qint32 nextSheet()
    {
        const QVariant highest = highestSheet.query({body}).first().value(u"ultimocodigoplanilha");
        return highest.isNull() ? 1 : qint32(highest.toLongLong() + 1);
    }

    // Replaces the worksheets the header's key finds and inserts the new one.
    void header(const Family &f, const QString &text, R record)
    {
        const LayoutLine l(text, record);
        QVariantList key{body, QString(l.kind()), l.trimmed(F::Exercicio)};
        const bool withPost = f.keyWithPost && record == R::Header;
        if (withPost)
            key << l.trimmed(F::Cargo) << l.trimmed(F::Numero);
        const ResultSet found = (withPost ? findWithPost : find).query(key);
        for (const Record r : found) {
            removeSheet(r.value(u"CodigoPlanilha"));
            if (!f.replacesAll)
                break;
        }
        sheet = nextSheet();
        nextItem = 1;
        lastItem = 0;
        write(writer(f.header, l.kind(), record, false), f, text, {body, sheet});
    }

    void item(const Family &f, const QString &text)
    {
        if (sheet == 0)
            throw CodedError(UnexpectedFailure, QStringLiteral("Item sem planilha"));
        lastItem = nextItem++;
        const QChar kind = text.at(0);
        write(writer(f.item, kind, R::Item, true), f, text, {body, sheet, lastItem});
        if (f.amendmentInItem) {
            const FieldSpan s = layoutSpan(kind, R::Item, F::DataApostila);
            insertApostila.execute({body, sheet, lastItem, dateParam(trimBlanks(field(text, s.from, s.to)))});
        }
    }

    void amendment(const QString &text)
    {
        if (lastItem == 0)
            throw CodedError(UnexpectedFailure, QStringLiteral("Data de apostila sem item"));
        insertApostila.execute(
            {body, sheet, lastItem, dateParam(trimBlanks(field(text, amendmentSpan.from, amendmentSpan.to)))});
    }

    void declaration(const QString &text)
    {
        const Family &f = declarationFamily();
        header(f, text, R::Declaration);
        lastItem = 0;  // the placeholder takes no amendment dates
        write(writer(f.item, text.at(0), R::Declaration, true), f, text, {body, sheet, nextItem++});
    }
};

LayoutImporter::LayoutImporter(Database &db, const QString &body) : d(std::make_unique<Impl>(db, body)) {}

LayoutImporter::~LayoutImporter() = default;

ImportOutcome LayoutImporter::run(const LayoutFile &file, const LayoutProgress &progress)
{
    const QStringList &lines = file.lines();
    if (!lines.isEmpty() && trimBlanks(field(lines.first(), 2, 2)) != u"1")
        return {false, 1, QStringLiteral("Tipo de Registro incorreto, verifique.")};
    std::array<const Family *, 128> byKind{};
    for (const Family &f : families()) {
        for (const char16_t *k = f.kinds; *k; ++k)
            byKind[*k] = &f;
    }
    int line = 0;
    try {
        Transaction t(d->db);
        d->sheet = 0;
        for (const QString &text : lines) {
            if (progress && line % 2048 == 0)
                progress(line, int(lines.size()));
            ++line;
            if (text.isEmpty() || text.at(0).unicode() >= byKind.size() || !byKind[text.at(0).unicode()])
                continue;
            const Family &f = *byKind[text.at(0).unicode()];
            if (f.replacesAll && isDeclarationLine(text)) {
                d->declaration(text);
                continue;
            }
            const QString type = trimBlanks(field(text, 2, 2));
            if (type == u"1")
                d->header(f, text, R::Header);
            else if (type == u"2")
                d->item(f, text);
            else if (type == u"3" && f.amendmentLines)
                d->amendment(text);
        }
        t.commit();
        if (progress)
            progress(int(lines.size()), int(lines.size()));
    } catch (const std::exception &e) {
        const auto *coded = dynamic_cast<const CodedError *>(&e);
        return {false, line,
                QStringLiteral("Erro inesperado na Importação: ") + QString::number(coded ? coded->code() : UnexpectedFailure)
                    + QStringLiteral(". Uma informação prevista não foi consistida pelo programa. Linha ")
                    + QString::number(line)};
    }
    return {true, line, QString()};
}

}  // namespace velkor
