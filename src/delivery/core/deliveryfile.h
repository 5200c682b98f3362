#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace velkor {

class Database;

namespace delivery {

// The delivery file for the court and its work copy, in the program folder (found without
// regard to case). The file is a database of the template's format and password holding one
// body, its delivered worksheets, their items and their amendment dates.
inline constexpr char16_t DeliveryFileName[] = u"RevEzeda.VRD";
inline constexpr char16_t DeliveryWorkName[] = u"RevEzeda.MDB";

// What one delivery carries: the body and its worksheets in the order they are written.
struct DeliverySelection {
    QString body;
    QString bodyName;
    QList<qint32> worksheets;
};

// Whether an item of the selected worksheets carries a PIS/PASEP number that another item of
// the database also carries. Declaration items and empty or blank numbers are left out.
bool hasDuplicateDocuments(Database &working, const QString &body, const QList<qint32> &worksheets);

// What the writing tells as it goes: each step as it begins, named for the user, with its
// place among all the steps (from 0); and a tick from within long statements, where no event
// may be handled.
struct DeliveryHooks {
    std::function<void(int step, int steps, const QString &name)> step;
    std::function<void()> tick;
};

// Writes the delivery file: a fresh copy of the template, attached to the working database's
// connection and filled from it in one transaction, checked, then renamed over the delivery
// file. Throws CodedError, a failure of the machine or of a file named by the file at fault
// (DbError::file); then the work copy is gone and an older delivery file is left as it was. Worksheets no longer in the database are skipped. The first failure ends the writing,
// also one after which the engine has ended the transaction by itself. While it runs, the
// working connection's progress handler is the writing's.
void writeDeliveryFile(Database &working, const DeliverySelection &selection, const DeliveryHooks &hooks = {});

// The answer to the duplicate PIS/PASEP question holds for the rest of the run.
bool duplicatesAccepted();
void setDuplicatesAccepted(bool accepted);

}  // namespace delivery
}  // namespace velkor
