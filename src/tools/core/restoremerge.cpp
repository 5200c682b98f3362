#include "restoremerge.h"

#include "common/checks.h"
#include "common/database.h"
#include "common/dbcheck.h"
#include "common/dbcopy.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/schema.h"
#include "common/state.h"
#include "shell/core/bodies.h"
#include "tools/core/maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <vector>

#include <sqlcipher/sqlite3.h>

namespace velkor {
namespace {

const QString BodyFailure = QStringLiteral("Falha incluir Órgão/Entidade na Restauração.");
const QString DeleteFailure = QStringLiteral("Falha ao deletar Planilha na Restauração.");
const QString CopyFailure = QStringLiteral("Falha ao incluir Planilha na Restauração.");
const QString WrongKind = QStringLiteral("Arquivo não é do tipo esperado, favor verificar.");
const QString NothingRestored = QStringLiteral("Nenhuma informação foi restaurada.");
// The source is attached to the working database's connection under this name.
const QString Fonte = QStringLiteral("velkor_fonte");

QString folderTitle()
{
    return QDir::toNativeSeparators(ProgramFolder::root());
}

QString workPath(const char16_t *name)
{
    return ProgramFolder::path(QString::fromUtf16(name));
}

// The kind's numeric value; "." and anything not numeric count as 0.
int kindValue(const QString &modelo)
{
    bool ok = false;
    const int v = modelo.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The step of the merge a failure happened in: it chooses the message.
enum class Step { Frame, Body, Delete, Copy };

struct StepFailure {
    Step step;
    DbError error;
};

// A source that is not what it claims to be; detail names what is wrong with it.
struct SourceRefused {
    QString detail;
};

// A source whose pages or indexes are not sound: refused before anything is written.
struct SourceDamaged {
    DbError error;
};

// A source that is no database of the system at all: another kind of file, or views or nothing
// where its tables should be.
struct NotOfTheKind {};

// A source whose items have no worksheet: the program ends.
struct IncompleteSource {};

// The working file, checked before the merge, is damaged, and the program did not know it yet:
// nothing was written.
struct WorkingFoundDamaged {};

// A source body whose name several bodies here have as names compare (nameKey), none of them by
// its code or by its exact spelling: it could be any of them, so nothing is written.
struct BodyAmbiguous {
    QString detail;
};

// ---------------------------------------------------------------- the source

// The columns each source table has, as the source spells them.
struct SourceColumns {
    QHash<QString, QStringList> of;  // table name -> columns

    bool has(const TableDef &t, QStringView column) const
    {
        const QStringList &cols = of[QString::fromUtf16(t.name)];
        return std::any_of(cols.cbegin(), cols.cend(),
                           [column](const QString &c) { return QStringView(c).compare(column, Qt::CaseInsensitive) == 0; });
    }
};

QString quoted(QStringView name)
{
    return u'"' + name.toString() + u'"';
}

QString sourceTable(const TableDef &t)
{
    return Fonte + u'.' + QString::fromUtf16(t.name);
}

// Older files hold dates as "dd/mm/yyyy"; the current shape stores ISO text.
QString isoFromOldDate(const QString &c)
{
    return QStringLiteral("substr(%1, 7, 4) || '-' || substr(%1, 4, 2) || '-' || substr(%1, 1, 2)").arg(c);
}

QString storedDateExpression(const QString &c)
{
    return QStringLiteral("CASE WHEN %1 GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]' THEN %2 ELSE %1 END")
        .arg(c, isoFromOldDate(c));
}

// What a stored value of each kind of column must be, as a condition on column c.
QString wholeNumberRule(const QString &c)
{
    return QStringLiteral("((typeof(%1) = 'integer' AND %1 BETWEEN 0 AND 2147483647) OR (typeof(%1) = 'text' AND "
                          "length(%1) BETWEEN 1 AND 9 AND %1 NOT GLOB '*[^0-9]*'))")
        .arg(c);
}

// A real day "yyyy-mm-dd" (or an older file's "dd/mm/yyyy"); date() alone lets 30 February
// through, moved by no days a day that does not exist moves. Days up to 28 need no date().
QString isoDayRule(const QString &c)
{
    return QStringLiteral("(%1 GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]' AND substr(%1, 6, 2) BETWEEN '01' AND "
                          "'12' AND (substr(%1, 9, 2) BETWEEN '01' AND '28' OR date(%1, '+0 days') IS %1))")
        .arg(c);
}

QString dateRule(const QString &c)
{
    return QStringLiteral("(%1 IS NULL OR (typeof(%1) = 'text' AND (%2 OR (%1 GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]' "
                          "AND %3))))")
        .arg(c, isoDayRule(c), isoDayRule(isoFromOldDate(c)));
}

QString bodyCodeRule(const QString &c)
{
    return QStringLiteral("(typeof(%1) IN ('text', 'integer') AND length(trim(%1)) BETWEEN 1 AND 10 AND "
                          "trim(%1) NOT GLOB '*[^0-9]*')")
        .arg(c);
}

// The kinds of the program, and an exercise of four digits.
QString kindRule(const QString &c)
{
    return QStringLiteral("(typeof(%1) IN ('text', 'integer') AND length(%1) = 1 AND %1 GLOB '[.0-9]')").arg(c);
}

QString exerciseRule(const QString &c)
{
    return QStringLiteral("(typeof(%1) IN ('text', 'integer') AND %1 GLOB '[0-9][0-9][0-9][0-9]')").arg(c);
}

// The name of the SQL function, registered on the merge's connection, that gives a source text
// as the windows and the import store theirs.
const QString CleanText = QStringLiteral("velkor_texto");

// The text column c as it is written: trimmed, the words a tab or a line break split kept apart by
// one blank, without invisible characters, cut to the column's size.
QString cleanedText(const QString &c, const ColumnDef &column)
{
    return CleanText + u'(' + c + QStringLiteral(", ") + QString::number(column.size) + u')';
}

QString bodyNameRule(const QString &c)
{
    return QStringLiteral("(length(trim(%1)) > 0)").arg(cleanedText(c, tableOrgao().columns.at(1)));
}

// A character that splits a text into columns or lines: a tab, a line or page break.
bool isSeparator(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A source text as it is written: trimmed; a run of blanks and separators that holds a separator
// made one blank; the other invisible characters dropped; accents composed with their letters, as
// typed ones are; then cut to size, a letter with its accent or a character of two halves kept
// whole or left out.
QString textAsStored(QStringView text, qsizetype size)
{
    QString out;
    out.reserve(text.size());
    QString blanks;
    bool separated = false;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 1;
        const char32_t c = characterAt(text, i, &length);
        const QStringView character = text.mid(i, length);
        i += length;
        if (isSeparator(c)) {
            separated = true;
        } else if (c == u' ') {
            blanks += u' ';
        } else if (!isInvisibleCharacter(c)) {
            // Blanks before the first character are left out.
            if (!out.isEmpty())
                out += separated ? QStringView(u" ") : QStringView(blanks);
            blanks.clear();
            separated = false;
            out += character;
        }
    }
    // Composed before the cut: another program's accents as marks of their own would otherwise
    // take the place of the last letters, and a name would no longer be its own.
    out = out.trimmed().normalized(QString::NormalizationForm_C);
    if (out.size() > size) {
        cutWhole(out, size);
        // A cut just after a blank leaves none at the end.
        out = out.trimmed();
    }
    return out;
}

void cleanTextFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_value *value = argv[0];
    const int type = sqlite3_value_type(value);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
        sqlite3_result_value(context, value);
        return;
    }
    const int size = sqlite3_value_int(argv[1]);
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int length = sqlite3_value_bytes(value);
    // Printable ASCII that fits, with no blank at either end, nearly every value, is written as
    // it stands.
    bool plain = type == SQLITE_TEXT && length <= size && (length == 0 || (bytes[0] != ' ' && bytes[length - 1] != ' '));
    for (int i = 0; plain && i < length; ++i)
        plain = uchar(bytes[i]) >= 0x20 && uchar(bytes[i]) < 0x7F;
    if (plain) {
        sqlite3_result_value(context, value);
        return;
    }
    const QByteArray out = textAsStored(QString::fromUtf8(bytes, length), size).toUtf8();
    sqlite3_result_text(context, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// The name of the SQL function that gives a body's name as names compare (nameKey): as read,
// without regard to case, accented letters included, as the engine's own lower() does not.
const QString NameKey = QStringLiteral("velkor_nome");

// A body's name cleaned as a source's names are written: the names here meet it the same way,
// so that a name too long for its column, or holding what the cleaning drops, finds itself.
QString nameAsWritten(const QString &name)
{
    return textAsStored(name, tableOrgao().columns.at(1).size);
}

void nameKeyFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray key = nameKey(QString::fromUtf8(bytes, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

void registerCleanText(Database &db)
{
    using Function = void (*)(sqlite3_context *, int, sqlite3_value **);
    const std::tuple<const QString &, int, Function> functions[] = {{CleanText, 2, cleanTextFunction},
                                                                    {NameKey, 1, nameKeyFunction}};
    for (const auto &[name, arguments, function] : functions) {
        const int rc = sqlite3_create_function_v2(db.handle(), name.toUtf8().constData(), arguments,
                                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, function, nullptr,
                                                  nullptr, nullptr);
        if (rc != SQLITE_OK)
            db.raise(rc);
    }
}

struct Rule {
    const char16_t *column;
    QString (*condition)(const QString &);
    const char16_t *problem;
    bool nullable = false;
};

// The first row of a source table that breaks a rule, named by its keys; empty when none does.
QString firstBadRow(Database &db, const SourceColumns &cols, const TableDef &t, const std::vector<Rule> &rules,
                    const std::vector<std::pair<const char16_t *, const char16_t *>> &keys)
{
    QStringList shown;
    QStringList flags;
    QStringList oks;
    std::vector<const Rule *> checked;
    for (const auto &key : keys)
        shown << quoted(key.first);
    for (const Rule &r : rules) {
        if (!cols.has(t, r.column))
            continue;
        const QString c = quoted(r.column);
        QString ok = r.condition(c);
        if (r.nullable)
            ok = QStringLiteral("(%1 IS NULL OR %2)").arg(c, ok);
        flags << QStringLiteral("(IFNULL(%1, 0) = 0)").arg(ok);
        oks << ok;
        shown << c;
        checked.push_back(&r);
    }
    if (checked.empty())
        return QString();
    // Every row is tested as a CASE condition, where AND and OR stop at the first answer; computed
    // as values, every branch of every rule would run for every row (twice as slow). A rule that
    // gives NULL fails, as in the flags.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE CASE WHEN %4 THEN 0 ELSE 1 END LIMIT 1")
                            .arg(shown.join(QStringLiteral(", ")), flags.join(QStringLiteral(", ")), sourceTable(t),
                                 oks.join(QStringLiteral(" AND ")));
    const ResultSet bad = db.query(sql);
    if (bad.isEmpty())
        return QString();
    const Record row = bad.first();
    QStringList where;
    for (size_t i = 0; i < keys.size(); ++i)
        where << QString::fromUtf16(keys[i].second) + QStringLiteral(" \"") + row.at(int(i)).toString() + u'"';
    const int firstFlag = int(keys.size() + checked.size());
    for (size_t i = 0; i < checked.size(); ++i) {
        if (row.at(firstFlag + int(i)).toLongLong() == 0)
            continue;
        const QVariant value = row.at(int(keys.size() + i));
        return QString::fromUtf16(t.name) + QStringLiteral(", ") + where.join(QStringLiteral(", ")) + QStringLiteral(": ")
             + QString::fromUtf16(checked[i]->column) + u' '
             + (value.isNull() ? QStringLiteral("vazio") : u'"' + value.toString() + u'"') + u' '
             + QString::fromUtf16(checked[i]->problem) + u'.';
    }
    return QString();
}

// An index of a source table: whether it keeps its columns unique for every row, and its columns.
struct SourceIndex {
    bool unique = false;
    bool partial = false;
    QStringList columns;
};

std::vector<SourceIndex> sourceIndexes(Database &db, const TableDef &t)
{
    std::vector<SourceIndex> out;
    const QString table = QString::fromUtf16(t.name);
    for (const Record ix : db.query(QString(QStringLiteral("PRAGMA ") + Fonte + QStringLiteral(".index_list(") + table + u')'))) {
        SourceIndex index{ix.number(u"unique") != 0, ix.number(u"partial") != 0, {}};
        for (const Record c : db.query(QString(QStringLiteral("PRAGMA ") + Fonte + QStringLiteral(".index_info(")
                                               + quoted(ix.text(u"name")) + u')')))
            index.columns << c.text(u"name");
        out.push_back(index);
    }
    return out;
}

// An older source may lack the index by which a worksheet's rows are read; the work copy is ours
// to give it one.
void indexSource(Database &db, const TableDef &t, const QStringList &leading)
{
    for (const SourceIndex &ix : sourceIndexes(db, t)) {
        if (!ix.partial && ix.columns.mid(0, leading.size()).join(u',').compare(leading.join(u','), Qt::CaseInsensitive) == 0)
            return;
    }
    const QString table = QString::fromUtf16(t.name);
    QStringList cols;
    for (const QString &c : leading)
        cols << quoted(c);
    db.executeScript(QString(QStringLiteral("CREATE INDEX ") + Fonte + QStringLiteral(".velkor_restaurar_") + table
                             + QStringLiteral(" ON ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                             + QStringLiteral(")")));
}

// Whether the source's own unique index already keeps the keys apart as the merge compares them:
// on exactly these columns, for every row, and every code of them stored as a number (a column of
// INTEGER affinity turns "02" into 2, so equal codes are equal values).
bool keptUniqueBySource(Database &db, const TableDef &t, const QStringList &keys)
{
    const ResultSet info = db.query(QString(QStringLiteral("PRAGMA ") + Fonte + QStringLiteral(".table_info(")
                                            + QString::fromUtf16(t.name) + u')'));
    for (const Record c : info) {
        const int at = t.indexOf(c.text(u"name"));
        if (at >= 0 && keys.contains(t.columnName(at)) && t.columns.at(size_t(at)).type == ColumnType::Number
            && !c.text(u"type").contains(QStringLiteral("INT"), Qt::CaseInsensitive))
            return false;
    }
    auto sorted = [](QStringList l) {
        for (QString &c : l)
            c = c.toLower();
        l.sort();
        return l;
    };
    for (const SourceIndex &ix : sourceIndexes(db, t)) {
        if (ix.unique && !ix.partial && sorted(ix.columns) == sorted(keys))
            return true;
    }
    return false;
}

// The first key of a source table that more than one row has, named; empty when none repeats.
// Body codes compare padded; a worksheet's rows are found by their body's code as stored, and
// their codes compare as numbers.
QString firstRepeatedKey(Database &db, const TableDef &t, const std::vector<std::pair<const char16_t *, const char16_t *>> &keys)
{
    const bool bodies = &t == &tableOrgao();
    QStringList names;
    QStringList shown;
    QStringList grouped;
    for (const auto &key : keys) {
        const QString c = quoted(key.first);
        names << QString::fromUtf16(key.first);
        shown << QStringLiteral("min(") + c + u')';
        if (QStringView(key.first) != u"CodigoOrgao")
            grouped << QStringLiteral("CAST(%1 AS INTEGER)").arg(c);
        else
            grouped << (bodies ? QStringLiteral("ltrim(trim(%1), '0')").arg(c) : c);
    }
    // The program's own files need no sorting of their rows for it.
    if (!bodies && keptUniqueBySource(db, t, names))
        return QString();
    const ResultSet found = db.query(QStringLiteral("SELECT %1 FROM %2 GROUP BY %3 HAVING count(*) > 1 LIMIT 1")
                                         .arg(shown.join(QStringLiteral(", ")), sourceTable(t),
                                              grouped.join(QStringLiteral(", "))));
    if (found.isEmpty())
        return QString();
    QStringList where;
    for (size_t i = 0; i < keys.size(); ++i)
        where << QString::fromUtf16(keys[i].second) + QStringLiteral(" \"") + found.first().at(int(i)).toString() + u'"';
    return QString::fromUtf16(t.name) + QStringLiteral(", ") + where.join(QStringLiteral(", "))
         + QStringLiteral(": o código se repete na tabela.");
}

// Refuses, before anything is written, a source whose tables are not the program's tables or
// lack the key columns, whose codes are not whole numbers or repeat, whose dates are not real
// days, kinds and exercises not the program's, or whose bodies have no name.
SourceColumns checkSource(Database &db)
{
    if (!hasProgramTables(db, Fonte))
        throw SourceRefused{QStringLiteral("As tabelas Orgao, Planilhas, Itens e Apostilas não estão todas no arquivo.")};
    SourceColumns cols;
    for (const TableDef *t : allTables()) {
        QStringList names;
        const ResultSet info = db.query(QString(QStringLiteral("PRAGMA ") + Fonte + QStringLiteral(".table_info(")
                                                + QString::fromUtf16(t->name) + u')'));
        for (const Record r : info)
            names << r.text(u"name");
        cols.of.insert(QString::fromUtf16(t->name), names);
    }
    const std::vector<std::pair<const TableDef *, std::vector<const char16_t *>>> required{
        {&tableOrgao(), {u"CodigoOrgao", u"NomeOrgao"}},
        {&tablePlanilhas(), {u"CodigoOrgao", u"CodigoPlanilha", u"ModeloPlanilha", u"Exercicio"}},
        {&tableItens(), {u"CodigoOrgao", u"CodigoPlanilha", u"CodigoItem"}},
        {&tableApostilas(), {u"CodigoOrgao", u"CodigoPlanilha", u"CodigoItem", u"DataApostilamento"}}};
    for (const auto &[t, names] : required) {
        for (const char16_t *n : names) {
            if (!cols.has(*t, n))
                throw SourceRefused{QStringLiteral("Falta a coluna ") + QString::fromUtf16(n) + QStringLiteral(" na tabela ")
                                    + QString::fromUtf16(t->name) + u'.'};
        }
    }

    // Every table of the program's files has its rowid, by which amendment dates keep their order.
    for (const TableDef *t : allTables()) {
        try {
            db.prepare(QString(QStringLiteral("SELECT rowid FROM ") + sourceTable(*t) + QStringLiteral(" LIMIT 0")));
        } catch (const DbError &e) {
            if (e.code() != err::UnknownColumn)
                throw;
            throw SourceRefused{QStringLiteral("A tabela ") + QString::fromUtf16(t->name)
                                + QStringLiteral(" não está no formato das tabelas do programa.")};
        }
    }

    const char16_t *notWhole = u"não é um número inteiro";
    const char16_t *notDate = u"não é uma data válida";
    const Rule code{u"CodigoOrgao", bodyCodeRule, u"não é um código de até 10 algarismos"};
    auto whole = [notWhole](const char16_t *c, bool nullable = false) { return Rule{c, wholeNumberRule, notWhole, nullable}; };
    auto date = [notDate](const char16_t *c) { return Rule{c, dateRule, notDate}; };
    const auto body = std::make_pair(u"CodigoOrgao", u"Órgão/Entidade");
    const auto sheet = std::make_pair(u"CodigoPlanilha", u"Planilha");
    const auto item = std::make_pair(u"CodigoItem", u"Item");
    const std::vector<Rule> itemRules{whole(u"CodigoPlanilha"), whole(u"CodigoItem"), whole(u"OrdemClassificacao", true),
                                      date(u"DataUm"), date(u"DataDois"), date(u"DataDemissao")};
    const std::vector<std::tuple<const TableDef *, std::vector<Rule>, std::vector<std::pair<const char16_t *, const char16_t *>>>>
        checks{{&tableOrgao(), {code, Rule{u"NomeOrgao", bodyNameRule, u"não é um nome válido"}}, {body}},
               {&tablePlanilhas(),
                {whole(u"CodigoPlanilha"), Rule{u"ModeloPlanilha", kindRule, u"não é um modelo de planilha do programa"},
                 Rule{u"Exercicio", exerciseRule, u"não é um exercício de quatro algarismos"}, date(u"DataHomologacao"),
                 date(u"DataInicioValidade"), date(u"DataFinalValidade")},
                {body, sheet}},
               {&tableItens(), itemRules, {body, sheet, item}},
               {&tableApostilas(), {whole(u"CodigoPlanilha"), whole(u"CodigoItem"), date(u"DataApostilamento")},
                {body, sheet, item}}};
    for (const auto &[t, rules, keys] : checks) {
        const QString bad = firstBadRow(db, cols, *t, rules, keys);
        if (!bad.isEmpty())
            throw SourceRefused{bad};
    }
    // A code that repeats would bring its rows in twice, or once per body of the code.
    const std::vector<std::pair<const TableDef *, std::vector<std::pair<const char16_t *, const char16_t *>>>> keyed{
        {&tableOrgao(), {body}}, {&tablePlanilhas(), {body, sheet}}, {&tableItens(), {body, sheet, item}}};
    for (const auto &[t, keys] : keyed) {
        const QString repeated = firstRepeatedKey(db, *t, keys);
        if (!repeated.isEmpty())
            throw SourceRefused{repeated};
    }
    return cols;
}

// A source is read through its indexes: an index that lost entries gives part of the rows and no
// error, and quick_check does not compare indexes with their tables. The whole copy is checked; a
// page the engine cannot read at all fails it as damage (err::Corrupt).
void refuseDamagedSource(Database &db)
{
    // The check looks every row up in each index of its table: with the copy's pages kept in
    // memory (64 MB at most) each page is decrypted once, and the merge finds them there. It
    // runs off the window's thread, the window's tick going on meanwhile.
    db.executeScript(QString(QStringLiteral("PRAGMA ") + Fonte + QStringLiteral(".cache_size = -65536;")));
    const QString found = db.integrityCheck(Fonte);
    if (found != QLatin1String("ok"))
        throw DbError(err::Corrupt, QStringLiteral("O arquivo está danificado: ") + found);
}

// ---------------------------------------------------------------- the merge

// Which body here receives a source body's worksheets, among the bodies whose name is the source
// body's as names compare (nameKey, both names cleaned as the source's are written): the one of
// the same code, else the one spelled, as read, exactly as the source spells it, else the only
// one. None when no body has the name; Ambiguous when several could be meant.
struct Receiver {
    enum Kind { None, Found, Ambiguous };
    Kind kind = None;
    QString code;
};

Receiver receiverAmong(const ResultSet &namesakes, const QString &code, const QString &name)
{
    // The exact spelling is the spelling as read: a soft hyphen or a trailing blank is none.
    const QString spelled = nameAsRead(name);
    QStringList exact;
    for (const Record r : namesakes) {
        const QString here = padCode(r[u"CodigoOrgao"]);
        if (here == code)
            return {Receiver::Found, here};
        if (nameAsRead(nameAsWritten(r.text(u"NomeOrgao"))) == spelled)
            exact << here;
    }
    if (exact.size() == 1)
        return {Receiver::Found, exact.first()};
    if (namesakes.size() == 1 && exact.isEmpty())
        return {Receiver::Found, padCode(namesakes.first()[u"CodigoOrgao"])};
    return {namesakes.isEmpty() ? Receiver::None : Receiver::Ambiguous, {}};
}

QString ambiguity(const ResultSet &namesakes, const QString &code, const QString &name)
{
    QStringList bodies;
    for (const Record r : namesakes)
        bodies << QStringLiteral("\"%1\", de código %2").arg(r.text(u"NomeOrgao"), r.text(u"CodigoOrgao"));
    return QStringLiteral("O Órgão/Entidade \"%1\" da cópia, de código %2, tem o nome de mais de um Órgão/Entidade "
                          "daqui, sem distinguir maiúsculas de minúsculas, e pode ser qualquer um deles: %3. Dê nomes "
                          "diferentes a esses Órgãos/Entidades no cadastro e tente novamente.")
        .arg(name, code, bodies.join(QStringLiteral("; ")));
}

// A worksheet of the receiving body as it was before the merge began.
struct Existing {
    qint64 code;
    QVariant post;
    QVariant number;
};

// Whether two worksheets of one kind and exercise share the rest of the replacement key:
// admissions compare post and number, terminations post and, as the termination window does,
// number. A NULL post, or a NULL number of an admission, matches nothing, not even another NULL;
// a termination's NULL number (declarations and older files have one) is an empty number.
bool sameRestOfKey(int kind, const QVariant &postA, const QVariant &numberA, const QVariant &postB,
                   const QVariant &numberB)
{
    if (kind < 6 || kind > 9)
        return true;
    auto same = [](const QVariant &a, const QVariant &b) {
        return !a.isNull() && !b.isNull() && sameKeyText(a.toString(), b.toString());
    };
    if (!same(postA, postB))
        return false;
    return kind >= 8 ? sameKeyText(numberA.toString(), numberB.toString()) : same(numberA, numberB);
}

class Merger {
public:
    Merger(Database &db, const SourceColumns &cols)
        : m_db(db), m_cols(cols),
          m_findBody(db.prepare(QString(QStringLiteral("SELECT CodigoOrgao, NomeOrgao FROM main.Orgao WHERE ") + NameKey
                                        + u'(' + cleanedText(QStringLiteral("NomeOrgao"), tableOrgao().columns.at(1))
                                        + QStringLiteral(") = ? ORDER BY CodigoOrgao")))),
          m_maxBody(db.prepare(u"SELECT MAX(CAST(CodigoOrgao AS INTEGER)) AS ProxCdOrg FROM main.Orgao")),
          m_insBody(db.prepare(u"INSERT INTO main.Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)")),
          m_sheetsOfBody(db.prepare(u"SELECT CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
                                    u"NumeroConcursoSelecao FROM main.Planilhas WHERE CodigoOrgao = ? "
                                    u"ORDER BY CodigoPlanilha")),
          m_delApostilas(db.prepare(u"DELETE FROM main.Apostilas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?")),
          m_delItens(db.prepare(u"DELETE FROM main.Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?")),
          m_delPlanilha(db.prepare(u"DELETE FROM main.Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?")),
          m_maxSheet(db.prepare(u"SELECT MAX(CodigoPlanilha) AS NumPlanilha FROM main.Planilhas WHERE CodigoOrgao = ?")),
          m_insSheet(db.prepare(insertAll(tablePlanilhas()))),
          m_copyItems(db.prepare(copyItems())),
          m_copyDates(db.prepare(copyDates()))
    {
    }

    void run(const std::function<void(int, int)> &progress)
    {
        // A code "belongs here to another body" only if it did before the merge began: the
        // bodies the merge adds take codes of their own.
        for (const Record b : m_db.query(u"SELECT CodigoOrgao, NomeOrgao FROM main.Orgao"))
            m_bodiesBefore.insert(b.text(u"CodigoOrgao"), b.text(u"NomeOrgao"));
        const ResultSet sheets = m_db.query(sourceSheets());
        // The worksheet's columns 3 to 18 in the source row; -1 where the source has none.
        const TableDef &p = tablePlanilhas();
        m_sheetColumn.clear();
        for (int i = 2; i < p.columnCount(); ++i)
            m_sheetColumn.push_back(sheets.columnIndex(p.columnName(i)));
        m_nameColumn = sheets.columnIndex(u"velkor_nome");
        refuseAmbiguousBodies(sheets);
        std::optional<QString> lastBody;
        for (int i = 0; i < sheets.size(); ++i) {
            const Record row = sheets[i];
            const QString bodyKey = padCode(row[u"CodigoOrgao"]);
            if (bodyKey != lastBody) {
                lastBody = bodyKey;
                p1100_incluiOrgao(bodyKey, row.at(m_nameColumn));
            }
            mergeSheet(row);
            if (progress)
                progress(i + 1, sheets.size());
        }
    }

    const QStringList &notes() const { return m_notes; }

private:
    // Every source worksheet with its body's name, texts as they will be written.
    QString sourceSheets() const
    {
        const TableDef &p = tablePlanilhas();
        QStringList columns;
        for (int i = 0; i < p.columnCount(); ++i) {
            const QString name = p.columnName(i);
            if (!m_cols.has(p, name))
                continue;
            const QString c = QStringLiteral("P.") + quoted(name);
            columns << (i == 0 ? c : sourceText(p, i, c) + QStringLiteral(" AS ") + quoted(name));
        }
        return QStringLiteral("SELECT %1, %2 AS velkor_nome FROM %3 P INNER JOIN %4 O ON O.CodigoOrgao = "
                              "P.CodigoOrgao ORDER BY P.CodigoOrgao, P.CodigoPlanilha")
            .arg(columns.join(QStringLiteral(", ")), cleanedText(QStringLiteral("O.NomeOrgao"), tableOrgao().columns.at(1)),
                 sourceTable(p), sourceTable(tableOrgao()));
    }

    // A text column of the source cleaned as it is written; any other column as it is.
    static QString sourceText(const TableDef &t, int column, const QString &c)
    {
        const ColumnDef &def = t.columns.at(size_t(column));
        return def.type == ColumnType::Text && def.size > 0 ? cleanedText(c, def) : c;
    }

    static QString insertAll(const TableDef &t)
    {
        QStringList names;
        for (int i = 0; i < t.columnCount(); ++i)
            names << t.columnName(i);
        return QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
            .arg(QString::fromUtf16(t.name), names.join(QStringLiteral(", ")), parameterMarks(names.size()));
    }

    // The source column as the copy writes it: NULL where an older source has none.
    QString sourceValue(const TableDef &t, const QString &alias, int column) const
    {
        const QString name = t.columnName(column);
        if (!m_cols.has(t, name))
            return QStringLiteral("NULL");
        const QString c = alias + u'.' + quoted(name);
        return t.columns.at(size_t(column)).type == ColumnType::Date ? storedDateExpression(c) : sourceText(t, column, c);
    }

    // A worksheet's items, their codes and order kept, under the receiving body and new code.
    // OR FAIL spares a statement journal per worksheet; a failed copy undoes the whole merge.
    QString copyItems() const
    {
        const TableDef &t = tableItens();
        QStringList names;
        QStringList values{QStringLiteral("?"), QStringLiteral("?")};
        for (int i = 0; i < t.columnCount(); ++i) {
            names << t.columnName(i);
            if (i >= 2)
                values << sourceValue(t, QStringLiteral("I"), i);
        }
        return QStringLiteral("INSERT OR FAIL INTO main.Itens (%1) SELECT %2 FROM %3 I WHERE I.CodigoOrgao = ? AND "
                              "I.CodigoPlanilha = ? ORDER BY I.CodigoItem")
            .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), sourceTable(t));
    }

    // The amendment dates of the worksheet's items; a date without its item stays behind.
    QString copyDates() const
    {
        const TableDef &t = tableApostilas();
        return QStringLiteral("INSERT OR FAIL INTO main.Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) "
                              "SELECT ?, ?, A.CodigoItem, %1 FROM %2 A WHERE A.CodigoOrgao = ? AND A.CodigoPlanilha = ? "
                              "AND EXISTS (SELECT 1 FROM %3 I WHERE I.CodigoOrgao = A.CodigoOrgao AND "
                              "I.CodigoPlanilha = A.CodigoPlanilha AND I.CodigoItem = A.CodigoItem) "
                              "ORDER BY A.CodigoItem, A.rowid")
            .arg(sourceValue(t, QStringLiteral("A"), 3), sourceTable(t), sourceTable(tableItens()));
    }

    // The receiving body of a source body (receiverAmong); throws BodyAmbiguous.
    Receiver receiver(const QString &code, const QString &name)
    {
        const ResultSet namesakes = m_findBody.query({nameKey(name)});
        const Receiver found = receiverAmong(namesakes, code, name);
        if (found.kind == Receiver::Ambiguous)
            throw BodyAmbiguous{ambiguity(namesakes, code, name)};
        return found;
    }

    // Every source body whose receiver is in doubt stops the restore before its first write. The
    // merge adds no body under a name that one here already has, so what the bodies here answer
    // now they answer throughout.
    void refuseAmbiguousBodies(const ResultSet &sheets)
    {
        std::optional<QString> last;
        for (const Record row : sheets) {
            const QString code = padCode(row[u"CodigoOrgao"]);
            if (code == last)
                continue;
            last = code;
            receiver(code, row.at(m_nameColumn).toString().trimmed());
        }
    }

    // The receiving body: the body here of the source body's name (receiverAmong). A body of the
    // same code but another name belongs to someone else: the source body comes in as a body of
    // its own.
    void p1100_incluiOrgao(const QString &code, const QVariant &storedName)
    {
        try {
            const QString name = storedName.toString().trimmed();
            const Receiver found = receiver(code, name);
            if (found.kind == Receiver::Found) {
                m_destino = found.code;
            } else {
                const QVariant max = m_maxBody.query().first()[u"ProxCdOrg"];
                m_destino = max.isNull() ? QStringLiteral("0000000001") : padCode(max.toLongLong() + 1);
                m_insBody.execute({m_destino, storedName});
                m_before.insert(m_destino, {});  // nothing of it was there before
                const auto owner = m_bodiesBefore.constFind(code);
                if (owner != m_bodiesBefore.cend()) {
                    m_notes << QStringLiteral("O Órgão/Entidade \"%1\" da cópia tem o código %2, que aqui pertence a "
                                              "\"%3\": foi incluído como novo Órgão/Entidade, de código %4.")
                                   .arg(name, code, *owner, m_destino);
                }
            }
            if (!m_before.contains(m_destino))
                m_before.insert(m_destino, worksheetsOf(m_destino));
        } catch (const DbError &e) {
            throw StepFailure{Step::Body, e};
        }
    }

    // The body's worksheets by kind and exercise, read once before any of its own are merged,
    // so a worksheet the merge adds is never replaced by a later one of the same key.
    QHash<QString, std::vector<Existing>> worksheetsOf(const QString &body)
    {
        QHash<QString, std::vector<Existing>> out;
        for (const Record r : m_sheetsOfBody.query({body}))
            out[kindAndExercise(r.text(u"ModeloPlanilha"), r.text(u"Exercicio"))].push_back(
                {r.number(u"CodigoPlanilha"), r.value(u"CargoFuncao"), r.value(u"NumeroConcursoSelecao")});
        return out;
    }

    static QString kindAndExercise(const QString &kind, const QString &exercise)
    {
        return kind + u'\x1f' + exercise;
    }

    // The first worksheet of the receiving body, from before the merge, with the row's
    // replacement key; it is taken, so no later source worksheet replaces it again.
    std::optional<qint64> takeMatch(const Record &row)
    {
        auto &sameKind = m_before[m_destino];
        const QString kind = row.text(u"ModeloPlanilha");
        const auto list = sameKind.find(kindAndExercise(kind, row.text(u"Exercicio")));
        if (list == sameKind.end())
            return std::nullopt;
        // A source without the column has no post or number: NULL.
        auto keyText = [&](const char16_t *column) {
            return m_cols.has(tablePlanilhas(), column) ? row.value(column) : QVariant();
        };
        const QVariant post = keyText(u"CargoFuncao");
        const QVariant number = keyText(u"NumeroConcursoSelecao");
        const int value = kindValue(kind);
        for (auto e = list->begin(); e != list->end(); ++e) {
            if (!sameRestOfKey(value, post, number, e->post, e->number))
                continue;
            const qint64 code = e->code;
            list->erase(e);
            return code;
        }
        return std::nullopt;
    }

    // No savepoint of its own: a failure anywhere undoes the whole merge, and a savepoint per
    // worksheet would journal every page the worksheet touches once more.
    void mergeSheet(const Record &row)
    {
        Step step = Step::Copy;
        try {
            if (const auto match = takeMatch(row)) {
                step = Step::Delete;
                p1200_deletarPlanilha(*match);
                step = Step::Copy;
            }
            p1300_incluirPlanilha(row);
        } catch (const DbError &e) {
            throw StepFailure{step, e};
        }
    }

    void p1200_deletarPlanilha(qint64 codigoPlanilha)
    {
        const QVariantList key{m_destino, codigoPlanilha};
        m_delApostilas.execute(key);
        m_delItens.execute(key);
        m_delPlanilha.execute(key);
    }

    void p1300_incluirPlanilha(const Record &row)
    {
        const QVariant max = m_maxSheet.query({m_destino}).first()[u"NumPlanilha"];
        const qint32 code = max.isNull() ? 1 : qint32(max.toLongLong() + 1);
        state().CodigoPlanilhaAtual = code;
        QVariantList values{m_destino, code};
        const TableDef &p = tablePlanilhas();
        for (size_t i = 0; i < m_sheetColumn.size(); ++i) {
            const int at = m_sheetColumn[i];
            const QVariant v = at < 0 ? QVariant() : row.at(at);
            values << (p.columns.at(i + 2).type == ColumnType::Date ? dateValue(v) : v);
        }
        m_insSheet.execute(values);
        const QVariantList keys{m_destino, code, row[u"CodigoOrgao"], row[u"CodigoPlanilha"]};
        m_copyItems.execute(keys);
        m_copyDates.execute(keys);
    }

    Database &m_db;
    const SourceColumns &m_cols;
    QString m_destino;
    QStringList m_notes;
    QHash<QString, QString> m_bodiesBefore;  // code -> name, as the merge found them
    std::vector<int> m_sheetColumn;
    int m_nameColumn = -1;
    // Per receiving body, its worksheets from before the merge that no source worksheet has
    // replaced yet, by kind and exercise.
    QHash<QString, QHash<QString, std::vector<Existing>>> m_before;
    Statement m_findBody, m_maxBody, m_insBody, m_sheetsOfBody;
    Statement m_delApostilas, m_delItens, m_delPlanilha;
    Statement m_maxSheet, m_insSheet, m_copyItems, m_copyDates;
};

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A folder where the merge must write one of its work files would stop it halfway: refused first.
void refuseFoldersAt(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir()) {
            throw DbError(err::PathAccess, QStringLiteral("Há uma pasta com o nome ") + QDir::toNativeSeparators(path)
                                               + QStringLiteral(" no lugar de um arquivo de trabalho da restauração; "
                                                                "remova-a ou mude o seu nome e tente novamente."));
        }
    }
}

void refuseFoldersInTheWay()
{
    const QString copy = workPath(RestoreCopyName);
    const QString compacted = workPath(CompactedName);
    refuseFoldersAt({copy, copy + QStringLiteral(".part"), compacted, compacted + QStringLiteral(".tmp")});
}

// Where the merge writes: the working file, opened as ever, unless it was found damaged at
// start-up and still fails the whole check; then a new working file made from the template, which
// takes the working name once the merge has ended, the damaged one kept aside. A damaged file takes
// no merge: its rows would be looked up through indexes that disagree with them.
class MergeTarget {
public:
    MergeTarget() = default;
    MergeTarget(const MergeTarget &) = delete;
    MergeTarget &operator=(const MergeTarget &) = delete;
    ~MergeTarget()
    {
        if (m_path.isEmpty())
            return;
        std::unique_ptr<Database> &open = state().BancoDados;
        if (open && open->path() == m_path)
            open.reset();
        removeDatabaseCopy(m_path);
    }

    // Chooses the target. The working file is checked whole first: a damage no command has met
    // yet (an index that disagrees with its table) would take the merge's rows as any sound file
    // does. When no damage was known the target is the working file whatever the check finds (or
    // nothing, when it finds damage): the check then goes on, on a connection and a thread of its
    // own, while the caller reads the source, and confirm() gives its answer before anything is
    // written. A known damage waits for the answer here, which chooses between the working file
    // and a new one.
    void open(const MergeHooks &hooks)
    {
        Module1 &s = state();
        const QString working = workPath(WorkingDatabaseName);
        // The check itself marks the damage it meets: what was known is taken first.
        const bool known = s.BancoDanificado;
        startCheck(working, hooks);
        if (!known) {
            if (m_damaged)
                refuseUnknownDamage();
            return;
        }
        if (!checkedDamaged(working, hooks.tick)) {
            // Another copy put in the damaged one's place meanwhile.
            s.BancoDanificado = false;
            s.DanoPorAvisar = false;
            return;
        }
        const QString templ = workPath(TemplateName);
        const QString path = workPath(UpgradeTargetName);
        refuseFoldersAt({path, path + QStringLiteral(".part")});
        m_path = path;
        removeDatabaseCopy(m_path);
        int number = 0;
        const QString e = copyFileSafely(templ, m_path, -1, &number);
        if (!e.isEmpty())
            throw namedFailure(copyFailure(e, number), {templ, ProgramFolder::root()});
        if (const QString found = checkDatabaseFile(m_path); !found.isEmpty())
            throw namedFailure(DbError(err::Corrupt, found), {templ, templ});
        state().BancoDados = Database::open(m_path);
    }

    // BancoDados, the connection the merge writes through, opened on the working file when it
    // is not open.
    Database &database()
    {
        Module1 &s = state();
        if (!s.BancoDados || !s.BancoDados->isOpen()) {
            const QString working = workPath(WorkingDatabaseName);
            inStep({working, working}, [] { openWorkingDatabase(); });
        }
        return *s.BancoDados;
    }

    // The working file's answer, when it is still to come, as if the check had run before
    // anything else: a damage or a failure it meets comes before `meanwhile`, what stopped the
    // caller's work in the meantime. An interruption there stops the check at once.
    void confirm(const MergeHooks &hooks, const std::exception_ptr &meanwhile)
    {
        if (!m_check)
            return;
        Module1 &s = state();
        const QString working = workPath(WorkingDatabaseName);
        const std::function<bool()> stop = [] { return false; };
        if (checkedDamaged(working, interrupted(meanwhile) ? stop : hooks.tick))
            refuseUnknownDamage();
        // Sound, as it was: unless opening the working database has met a damage since.
        if (!s.BancoDanificado)
            s.DanoPorAvisar = false;
    }

    bool isNew() const { return !m_path.isEmpty(); }

    // Puts the new file in the working file's place; returns where the damaged one was kept.
    QString takeWorkingName(const CompactionProgress &progress)
    {
        return replaceDamagedWorkingFile(m_path, progress);
    }

private:
    // The user was told the rows would be merged into the working file: nothing is done until
    // the user has been told what a restore does with a damaged file.
    [[noreturn]] static void refuseUnknownDamage()
    {
        Module1 &s = state();
        workingFileFoundDamaged();
        s.DanoPorAvisar = false;
        if (s.BancoDados)
            s.BancoDados->close();
        throw WorkingFoundDamaged{};
    }

    // Only what the engine tells as damage is: a file it cannot read for another cause (another
    // program's lock, a read error) stops the restore with that cause.
    static bool damageFound(const DbError &e)
    {
        return e.code() == err::Corrupt || e.code() == err::NotADatabase;
    }

    static bool interrupted(const std::exception_ptr &failure)
    {
        if (!failure)
            return false;
        try {
            std::rethrow_exception(failure);
        } catch (const DbError &e) {
            return e.code() == err::Interrupted;
        } catch (...) {
        }
        return false;
    }

    // Opens the working file on a connection of its own and starts its whole check there.
    void startCheck(const QString &working, const MergeHooks &hooks)
    {
        if (hooks.step)
            hooks.step(QStringLiteral("Verificando o banco de dados…"));
        m_damaged = inStep({working, working}, [&] {
            try {
                m_checked = Database::open(working, Database::OpenMode::ReadOnly);
                m_check.emplace(m_checked->startIntegrityCheck());
                return false;
            } catch (const DbError &e) {
                m_checked.reset();
                if (damageFound(e))
                    return true;
                throw;
            }
        });
    }

    // Whether the check found the working file damaged; `tick` is called while it runs.
    bool checkedDamaged(const QString &working, const std::function<bool()> &tick)
    {
        if (!m_check)
            return m_damaged;
        const auto closed = qScopeGuard([this] {
            m_check.reset();
            m_checked.reset();
        });
        return inStep({working, working}, [&] {
            try {
                return m_check->result(tick) != QLatin1String("ok");
            } catch (const DbError &e) {
                if (damageFound(e))
                    return true;
                throw;
            }
        });
    }

    QString m_path;
    bool m_damaged = false;
    // The working file's check: its connection outlives it.
    std::unique_ptr<Database> m_checked;
    std::optional<Database::RunningCheck> m_check;
};

Message message(const QString &text, const QString &title = {}, Icon icon = Icon::None)
{
    Message m;
    m.text = text;
    m.title = title;
    m.icon = icon;
    return m;
}

Message failureMessage(Step step, const QString &cause, const QString &after)
{
    switch (step) {
    case Step::Body: return message(BodyFailure + u'\n' + cause + u'\n' + after);
    case Step::Delete: return message(DeleteFailure + u'\n' + cause + u'\n' + after, folderTitle(), Icon::Critical);
    case Step::Copy: return message(CopyFailure + u'\n' + cause + u'\n' + after, folderTitle(), Icon::Critical);
    case Step::Frame: break;
    }
    return message(QStringLiteral("Erro: ") + cause + u'\n' + after);
}

// Every stop before the compaction leaves the working database as it was. When the failure
// names the chosen file as damaged or unreadable, that is said outright: the working file
// could be thought hurt too and replaced by an older backup.
QString nothingRestored(const DbError &failure, const QString &chosen)
{
    if (failure.file() != chosen || (failure.code() != err::Corrupt && failure.code() != err::DiskError))
        return NothingRestored;
    return NothingRestored.chopped(1) + QStringLiteral("; o banco de dados ")
           + QFileInfo(workPath(WorkingDatabaseName)).fileName() + QStringLiteral(" não foi alterado.");
}

// The merge reads the work copy of the chosen file and writes the working database: a damaged
// page or a read error may be either's. The copy passed the whole check before the merge began,
// so only what has happened to it since counts: its pages are read again, on a connection of its
// own (the merge's may be set aside), to tell which.
StepFiles mergeFiles(const DbError &failure, const QString &copy, const QString &chosen, const MergeHooks &hooks)
{
    const QString working = workPath(WorkingDatabaseName);
    const int code = failure.code();
    if (code != err::Corrupt && code != err::NotADatabase && !(code == err::DiskError && failedReading(failure)))
        return {working, working};
    bool sound = false;
    try {
        auto copied = Database::open(copy, Database::OpenMode::ReadOnly);
        if (hooks.tick)
            copied->setProgressHandler(hooks.tick);
        sound = copied->quickCheck() == QLatin1String("ok");
    } catch (const DbError &) {
    }
    return {sound ? working : chosen, working};
}

// The probe of the work copy (probeDatabase), its failures told as the chosen file's.
ProbeFindings probeSource(const QString &copy, const StepFiles &source, const MergeHooks &hooks)
{
    try {
        return probeDatabase(copy, {hooks.tick, {}});
    } catch (const DbError &e) {
        if (e.code() == err::Corrupt)
            throw SourceDamaged{namedFailure(e, source)};
        if (e.code() == err::NotADatabase || e.code() == err::Interrupted)
            throw NotOfTheKind{};
        if (e.code() == err::UnknownTable)
            throw SourceRefused{e.description()};
        throw namedFailure(e, source);
    }
}

}  // namespace

bool isFileInUse(const QString &chosen)
{
    const QFileInfo info(chosen);
    const QString folder = QFileInfo(ProgramFolder::root()).canonicalFilePath();
    const bool inFolder = !folder.isEmpty() && QFileInfo(info.absolutePath()).canonicalFilePath() == folder;
    for (const char16_t *name : {WorkingDatabaseName, RestoreCopyName, ProbeCopyName, CompactedName,
                                 UpgradeTargetName, OriginalCopyName, UpgradeSourceName}) {
        const QString n = QString::fromUtf16(name);
        if (inFolder && info.fileName().compare(n, Qt::CaseInsensitive) == 0)
            return true;
        // Links, other spellings of the path, and hard links to it lead to the same file.
        if (sameFile(chosen, ProgramFolder::path(n)))
            return true;
    }
    return false;
}

Message restoredMessage(const QStringList &notes, const QString &after, Icon icon)
{
    Message m = message(QStringLiteral("Cópia de Segurança restaurada com sucesso!"), QString(), icon);
    if (!after.isEmpty())
        m.text += QStringLiteral("\n\n") + after;
    if (notes.size() <= 3) {
        for (const QString &note : notes)
            m.text += QStringLiteral("\n\n") + note;
        return m;
    }
    m.text += QStringLiteral("\n\n%1 Órgãos/Entidades da cópia têm códigos que aqui pertencem a outros e foram "
                             "incluídos como novos, com códigos novos: veja os detalhes.")
                  .arg(notes.size());
    m.details = notes.join(QStringLiteral("\n\n"));
    return m;
}

QString keptAsideNote(const QString &aside)
{
    if (aside.isEmpty())
        return QString();
    return QStringLiteral("O banco de dados danificado foi guardado como \"") + QDir::toNativeSeparators(aside)
           + QStringLiteral("\"; o novo banco de dados tem somente as informações desta cópia.");
}

Message damagedSourceMessage(const DbError &failure, const QString &chosen)
{
    return failureMessage(Step::Frame, failureCause(failure, chosen), nothingRestored(failure, chosen));
}

// A failure that finds the chosen file damaged refuses it, whichever step met the damage: until
// the merge is in, nothing was written.
MergeOutcome stopOutcome(const DbError &failure, const QString &chosen, bool merged)
{
    const bool damaged = failure.code() == err::Corrupt && failure.file() == chosen;
    return damaged && !merged ? MergeOutcome::Refused : MergeOutcome::Failed;
}

void makeWorkCopy(const QString &chosen, const QString &copy)
{
    copyDatabaseAsSeen(chosen, copy);
}

MergeResult p1000_Restaurar(const QString &arquivo, const MergeHooks &hooks)
{
    Module1 &s = state();
    const QString copy = workPath(RestoreCopyName);
    const QString working = workPath(WorkingDatabaseName);
    // The work copy holds the chosen file's pages: what is wrong with them is the chosen file's,
    // and what the copying writes goes to the program folder, not to a file the user knows.
    const StepFiles source{arquivo, ProgramFolder::root(), arquivo};
    MergeResult result;
    MergeTarget target;
    Database *db = nullptr;
    bool attached = false;
    bool merged = false;
    bool compacted = false;
    auto cleanUp = [&] {
        // The working file found damaged closes the connection, and the tick goes with it.
        if (db)
            db->setProgressHandler({});
        if (db && db->isOpen()) {
            if (attached) {
                try {
                    db->detach(Fonte);
                } catch (const DbError &) {
                }
            }
        }
        attached = false;
        removeDatabaseCopy(copy);
    };
    try {
        refuseFoldersInTheWay();
        try {
            requireFile(arquivo);
        } catch (const DbError &e) {
            // A folder or device in its place tells so itself; a file that is gone is the chosen one.
            throw e.code() == err::FileNotFound ? namedFailure(e, source) : e;
        }
        // The probe, the check and the merge read this one copy: what one of them finds is what the
        // others read, and nothing is opened beside the chosen file.
        try {
            makeWorkCopy(arquivo, copy);
        } catch (const DbError &e) {
            if (e.code() == err::NotADatabase)
                throw NotOfTheKind{};
            throw namedFailure(e, source);
        }
        const ProbeFindings probed = probeSource(copy, source, hooks);
        if (!probed.temDemissao || !probed.temDepartamento)
            result.before = olderShapeMessage();
        // Worksheets without items are files the program makes itself; items without any
        // worksheet are not.
        if (probed.itensComDados && !probed.planilhasComDados)
            throw IncompleteSource{};
        target.open(hooks);
        // The working file's check may go on while the source is attached, checked and read
        // (nothing is written into the working file): what stops that waits for its answer.
        SourceColumns cols;
        std::exception_ptr sourceFailure;
        try {
            db = &target.database();
            if (hooks.tick)
                db->setProgressHandler(hooks.tick);
            cols = inStep(source, [&] {
                db->attach(copy, Fonte);
                attached = true;
                try {
                    refuseDamagedSource(*db);
                } catch (const DbError &e) {
                    if (e.code() != err::Corrupt)
                        throw;
                    throw SourceDamaged{namedFailure(e, source)};
                }
                registerCleanText(*db);
                SourceColumns found = checkSource(*db);
                indexSource(*db, tableItens(), {QStringLiteral("CodigoOrgao"), QStringLiteral("CodigoPlanilha"), QStringLiteral("CodigoItem")});
                indexSource(*db, tableApostilas(), {QStringLiteral("CodigoOrgao"), QStringLiteral("CodigoPlanilha"), QStringLiteral("CodigoItem")});
                return found;
            });
        } catch (...) {
            sourceFailure = std::current_exception();
        }
        target.confirm(hooks, sourceFailure);
        if (sourceFailure)
            std::rethrow_exception(sourceFailure);
        bool placeholders = true;
        try {
            // Every other program is kept off the file before any work: one that holds on is
            // refused at once, not waited for page by page.
            Transaction all(*db, Transaction::Lock::Exclusive);
            Merger merger(*db, cols);
            merger.run(hooks.progress);
            try {
                giveDeclarationsTheirPlaceholder(*db);
            } catch (const DbError &) {
                placeholders = false;
            }
            if (placeholders) {
                all.commit();
                result.notes = merger.notes();
            }
        } catch (const StepFailure &f) {
            throw StepFailure{f.step, namedFailure(f.error, mergeFiles(f.error, copy, arquivo, hooks))};
        } catch (const DbError &e) {
            throw namedFailure(e, mergeFiles(e, copy, arquivo, hooks));
        }
        cleanUp();
        if (!placeholders) {
            result.outcome = MergeOutcome::Ended;
            result.message = placeholderFailure();
            return result;
        }
        merged = true;
        if (hooks.step)
            hooks.step(QStringLiteral("Compactando…"));
        db = nullptr;  // the compaction opens the working database again
        CompactionProgress compaction;
        Database *watched = nullptr;
        compaction.watch = [&watched, &hooks](Database *c) {
            if (watched)
                watched->setProgressHandler({});
            watched = hooks.tick ? c : nullptr;
            if (watched)
                watched->setProgressHandler(hooks.tick);
        };
        if (target.isNew())
            result.keptAside = target.takeWorkingName(compaction);
        else
            compactWorkingFile({}, compaction, CompactionCheck::CopyOnly);
        compacted = true;
        s.BancoDanificado = false;
        s.DanoPorAvisar = false;
        if (hooks.step)
            hooks.step(QStringLiteral("Abrindo o banco de dados…"));
        reopenWorkingDatabase();
    } catch (const NotOfTheKind &) {
        cleanUp();
        result.outcome = MergeOutcome::Refused;
        result.message = message(WrongKind, QString(), Icon::Information);
    } catch (const WorkingFoundDamaged &) {
        cleanUp();
        result.outcome = MergeOutcome::WorkingDamaged;
        result.message = message(QStringLiteral("Erro: ") + failureCause(DbError(err::Corrupt, QString()), working) + u'\n'
                                 + NothingRestored
                                 + QStringLiteral(" Com o banco de dados danificado, a restauração cria um novo banco de "
                                                  "dados somente com as informações da cópia: pressione Restaurar "
                                                  "novamente para fazê-lo. Até lá, os demais comandos ficam "
                                                  "indisponíveis."));
    } catch (const IncompleteSource &) {
        cleanUp();
        result.outcome = MergeOutcome::Ended;
        result.message = incompleteFileMessage();
    } catch (const SourceRefused &r) {
        cleanUp();
        result.outcome = MergeOutcome::Refused;
        result.message = message(WrongKind + u'\n' + r.detail + u'\n' + NothingRestored, QString(), Icon::Information);
    } catch (const SourceDamaged &d) {
        cleanUp();
        result.outcome = MergeOutcome::Refused;
        result.message = damagedSourceMessage(d.error, arquivo);
    } catch (const BodyAmbiguous &a) {
        cleanUp();
        result.outcome = MergeOutcome::Refused;
        result.message = message(a.detail + u'\n' + NothingRestored, QString(), Icon::Information);
    } catch (const StepFailure &f) {
        cleanUp();
        result.outcome = stopOutcome(f.error, arquivo, merged);
        result.message = failureMessage(f.step, failureCause(f.error, working), nothingRestored(f.error, arquivo));
    } catch (const DbError &e) {
        cleanUp();
        const QString cause = failureCause(e, arquivo);
        result.outcome = stopOutcome(e, arquivo, merged);
        if (compacted) {
            // Every row is in and the file compacted: only its opening failed, told as rur.mdb's.
            result.message = restoredMessage(result.notes, QStringLiteral("As informações da cópia foram restauradas e o "
                                                                          "banco de dados foi compactado, mas não pôde "
                                                                          "ser aberto novamente em seguida: ")
                                                               + failureCause(e, working),
                                             Icon::Exclamation);
            return result;
        }
        if (merged && target.isNew()) {
            // The new file did not take the working name: it goes, and the damaged one stays.
            result.message = message(QStringLiteral("Erro: ") + failureCause(e, working) + u'\n' + NothingRestored.chopped(1)
                                     + QStringLiteral("; o banco de dados danificado \"")
                                     + QDir::toNativeSeparators(working) + QStringLiteral("\" continua como estava."));
        } else if (merged && s.BancoDanificado) {
            // The rows went into a file found damaged afterwards: they cannot be counted on.
            result.message = message(QStringLiteral("Erro: ") + failureCause(e, working)
                                     + QStringLiteral("\nAs informações da cópia foram gravadas em um banco de dados "
                                                      "danificado e não podem ser consideradas restauradas."));
        } else {
            result.message = merged ? message(QStringLiteral("Erro: ") + cause
                                              + QStringLiteral("\nAs informações da cópia foram restauradas, mas o banco "
                                                               "de dados não pôde ser compactado."))
                                    : failureMessage(Step::Frame, cause, nothingRestored(e, arquivo));
        }
    }
    return result;
}

}  // namespace velkor
