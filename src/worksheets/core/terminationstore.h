#pragma once

#include "common/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

namespace velkor::terminations {

// A termination entry as the window's twelve fields give it, each value as it is to be
// written: texts already trimmed where the rules say so, dates as stored values (ISO text or
// NULL).
struct Entry {
    // Worksheet.
    QString exercise;
    QString number;          // NumeroConcursoSelecao
    QString post;            // CargoFuncao: post or function
    QString preparer;
    QString responsible;
    QString department;
    QString internalProcess;
    // Item.
    QString name;
    QString pis;
    QVariant start;          // DataUm: admission or contract start, NULL when none
    QVariant end;            // DataDemissao
    QString remark;
};

// Where a termination is filed.
struct Filed {
    qint32 worksheet = 0;
    qint32 item = 0;
    bool createdWorksheet = false;
};

// One termination of the list: a worksheet and one of its items.
struct Ref {
    qint32 worksheet = 0;
    qint32 item = 0;
};

// Row key of the termination lists: "X", the item code and the worksheet code, each with at
// least four digits; it only keeps rows apart.
QString terminationKey(qint32 item, qint32 worksheet);

// Every termination of the body and kind with its worksheet's data, by worksheet and item code.
// Columns: Nome, DataUm, DataDemissao, NumeroDocumento, Observacao, CodigoPlanilha, CodigoItem,
// Exercicio, NumeroConcursoSelecao, CargoFuncao, Elaborador, Responsavel, ModeloPlanilha,
// Departamento, ProcessoInterno, CodigoOrgao.
ResultSet listTerminations(Database &db, const QString &body, const QString &kind);

// Whether the body has declared for the exercise that it had no termination of the kind.
bool hasEmptyDeclaration(Database &db, const QString &body, const QString &kind, const QString &exercise);

// The worksheet a new termination goes to: the body's worksheet of the kind with the
// exercise, post and number (texts compared without regard to case), the lowest code first.
std::optional<qint32> findWorksheet(Database &db, const QString &body, const QString &kind, const Entry &entry);

// Files a new termination: under the matching worksheet, used unchanged, or under a new one
// (the body's next code over all kinds, Demissao 'SIM'); the item takes the worksheet's next
// code. All or nothing.
Filed fileTermination(Database &db, const QString &body, const QString &kind, const Entry &entry);

// Rewrites the worksheet of the termination (all its terminations take the new header) and
// the termination itself. All or nothing; false, with nothing written, when either is gone.
bool changeTermination(Database &db, const QString &body, const QString &kind, const Ref &ref, const Entry &entry);

// Deletes the terminations in the order given, each worksheet as soon as it has no item left.
// All or nothing.
void deleteTerminations(Database &db, const QString &body, const QList<Ref> &refs);

// The distinct exercises of the body's worksheets of the kind, declarations included, sorted.
QStringList terminationExercises(Database &db, const QString &body, const QString &kind);

// The report selection of the body's worksheets of the kind in the exercises, e.g.
// {Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '8' And {Planilhas.Exercicio} In ['2010', '2011']
// (kind "9" has two blanks after "And"). The exercises must not be empty.
QString terminationFormula(const QString &body, const QString &kind, const QStringList &exercises);

}  // namespace velkor::terminations
