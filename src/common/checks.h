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

// Whether a character is one that text never stores: a control character (category Cc), a
// format character (Cf: direction marks and overrides, zero-width and joining characters, the
// soft hyphen, the byte order mark) or a line or paragraph separator (Zl, Zp). They show nothing
// or make the text read otherwise than it is stored (U+202E turns the letters after it around).
bool isInvisibleCharacter(char32_t c);
// The text without its invisible characters: what a user types or pastes and what a file brings
// is stored without them.
QString dropControlCharacters(const QString &text);
// The character that starts at i, a pair of halves read as one; *length gets its code units.
char32_t characterAt(QStringView text, qsizetype i, qsizetype *length);
// The text cut to at most size code units, never inside a character as the reader sees it: not
// between the two halves of a character nor between a letter and the marks over it.
void cutWhole(QString &text, qsizetype size);

// Worksheet keys of text (post or function, examination number) compare without regard to
// case or accents ("TÉCNICO", "tecnico" and "Técnico" are one key), in every window, the import
// and the restore. NULL and the empty text are the same key here; the restore, where a key of
// the source may be NULL, tells them apart itself.
bool sameKeyText(QStringView a, QStringView b);
// The form of a key text under which equal keys are equal strings (for hashing).
QString keyTextFolded(QStringView text);

// A number rewritten with the format "##0": a text of digits loses its leading zeros, keeping
// at least one ("007" gives "7", "000" gives "0"); an empty text stays empty and any other
// text is kept as it is. Done on the text, so no length of digits is ever rounded.
QString formatWholeNumber(const QString &text);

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
