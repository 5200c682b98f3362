/*
 * Parses a report job's record selection formula and sort field into references to schema columns.
 * A small Lexer hands out tokens on demand, and SelectionFormula::parse reads them as conditions
 * joined by AND, each comparing one field with a value or with a bracketed list of values.
 * Literals are converted during parsing to the form their column is stored in. Every failure
 * throws ReportError: FormulaInvalid for syntax and bad values, UnknownField for a field outside
 * the three known tables, SortInvalid for a badly shaped sort field.
 */
#include "selectionformula.h"

#include "common/dates.h"
#include "common/report/reportjob.h"
#include "common/schema.h"

namespace velkor {
namespace {

const TableDef *tableNamed(QStringView name)
{
    // Table names match in any case; only these three tables can be named in a formula or a sort
    // field.
    for (const TableDef *t : {&tablePlanilhas(), &tableItens(), &tableOrgao()}) {
        if (name.compare(QStringView(t->name), Qt::CaseInsensitive) == 0)
            return t;
    }
    return nullptr;
}

[[noreturn]] void formulaError(QStringView formula, const QString &why)
{
    // The whole formula is quoted in the message, not just the part that failed.
    throw ReportError(reporterr::FormulaInvalid,
                      QStringLiteral("Erro na fórmula de seleção: %1. Fórmula: %2").arg(why, formula.toString()));
}

struct Token {
    enum Kind { End, Field, Text, Number, Equals, Open, Close, Comma, Word } kind = End;
    QString text;    // Text, Number, Word: the value; Field: "Table.Column"
    QString table;   // Field only
    QString column;  // Field only
};

// Splits a formula into tokens. Blanks between tokens are free; texts have no escapes.
class Lexer {
public:
    explicit Lexer(QStringView s) : m_s(s) {}

    Token next()
    {
        // Once the text is used up, every further call returns an End token.
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        Token t;
        if (m_i >= m_s.size())
            return t;
        const QChar c = m_s[m_i];
        if (c == u'{')
            return field();
        if (c == u'\'') {
            // A text runs to the next quote; with no escapes, a quote cannot occur inside one.
            const qsizetype end = m_s.indexOf(u'\'', m_i + 1);
            if (end < 0)
                formulaError(m_s, QStringLiteral("texto sem aspas de fechamento"));
            t.kind = Token::Text;
            t.text = m_s.mid(m_i + 1, end - m_i - 1).toString();
            m_i = end + 1;
            return t;
        }
        if (c.isDigit()) {
            const qsizetype start = m_i;
            // Only ASCII digits are taken and there is no sign or decimal point, so "-3" fails on
            // the '-' as an unexpected character.
            while (m_i < m_s.size() && m_s[m_i].isDigit() && m_s[m_i].unicode() <= u'9')
                ++m_i;
            t.kind = Token::Number;
            t.text = m_s.mid(start, m_i - start).toString();
            return t;
        }
        if (c.isLetter()) {
            const qsizetype start = m_i;
            // Letters only, so a digit or bracket ends the word; case is left to isWord.
            while (m_i < m_s.size() && m_s[m_i].isLetter())
                ++m_i;
            t.kind = Token::Word;
            t.text = m_s.mid(start, m_i - start).toString();
            return t;
        }
        // Any other character is a one-character token; a '}' outside a field falls to the default
        // branch and fails.
        ++m_i;
        switch (c.unicode()) {
        case u'=': t.kind = Token::Equals; return t;
        case u'[': t.kind = Token::Open; return t;
        case u']': t.kind = Token::Close; return t;
        case u',': t.kind = Token::Comma; return t;
        default:
            formulaError(m_s, QStringLiteral("caractere inesperado \"%1\"").arg(c));
        }
    }

private:
    Token field()
    {
        // The search starts at the '{', so inner is the text between the braces, with any blanks
        // inside kept as part of the names.
        const qsizetype end = m_s.indexOf(u'}', m_i);
        if (end < 0)
            formulaError(m_s, QStringLiteral("campo sem chave de fechamento"));
        const QStringView inner = m_s.mid(m_i + 1, end - m_i - 1);
        const qsizetype dot = inner.indexOf(u'.');
        Token t;
        t.kind = Token::Field;
        t.text = inner.toString();
        // Requires exactly one dot with text on both sides: "{Itens.NOME}" gives table Itens and
        // column NOME, while "{Itens.}" or "{a.b.c}" fails.
        if (dot <= 0 || dot == inner.size() - 1 || inner.indexOf(u'.', dot + 1) >= 0)
            formulaError(m_s, QStringLiteral("campo mal formado {%1}").arg(t.text));
        t.table = inner.left(dot).toString();
        t.column = inner.mid(dot + 1).toString();
        m_i = end + 1;
        return t;
    }

    QStringView m_s;
    qsizetype m_i = 0;
};

// The literal in the column's stored form: texts as typed, whole numbers, ISO dates.
QVariant storedValue(QStringView formula, const FieldRef &f, const Token &lit)
{
    const ColumnType type = f.table->columns.at(size_t(f.column)).type;
    switch (type) {
    case ColumnType::Text:
        // A Number token is kept as its digits, so = 12 and = '12' give the same value for a text
        // column.
        return lit.text;
    case ColumnType::Number: {
        bool ok = false;
        // A quoted number is accepted as well, since only the token's text is read.
        const qint64 n = lit.text.trimmed().toLongLong(&ok);
        if (!ok)
            formulaError(formula, QStringLiteral("o campo {%1.%2} pede um número").arg(f.tableName(), f.columnName()));
        return n;
    }
    case ColumnType::Date: {
        const auto d = parseDate(lit.text);
        // Dates must be quoted; a bare number is refused whatever parseDate makes of it.
        if (lit.kind != Token::Text || !d)
            formulaError(formula, QStringLiteral("o campo {%1.%2} pede uma data 'dd/mm/aaaa'").arg(f.tableName(), f.columnName()));
        return d->toString(Qt::ISODate);
    }
    }
    // Reached only for a column type the switch does not handle.
    return {};
}

bool isWord(const Token &t, QStringView word)
{
    // Case-insensitive, so "and" and "in" work as AND and In.
    return t.kind == Token::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isLiteral(const Token &t)
{
    // A field or a word cannot stand as a value, so a condition never compares one field with
    // another.
    return t.kind == Token::Text || t.kind == Token::Number;
}

}  // namespace

QString FieldRef::tableName() const
{
    // Empty for an unresolved reference, so messages can still be built from it.
    return table ? QString::fromUtf16(table->name) : QString();
}

QString FieldRef::columnName() const
{
    return isValid() ? table->columnName(column) : QString();
}

FieldRef resolveField(QStringView table, QStringView column)
{
    FieldRef f;
    f.table = tableNamed(table);
    if (f.table)
        f.column = f.table->indexOf(column);
    // Fails both when the table is not one of the three and when that table has no such column.
    if (!f.isValid()) {
        throw ReportError(reporterr::UnknownField,
                          QStringLiteral("Campo desconhecido: {%1.%2}").arg(table.toString(), column.toString()));
    }
    return f;
}

SelectionFormula SelectionFormula::parse(QStringView text)
{
    Lexer lex(text);
    SelectionFormula result;
    Token t = lex.next();
    // An empty or all-blank formula is refused.
    if (t.kind == Token::End)
        formulaError(text, QStringLiteral("fórmula vazia"));
    // Reads a condition, then any number of "AND condition"; there is no OR and there are no
    // parentheses. For "{Itens.NOME} In ['A', 'B']" the single condition gets membership set and
    // two values.
    for (;;) {
        if (t.kind != Token::Field)
            formulaError(text, QStringLiteral("esperava um campo entre chaves"));
        SelectionCondition cond;
        cond.field = resolveField(t.table, t.column);
        t = lex.next();
        if (t.kind == Token::Equals) {
            t = lex.next();
            if (!isLiteral(t))
                formulaError(text, QStringLiteral("esperava um texto entre aspas ou um número após \"=\""));
            cond.values << storedValue(text, cond.field, t);
        } else if (isWord(t, u"In")) {
            cond.membership = true;
            if (lex.next().kind != Token::Open)
                formulaError(text, QStringLiteral("esperava \"[\" após \"In\""));
            // An empty list "[]" and a trailing comma both fail, because a value must follow '['
            // and each ','.
            for (;;) {
                t = lex.next();
                if (!isLiteral(t))
                    formulaError(text, QStringLiteral("esperava um valor na lista"));
                cond.values << storedValue(text, cond.field, t);
                t = lex.next();
                if (t.kind == Token::Close)
                    break;
                if (t.kind != Token::Comma)
                    formulaError(text, QStringLiteral("esperava \",\" ou \"]\" na lista"));
            }
        } else {
            formulaError(text, QStringLiteral("esperava \"=\" ou \"In\" após {%1}").arg(cond.field.tableName() + u'.' + cond.field.columnName()));
        }
        // Conditions keep the order in which the formula states them.
        result.conditions << cond;
        t = lex.next();
        if (t.kind == Token::End)
            break;
        if (!isWord(t, u"AND"))
            formulaError(text, QStringLiteral("esperava \"AND\" entre as condições"));
        t = lex.next();
    }
    return result;
}

SortField SortField::parse(QStringView text)
{
    const QStringView s = text.trimmed();
    SortField result;
    // An empty or all-blank sort field gives a default SortField without resolving anything.
    if (s.isEmpty())
        return result;
    const qsizetype close = s.indexOf(u'}');
    const qsizetype dot = s.indexOf(u'.');
    // Only the ascending form "+{Table.Column}" is accepted, and the first '}' must be the last
    // character. For "+{Itens.NOME}", dot is 7 and close is 12, so the table is mid(2, 5) =
    // "Itens" and the column mid(8, 4) = "NOME".
    if (!s.startsWith(u"+{") || close != s.size() - 1 || dot < 0 || dot > close) {
        throw ReportError(reporterr::SortInvalid,
                          QStringLiteral("Campo de ordenação inválido: %1").arg(text.toString()));
    }
    result.field = resolveField(s.mid(2, dot - 2), s.mid(dot + 1, close - dot - 1));
    return result;
}

}  // namespace velkor
