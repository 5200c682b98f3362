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

// Called as the writing goes on: items written so far and in all.
using DeliveryProgress = std::function<void(qint64 done, qint64 total)>;

// Writes the delivery file: a fresh copy of the template filled from the working database in
// one transaction, checked, then renamed over the delivery file. Throws CodedError; then the
// work copy is gone and an older delivery file is left as it was. Worksheets no longer in the
// database are skipped. The first failure ends the writing, also one after which the engine
// has ended the transaction by itself. keepPainted is called from within long statements
// (no events may be handled there).
void writeDeliveryFile(Database &working, const DeliverySelection &selection, const DeliveryProgress &progress = {},
                       const std::function<void()> &keepPainted = {});

// The answer to the duplicate PIS/PASEP question holds for the rest of the run.
bool duplicatesAccepted();
void setDuplicatesAccepted(bool accepted);

}  // namespace delivery
}  // namespace velkor
