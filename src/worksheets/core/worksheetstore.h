#pragma once

#include "common/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "columnvalue.h"

#include <optional>

namespace velkor::worksheets {

using velkor::ColumnValue;

// Row key of the worksheet lists: "X", the ten-character body code, the kind and the code.
QString worksheetKey(const QString &body, const QString &kind, qint32 code);
// The worksheet code of a row key: its text from the 13th character on (0 when not a number).
qint32 codeFromKey(QStringView key);
// The kind of a row key: its 12th character.
QString kindFromKey(QStringView key);

// An exercise right-aligned in width positions, blanks on the left ("@@@@" for width 4);
// a longer text is kept whole.
QString formatExercise(const QString &text, int width);
// The numeric value of an exercise text: its leading digits, 0 when there are none.
int exerciseValue(QStringView text);

// The body's worksheets of one kind with the columns asked for, CodigoPlanilha and
// ModeloPlanilha first, in the order given (columns of Planilhas only).
ResultSet listWorksheets(Database &db, const QString &body, const QString &kind, const QStringList &columns,
                         const QStringList &orderBy);

// The given columns of one worksheet of the body; empty when it is gone.
ResultSet loadWorksheet(Database &db, const QString &body, qint32 code, const QStringList &columns);

// One above the body's highest worksheet code over every kind; 1 for its first worksheet.
qint32 nextWorksheetCode(Database &db, const QString &body);

// Whether a column of Planilhas holds a key text (post or function, examination number),
// compared with sameKeyText.
bool isKeyTextColumn(QStringView column);

// Whether another worksheet of the body and kind has the same values in the key columns
// (the exercise, and for some kinds also post and number, those as key texts); exclude leaves
// out the worksheet being changed.
bool worksheetDuplicate(Database &db, const QString &body, const QString &kind, const QList<ColumnValue> &keys,
                        std::optional<qint32> exclude = std::nullopt);

// Inserts a worksheet with all eighteen columns. Columns not given are written as the header
// dialogs write them: dates and Semestre NULL, the other texts empty.
void insertWorksheet(Database &db, const QString &body, qint32 code, const QString &kind,
                     const QList<ColumnValue> &values);

// Sets the given columns of one worksheet; its kind, code and other columns stay.
void updateWorksheet(Database &db, const QString &body, qint32 code, const QList<ColumnValue> &assignments);

// Deletes a worksheet with its items and, where the kind has them, its amendment dates,
// all or nothing.
void deleteWorksheet(Database &db, const QString &body, qint32 code, bool withAmendmentDates);

// Report settings of a worksheet list.
QString reportSortField(bool alphabetical, const QString &unmarked);
QString reportSelectionFormula(const QString &body, qint32 code);

}  // namespace velkor::worksheets
