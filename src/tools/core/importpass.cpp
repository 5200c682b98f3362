#include "importpass.h"

#include "common/checks.h"
#include "common/codederror.h"
#include "common/database.h"
#include "common/failuretext.h"
#include "common/dates.h"
#include "common/schema.h"
#include "tools/core/layoutfile.h"
#include "tools/core/layoutfields.h"

#include <QDate>
#include <QDir>

#include <algorithm>
#include <array>
#include <exception>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace velkor {

namespace {

using F = LayoutField;
using R = LayoutRecord;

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
    return QStringLiteral("INSERT INTO ") + QString::fromUtf16(table) + QStringLiteral(" (") + names.join(u", ")
           + QStringLiteral(") VALUES (") + parameterMarks(names.size()) + u')';
}

// A stored date from a field's "dd/mm/yyyy": ISO text, or nothing when it names no real day.
bool isoDate(const std::string &text, std::string &iso)
{
    if (text.size() != 10 || text[2] != '/' || text[5] != '/')
        return false;
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    auto number = [&text](size_t at, size_t digits) {
        int n = 0;
        for (size_t i = at; i < at + digits; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    if (!QDate::isValid(number(6, 4), number(3, 2), number(0, 2)))
        return false;
    iso.assign(text, 6, 4);
    iso.append(1, '-').append(text, 3, 2).append(1, '-').append(text, 0, 2);
    return true;
}

// TrataCaracteres on UTF-8 text: ' and " become the acute accent, | and ; a blank.
void cleanName(std::string &text)
{
    if (text.find_first_of("'\"|;") == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\'' || c == '"')
            out.append("\xC2\xB4");
        else if (c == '|' || c == ';')
            out.push_back(' ');
        else
            out.push_back(c);
    }
    text.swap(out);
}

// A family's insert with the spans of its fields for one kind and record, resolved once, and
// the buffers its values are bound from.
struct Writer {
    const Cols *cols = nullptr;
    std::vector<FieldSpan> spans;
    FieldSpan letter;
    std::vector<std::string> values;
    std::string scratch;
    // Last, so it is finalized before the buffers it may still point into go.
    std::unique_ptr<Statement> insert;
};

// The engine's failures that come from the machine, not from the file: named as they are.
QString machineFailure(const DbError &error, const QString &database, bool transactionLost)
{
    const int code = error.code();
    const QString nothing = QStringLiteral(" Nada foi importado.");
    const QString cause = causeOf(error, database);
    if (!cause.isEmpty() && code != err::FileNotFound && code != err::DbFileNotFound)
        return QString::number(code) + QStringLiteral(" - ") + cause + nothing;
    if (!transactionLost)
        return QString();
    return QString::number(code) + QStringLiteral(" - O banco de dados \"") + QDir::toNativeSeparators(database)
           + QStringLiteral("\" interrompeu a gravação e desfez a importação.") + nothing;
}

}  // namespace

// A replaced worksheet's rows go in about a hundred slices, each of at least this many rows.
constexpr int SmallestSlice = 1000;

struct LayoutImporter::Impl {
    Database &db;
    const QByteArray body;
    const ImportHooks &hooks;
    // The lines of the file, and the line the pass is at.
    int lines = 0;
    const int *line = nullptr;
    // Buffers the statements below bind from: declared first, so they outlive them.
    std::string date;
    std::string iso;
    Statement find;
    Statement countRows;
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

    Impl(Database &d, const QString &b, const ImportHooks &h)
        : db(d),
          body(b.toUtf8()),
          hooks(h),
          find(d, u"SELECT CodigoPlanilha, CargoFuncao, NumeroConcursoSelecao FROM Planilhas "
                  u"WHERE CodigoOrgao = ? AND ModeloPlanilha = ? AND Exercicio = ? ORDER BY CodigoPlanilha"),
          countRows(d, u"SELECT (SELECT count(*) FROM Apostilas WHERE CodigoOrgao = ?1 AND CodigoPlanilha = ?2) "
                       u"+ (SELECT count(*) FROM Itens WHERE CodigoOrgao = ?1 AND CodigoPlanilha = ?2)"),
          deleteApostilas(d, u"DELETE FROM Apostilas WHERE rowid IN (SELECT rowid FROM Apostilas "
                             u"WHERE CodigoOrgao = ?1 AND CodigoPlanilha = ?2 LIMIT ?3)"),
          deleteItens(d, u"DELETE FROM Itens WHERE rowid IN (SELECT rowid FROM Itens "
                         u"WHERE CodigoOrgao = ?1 AND CodigoPlanilha = ?2 LIMIT ?3)"),
          deletePlanilha(d, u"DELETE FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?"),
          highestSheet(d, u"SELECT max(CodigoPlanilha) AS ultimocodigoplanilha FROM Planilhas WHERE CodigoOrgao = ?"),
          insertApostila(d, u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) "
                            u"VALUES (?, ?, ?, ?)"),
          amendmentSpan(layoutSpan(u'1', R::Amendment, F::DataApostila))
    {
    }

    QString bodyText() const { return QString::fromUtf8(body); }

    Writer &writer(const Cols &cols, QChar kind, R record, bool item)
    {
        Writer &w = writers[{&cols, kind}];
        if (!w.insert) {
            w.cols = &cols;
            for (const Col &c : cols)
                w.spans.push_back(layoutSpan(kind, record, c.field));
            w.values.resize(cols.size());
            w.letter = layoutSpan(kind, R::Item, F::Letra);
            const QStringList keys = item ? QStringList{QStringLiteral("CodigoOrgao"), QStringLiteral("CodigoPlanilha"), QStringLiteral("CodigoItem")}
                                          : QStringList{QStringLiteral("CodigoOrgao"), QStringLiteral("CodigoPlanilha")};
            w.insert = std::make_unique<Statement>(db, insertSql(item ? u"Itens" : u"Planilhas", keys, cols));
        }
        return w;
    }

    // The field's text as stored: no control characters, no blanks at either end.
    static void cut(QByteArrayView line, FieldSpan s, std::string &out)
    {
        out.clear();
        appendCleanUtf8(field(line, s.from, s.to), out);
    }

    static void bindText(Statement &st, int index, const std::string &text)
    {
        st.bindUtf8(index, text.data(), qsizetype(text.size()), false);
    }

    // Binds the date of the field, or NULL when it is blank or names no real day.
    void bindDate(Statement &st, int index, QByteArrayView line, FieldSpan s, std::string &out)
    {
        cut(line, s, date);
        if (isoDate(date, out))
            bindText(st, index, out);
        else
            st.bindNull(index);
    }

    // Binds the line's values after the key columns (the body, then the codes given) and runs the insert.
    void write(Writer &w, const Family &f, QByteArrayView line, std::initializer_list<qint32> codes)
    {
        Statement &st = *w.insert;
        int index = 1;
        st.bindUtf8(index++, body.constData(), body.size(), false);
        for (qint32 code : codes)
            st.bindInt(index++, code);
        const char kind = line.at(0);
        for (size_t i = 0; i < w.cols->size(); ++i, ++index) {
            const Col &c = (*w.cols)[i];
            const FieldSpan s = w.spans[i];
            std::string &v = w.values[i];
            switch (c.value) {
            case V::Text:
                cut(line, s, v);
                bindText(st, index, v);
                break;
            case V::Name:
                cut(line, s, v);
                if (f.cleansNames)
                    cleanName(v);
                bindText(st, index, v);
                break;
            case V::Date: bindDate(st, index, line, s, v); break;
            case V::Registration:
                cut(line, s, v);
                if (numericValue(QByteArrayView(v.data(), qsizetype(v.size()))) == 0)
                    v.clear();
                bindText(st, index, v);
                break;
            case V::Number:
                cut(line, s, w.scratch);
                st.bindInt(index, numericValue(QByteArrayView(w.scratch.data(), qsizetype(w.scratch.size()))));
                break;
            case V::DateOfAct:
            case V::DateOfOtherAct: {
                cut(line, w.letter, w.scratch);
                const bool first = w.scratch.size() == 1 && QChar(QLatin1Char(w.scratch[0])).toUpper() == f.actLetter;
                if ((c.value == V::DateOfAct) == first)
                    bindDate(st, index, line, s, v);
                else
                    st.bindNull(index);
                break;
            }
            case V::ItemCode: st.bindInt(index, *(codes.end() - 1)); break;
            case V::Kind: st.bindUtf8(index, &kind, 1, true); break;
            case V::Blank: st.bindUtf8(index, "", 0, false); break;
            case V::Null: st.bindNull(index); break;
            case V::Zero: st.bindInt(index, 0); break;
            case V::Declaration: {
                static const QByteArray text = QString::fromUtf16(DeclaracaoSemBaixa).toUtf8();
                st.bindUtf8(index, text.constData(), text.size(), false);
                break;
            }
            case V::Sim: st.bindUtf8(index, "SIM", 3, false); break;
            }
        }
        st.step();
    }

    void tellStep(const QString &step) const
    {
        if (hooks.step)
            hooks.step(step);
    }

    void tellProgress(qint64 done, qint64 total) const
    {
        if (hooks.progress)
            hooks.progress(int(done), int(total));
    }

    // A large worksheet's deletion takes long: the step is named, and its dates and items go a
    // slice at a time, so that the bar counts the rows deleted instead of standing still.
    void removeSheet(qint64 code)
    {
        const QVariantList key{bodyText(), code};
        const qint64 total = countRows.query(key).first().at(0).toLongLong();
        const qint64 slice = std::max<qint64>(SmallestSlice, total / 100);
        tellProgress(0, total);
        tellStep(QStringLiteral("Excluindo a Planilha substituída…"));
        qint64 done = 0;
        for (Statement *rows : {&deleteApostilas, &deleteItens}) {
            for (int deleted = int(slice); deleted == slice;) {
                deleted = rows->execute({bodyText(), code, slice});
                done += deleted;
                tellProgress(done, total);
            }
        }
        deletePlanilha.execute(key);
        tellStep(QString());
        tellProgress(*line, lines);
    }

    qint32 nextSheet()
    {
        const QVariant highest = highestSheet.query({bodyText()}).first().value(u"ultimocodigoplanilha");
        return highest.isNull() ? 1 : qint32(highest.toLongLong() + 1);
    }

    // Replaces the worksheets the header's key finds and inserts the new one. Post or function
    // and number compare as every window compares them.
    void header(const Family &f, QByteArrayView bytes, R record)
    {
        const QString text = decodeLayout(bytes);
        const LayoutLine l(text, record);
        const bool withPost = f.keyWithPost && record == R::Header;
        const QString post = withPost ? l.trimmed(F::Cargo) : QString();
        const QString number = withPost ? l.trimmed(F::Numero) : QString();
        const ResultSet found = find.query({bodyText(), QString(l.kind()), l.trimmed(F::Exercicio)});
        for (const Record r : found) {
            if (withPost && !(sameKeyText(r.text(u"CargoFuncao"), post) && sameKeyText(r.text(u"NumeroConcursoSelecao"), number)))
                continue;
            removeSheet(r.number(u"CodigoPlanilha"));
            if (!f.replacesAll)
                break;
        }
        sheet = nextSheet();
        nextItem = 1;
        lastItem = 0;
        write(writer(f.header, l.kind(), record, false), f, bytes, {sheet});
    }

    void item(const Family &f, QByteArrayView line)
    {
        if (sheet == 0)
            throw CodedError(UnexpectedFailure, QStringLiteral("Item sem planilha"));
        lastItem = nextItem++;
        const QChar kind = QLatin1Char(line.at(0));
        write(writer(f.item, kind, R::Item, true), f, line, {sheet, lastItem});
        if (f.amendmentInItem)
            insertAmendment(line, layoutSpan(kind, R::Item, F::DataApostila));
    }

    void insertAmendment(QByteArrayView line, FieldSpan s)
    {
        insertApostila.bindUtf8(1, body.constData(), body.size(), false);
        insertApostila.bindInt(2, sheet);
        insertApostila.bindInt(3, lastItem);
        bindDate(insertApostila, 4, line, s, iso);
        insertApostila.step();
    }

    void amendment(QByteArrayView line)
    {
        if (lastItem == 0)
            throw CodedError(UnexpectedFailure, QStringLiteral("Data de apostila sem item"));
        insertAmendment(line, amendmentSpan);
    }

    void declaration(QByteArrayView line)
    {
        const Family &f = declarationFamily();
        header(f, line, R::Declaration);
        lastItem = 0;  // the placeholder takes no amendment dates
        write(writer(f.item, QLatin1Char(line.at(0)), R::Declaration, true), f, line, {sheet, nextItem++});
    }

    void run(const LayoutFile &file, int &at)
    {
        std::array<const Family *, 256> byKind{};
        for (const Family &f : families()) {
            for (const char16_t *k = f.kinds; *k; ++k)
                byKind[*k] = &f;
        }
        lines = file.lineCount();
        line = &at;
        LayoutFile::Cursor cursor(file);
        while (cursor.next()) {
            if (at % 2048 == 0)
                tellProgress(at, lines);
            ++at;
            const QByteArrayView text = cursor.bytes();
            const Family *f = text.isEmpty() ? nullptr : byKind[static_cast<unsigned char>(text.at(0))];
            if (!f)
                continue;
            if (f->replacesAll && isDeclarationLine(text)) {
                declaration(text);
                continue;
            }
            const char type = text.size() > 1 ? text.at(1) : ' ';
            if (type == '1')
                header(*f, text, R::Header);
            else if (type == '2')
                item(*f, text);
            else if (type == '3' && f->amendmentLines)
                amendment(text);
        }
        tellProgress(lines, lines);
    }
};

LayoutImporter::LayoutImporter(Database &db, const QString &body) : m_db(db), m_body(body) {}

LayoutImporter::~LayoutImporter() = default;

ImportOutcome LayoutImporter::run(const LayoutFile &file, const ImportHooks &hooks)
{
    try {
        requireBody(m_body);
    } catch (const DbError &e) {
        return {false, 0, QString::number(e.code()) + QStringLiteral(" - ") + e.description(), QString(), Icon::Critical};
    }
    LayoutFile::Cursor first(file);
    if (first.next() && trimBlanks(field(first.text(), 2, 2)) != u"1")
        return {false, 1, QStringLiteral("Tipo de Registro incorreto, verifique."), QString(), Icon::None};
    int line = 0;
    bool lost = false;
    try {
        // Every other program is kept off the file before any line is written: one that holds on
        // is refused at once, not waited for page by page.
        Transaction t(m_db, Transaction::Lock::Exclusive);
        try {
            Impl pass(m_db, m_body, hooks);
            pass.run(file, line);
            t.commit();
        } catch (...) {
            // Seen before the transaction is let go: whether the engine ended it by itself.
            lost = m_db.transactionLost();
            throw;
        }
    } catch (const std::exception &e) {
        const auto *coded = dynamic_cast<const CodedError *>(&e);
        const int code = coded ? coded->code() : UnexpectedFailure;
        const auto *failure = dynamic_cast<const DbError *>(&e);
        const QString machine = machineFailure(failure ? *failure : DbError(code, QString()), m_db.path(), lost);
        if (!machine.isEmpty())
            return {false, line, machine, QString(), Icon::Critical};
        return {false, line,
                QStringLiteral("Erro inesperado na Importação: ") + QString::number(code)
                    + QStringLiteral(". Uma informação prevista não foi consistida pelo programa. Linha ")
                    + QString::number(line),
                QString(), Icon::None};
    }
    return {true, line, QString(), QString(), Icon::None};
}

}  // namespace velkor
