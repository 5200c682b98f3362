/*
 * Holds the field positions of every kind and record type of the layout file and answers lookups
 * against them. layoutSpan scans Layouts for a row of the given record type that lists the kind,
 * and returns the span of the requested field. LayoutLine uses that span to cut fields out of its
 * text and throws when there is none. The declaration test reads the Declaracao span of kind '8',
 * which kind '9' shares, from either a QString or raw bytes.
 */
#include "layoutfields.h"

#include "layoutfile.h"

#include "common/schema.h"

#include <initializer_list>
#include <stdexcept>

namespace velkor {
namespace {

using F = LayoutField;
using R = LayoutRecord;

// Inclusive positions counted from 1, as field() takes them; positions 1 and 2 hold the kind and
// the type.
struct FieldDef {
    F field;
    int from;
    int to;
};

// One row: the kinds that share one record type's layout, as a null-terminated list.
struct RecordLayout {
    const char16_t *kinds;
    R record;
    std::initializer_list<FieldDef> fields;
};

// The layout of every record, as the manual RUR-Imp.pdf gives it to the users.
const RecordLayout Layouts[] = {
    {u".012345", R::Header, {{F::Exercicio, 3, 6}, {F::Elaborador, 7, 46}, {F::Responsavel, 47, 86}}},
    {u".3", R::Item,
     {{F::Nome, 3, 62}, {F::Documento, 63, 73}, {F::DataUm, 74, 83}, {F::Processo, 84, 113}, {F::Observacao, 114, 213}}},
    // The remark ends where the amendment date begins.
    {u"0", R::Item,
     {{F::Nome, 3, 62}, {F::Documento, 63, 73}, {F::DataUm, 74, 83}, {F::Fundamento, 84, 143},
      {F::Processo, 144, 173}, {F::Registro, 174, 182}, {F::NumeroRegistro, 174, 178}, {F::AnoRegistro, 179, 182},
      {F::Observacao, 183, 232}, {F::DataApostila, 233, 242}, {F::AposApostila, 243, 282}}},
    {u"14", R::Item,
     {{F::Nome, 3, 62}, {F::Documento, 63, 73}, {F::DataUm, 74, 83}, {F::Fundamento, 84, 143},
      {F::Processo, 144, 173}, {F::Registro, 174, 182}, {F::NumeroRegistro, 174, 178}, {F::AnoRegistro, 179, 182},
      {F::Observacao, 183, 282}}},
    {u"25", R::Item,
     {{F::Nome, 3, 62}, {F::Documento, 63, 73}, {F::DataUm, 74, 83}, {F::Letra, 84, 84}, {F::Fundamento, 85, 144},
      {F::Processo, 145, 174}, {F::Registro, 175, 183}, {F::NumeroRegistro, 175, 179}, {F::AnoRegistro, 180, 183},
      {F::Observacao, 184, 283}}},
    {u"1245", R::Amendment, {{F::DataApostila, 3, 12}}},
    {u"6", R::Header,
     {{F::Exercicio, 3, 6}, {F::Cargo, 7, 46}, {F::Numero, 47, 66}, {F::Lei, 67, 96}, {F::Prazo, 97, 100},
      {F::Elaborador, 101, 140}, {F::Responsavel, 141, 180}}},
    {u"6", R::Item,
     {{F::Nome, 3, 62}, {F::Documento, 63, 73}, {F::DataUm, 74, 83}, {F::DataDois, 84, 93}, {F::Observacao, 94, 193}}},
    {u"7", R::Header,
     {{F::Exercicio, 3, 6}, {F::Numero, 7, 26}, {F::DataHomologacao, 27, 36}, {F::Cargo, 37, 76}, {F::Vagas, 77, 81},
      {F::DataInicioValidade, 82, 91}, {F::DataFinalValidade, 92, 101}, {F::Elaborador, 102, 141},
      {F::Responsavel, 142, 181}}},
    {u"7", R::Item,
     {{F::Classificacao, 3, 7}, {F::Nome, 8, 67}, {F::Documento, 68, 78}, {F::DataUm, 79, 88}, {F::Observacao, 89, 188}}},
    {u"8", R::Header,
     {{F::Exercicio, 3, 6}, {F::Cargo, 7, 46}, {F::Numero, 47, 66}, {F::Elaborador, 67, 106},
      {F::Responsavel, 107, 146}, {F::Demissao, 147, 149}}},
    {u"9", R::Header,
     {{F::Exercicio, 3, 6}, {F::Numero, 7, 26}, {F::Cargo, 27, 66}, {F::Elaborador, 67, 106},
      {F::Responsavel, 107, 146}, {F::Demissao, 147, 149}}},
    {u"89", R::Declaration,
     {{F::Exercicio, 3, 6}, {F::Declaracao, 7, 46}, {F::Elaborador, 47, 86}, {F::Responsavel, 87, 126}}},
    {u"89", R::Item,
     {{F::Nome, 3, 62}, {F::Documento, 63, 73}, {F::DataUm, 74, 83}, {F::Observacao, 84, 183},
      {F::DataDemissao, 184, 193}}},
};

// Walks the null-terminated list until a match or its end.
bool hasKind(const char16_t *kinds, QChar kind)
{
    for (const char16_t *k = kinds; *k; ++k) {
        if (*k == kind.unicode())
            return true;
    }
    return false;
}

}  // namespace

// Rows are scanned in order, and a row that lacks the field does not stop the search. For example,
// kind '1' Item skips '.3' and '0' and finds Registro at 174–182 in "14". No match gives the
// invalid span {0, 0}.
FieldSpan layoutSpan(QChar kind, LayoutRecord record, LayoutField f)
{
    for (const RecordLayout &l : Layouts) {
        if (l.record != record || !hasKind(l.kinds, kind))
            continue;
        for (const FieldDef &d : l.fields) {
            if (d.field == f)
                return {d.from, d.to};
        }
    }
    return {};
}

// Keeps a reference to text, so the string must outlive the LayoutLine; an empty text gives a null
// kind.
LayoutLine::LayoutLine(const QString &text, LayoutRecord record)
    : m_text(text), m_kind(text.isEmpty() ? QChar() : text[0]), m_record(record)
{
}

FieldSpan LayoutLine::span(LayoutField f) const
{
    const FieldSpan s = layoutSpan(m_kind, m_record, f);
    if (!s.isValid())
        throw std::logic_error("layout field not defined for this kind and record type");
    return s;
}

QString LayoutLine::raw(LayoutField f) const
{
    const FieldSpan s = span(f);
    return field(m_text, s.from, s.to);
}

QString LayoutLine::trimmed(LayoutField f) const
{
    return cleanField(raw(f));
}

// For example, a kind '0' item of 232 characters does not reach DataApostila, which begins at 233.
bool LayoutLine::reaches(LayoutField f) const
{
    return m_text.size() >= span(f).from;
}

namespace {
// Kinds '8' and '9' share the declaration row, so kind '8' stands for both; the span is looked up
// only once.
const FieldSpan &declarationSpan()
{
    static const FieldSpan s = layoutSpan(u'8', R::Declaration, F::Declaracao);
    return s;
}

bool isDeclarationText(QStringView text)
{
    return cleanField(text) == QStringView(DeclaracaoSemBaixa);
}
}  // namespace

bool isDeclarationLine(const QString &line)
{
    return isDeclarationText(field(line, declarationSpan().from, declarationSpan().to));
}

// The bytes are decoded first, so the same text test serves raw file data.
bool isDeclarationLine(QByteArrayView line)
{
    return isDeclarationText(decodeLayout(field(line, declarationSpan().from, declarationSpan().to)));
}

// '.' and the ten digits.
bool isLayoutKind(QChar c)
{
    return hasKind(u".0123456789", c);
}

}  // namespace velkor
