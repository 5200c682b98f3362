/*
 * Turns the worksheets of one body into rows of the delivery list. loadDeliveryRows reads them
 * with one parameterised query. The window then shows each row under listText of its kind and keys
 * it by deliveryKey, so a row's key follows its kind and worksheet code rather than its place in
 * the list.
 */
#include "deliverylist.h"

#include "common/database.h"

namespace velkor::delivery {

QString listText(const QString &kind)
{
    // The delivery list names the two termination kinds apart from the kind table.
    static const struct {
        const char16_t *code;
        const char16_t *text;
    } texts[] = {
        {u".", u"Pensão Mensal Emenda 70"},
        {u"0", u"Aposentadoria Emenda 70"},
        {u"1", u"Aposentadoria"},
        {u"2", u"Reforma/Transferência para Reserva"},
        {u"3", u"Pensão Mensal"},
        {u"4", u"Aposentadoria/Comprev Estadual"},
        {u"5", u"Complementação de Aposentadoria/Pensão"},
        {u"6", u"Tempo Determinado"},
        {u"7", u"Concurso Público/Processo Seletivo"},
        {u"8", u"Baixa de Tempo Determinado"},
        {u"9", u"Baixa de Concurso Público/Processo Seletivo"},
    };
    // A linear scan over the eleven entries: the first code equal to the kind wins, and an empty
    // or unknown kind falls through to a null string.
    for (const auto &t : texts) {
        if (kind == QStringView(t.code))
            return QString::fromUtf16(t.text);
    }
    return QString();
}

QString deliveryKey(const QString &kind, qint32 code)
{
    // Kind "1" with worksheet code 305 gives "X1305"; the code is written in decimal without
    // padding.
    return QStringLiteral("X") + kind + QString::number(code);
}

QList<DeliveryRow> loadDeliveryRows(Database &db, const QString &body)
{
    // The body is bound as a parameter. Within one exercise, the kinds follow each other by their
    // code compared as text.
    const ResultSet rows = db.query(u"SELECT CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, NumeroConcursoSelecao "
                                    u"FROM Planilhas WHERE CodigoOrgao = ? ORDER BY Exercicio DESC, ModeloPlanilha",
                                    {body});
    QList<DeliveryRow> list;
    list.reserve(rows.size());
    for (const Record r : rows) {
        list << DeliveryRow{qint32(r.number(u"CodigoPlanilha")), r.text(u"ModeloPlanilha"), r.text(u"Exercicio"),
                            r.text(u"CargoFuncao"), r.text(u"NumeroConcursoSelecao")};
    }
    return list;
}

}  // namespace velkor::delivery
