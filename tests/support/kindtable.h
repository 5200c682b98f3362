#pragma once

// The nine worksheet kinds that share the list, header and item windows (".", "0" to "7"), each
// with its descriptors, for tests that run one behaviour over every kind as a data table.

#include <QString>
#include <QStringList>
#include <QtTest>

namespace velkor {
struct ItemKind;
struct WorksheetKind;
}  // namespace velkor

namespace velkor::test {

struct TrioKind {
    const WorksheetKind *list;
    const ItemKind *items;
};

// The descriptors of a kind by its code; a code of no such kind ends the run.
TrioKind kindOf(const QString &code);
// The codes, in the order of the main window's menu.
const QStringList &trioKindCodes();

// A data table with the column "kind" and one row per kind, named "kind" and its code.
void addKindRows();
// The column "kind" alone, and a row of it for the kind, named by its code, to which the
// test's own values are then added.
void addKindColumn();
QTestData &kindRow(const QString &code);

}  // namespace velkor::test
