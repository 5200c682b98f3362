/*
 * Converts worksheet kinds between their one-character codes and their names through one fixed
 * table, and sorts codes into termination, admission and benefit groups by comparing them as text.
 */
#include "kinds.h"

namespace velkor {

const std::array<KindName, 11> &kindTable()
{
    static const std::array<KindName, 11> table{{
        {u'.', u"Pensão Mensal Emenda 70"},
        {u'0', u"Aposentadoria Emenda 70"},
        {u'1', u"Aposentadoria"},
        {u'2', u"Reforma/Transferência para Reserva"},
        {u'3', u"Pensão Mensal"},
        {u'4', u"Aposentadoria/Comprev Estadual"},
        {u'5', u"Complementação de Aposentadoria/Pensão"},
        {u'6', u"Tempo Determinado"},
        {u'7', u"Concurso Público/Processo Seletivo"},
        {u'8', u"Baixa por Tempo Determinado"},
        {u'9', u"Baixa por Concurso Público/Processo Seletivo"},
    }};
    return table;
}

QString ConverteModelo(const QString &valor)
{
    // The length decides the direction: "3" gives "Pensão Mensal", and an unknown single character
    // such as "X" gives empty.
    if (valor.size() == 1) {
        for (const KindName &k : kindTable()) {
            if (valor.at(0) == QChar(k.code))
                return QString::fromUtf16(k.name);
        }
        return QString();
    }
    for (const KindName &k : kindTable()) {
        // The comparison is exact and case-sensitive, so "aposentadoria" gives empty.
        if (valor == QStringView(k.name))
            return QString(QChar(k.code));
    }
    return QString();
}

bool isTerminationKind(QStringView code)
{
    return code == u"8" || code == u"9";
}

bool isAdmissionKind(QStringView code)
{
    return code == u"6" || code == u"7";
}

bool isBenefitKind(QStringView code)
{
    // The size check rejects empty and longer codes before the first character is read.
    return code.size() == 1 && (code[0] == u'.' || (code[0] >= u'0' && code[0] <= u'5'));
}

}  // namespace velkor
