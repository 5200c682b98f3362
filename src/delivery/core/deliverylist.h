#pragma once

#include <QList>
#include <QString>

namespace velkor {

class Database;

namespace delivery {

// One worksheet of the delivery list.
struct DeliveryRow {
    qint32 code = 0;
    QString kind;        // ModeloPlanilha, "" when Null
    QString exercise;    // Exercicio
    QString post;        // CargoFuncao, "" when Null
    QString number;      // NumeroConcursoSelecao, "" when Null
};

// The list text of a kind code ("Baixa de …" for the terminations); "" for an unknown code.
QString listText(const QString &kind);

// Row key of the delivery list: "X", the kind and the worksheet code ("X912").
QString deliveryKey(const QString &kind, qint32 code);

// Every worksheet of the body, newest exercise first, then by kind code as text.
QList<DeliveryRow> loadDeliveryRows(Database &db, const QString &body);

}  // namespace delivery
}  // namespace velkor
