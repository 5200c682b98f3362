#pragma once

#include "services.h"

#include <QString>
#include <QVariant>

namespace velkor {

// The characters admitted in names of persons, preparers and responsible persons.
const QString &LetrasValidas();
// The characters admitted in free-text fields.
const QString &CaracteresValidos();

// The text with ' and " made acute accents and | and ; made blanks; same length. NULL gives "".
QString TrataCaracteres(const QVariant &texto);

enum class PisStatus { Ok, Malformed, Mismatch };
// Eleven digits, the first 1 or 2, and the check digit of weights 3,2,9,8,7,6,5,4,3,2.
PisStatus checkPisPasep(QStringView text);
// The message the check shows for a refused number (a status other than Ok).
Message pisPasepMessage(PisStatus status);
// Same check; shows the system's message when the number is refused.
bool ConsistePisPasepTexto(const QString &texto);

// The message the date check shows for a refused date.
Message validaDataMessage(const QString &mensagem);
// Date of an imported line: "dd/mm/yyyy", a real day, year 1970 or later; shows mensagem otherwise.
bool ValidaData(const QString &data, const QString &mensagem);

}  // namespace velkor
