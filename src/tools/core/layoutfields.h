#pragma once

#include <QByteArrayView>
#include <QString>

namespace velkor {

// The fields of the layout file, by kind and record type. Every position of the format is
// written once, in layoutfields.cpp, and both passes read the lines through it.

enum class LayoutRecord { Header = 1, Item = 2, Amendment = 3, Declaration = 4 };

// Failures without a number of their own are reported by both passes as an invalid call.
constexpr int UnexpectedFailure = 5;

enum class LayoutField {
    Exercicio,
    Elaborador,
    Responsavel,
    Nome,
    Documento,
    DataUm,
    DataDois,
    Letra,               // which act the date of a reform or complementation belongs to
    Fundamento,
    Processo,
    Registro,            // number and year read as one field
    NumeroRegistro,
    AnoRegistro,
    Observacao,
    DataApostila,
    Cargo,
    Numero,              // selection or examination number
    Lei,
    Prazo,
    DataHomologacao,
    Vagas,
    DataInicioValidade,
    DataFinalValidade,
    Classificacao,
    DataDemissao,
    Demissao,
    Declaracao,          // the text that makes a termination header line a declaration
    AposApostila,        // kind "0": what follows the amendment date, which must stay blank
};

struct FieldSpan {
    int from = 0;
    int to = 0;
    bool isValid() const { return from > 0; }
};

// Where a field lies; an invalid span when the kind's record has no such field.
FieldSpan layoutSpan(QChar kind, LayoutRecord record, LayoutField field);

// One line read through the table, for one kind and record type.
class LayoutLine {
public:
    LayoutLine(const QString &text, LayoutRecord record);
    const QString &text() const { return m_text; }
    QChar kind() const { return m_kind; }
    LayoutRecord record() const { return m_record; }
    // The field as written; throws std::logic_error when the record has no such field.
    QString raw(LayoutField f) const;
    // The field without control characters and without blanks at either end.
    QString trimmed(LayoutField f) const;
    // Whether the line reaches the field's first position.
    bool reaches(LayoutField f) const;

private:
    FieldSpan span(LayoutField f) const;
    const QString &m_text;
    QChar m_kind;
    LayoutRecord m_record;
};

// Whether a line of kind "8" or "9" is an empty-termination declaration (by its text alone).
bool isDeclarationLine(const QString &line);
bool isDeclarationLine(QByteArrayView line);

// The eleven kind codes.
bool isLayoutKind(QChar c);

}  // namespace velkor
