#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace velkor {

// The text of an empty masked date field.
inline constexpr char16_t EmptyDateMask[] = u"__/__/____";

// A date written exactly as "dd/mm/yyyy" naming a real day; anything else is refused.
std::optional<QDate> parseDate(QStringView text);
// The date as the user sees it, "dd/mm/yyyy"; empty for no date.
QString formatDate(const QDate &date);
// A stored value (ISO text or NULL) as the user sees it.
QString displayDate(const QVariant &stored);
// A stored value (ISO text or NULL) as a date; invalid for NULL or an unreadable value.
QDate storedDate(const QVariant &stored);
// A field's "dd/mm/yyyy" text as the value to store: an ISO date, or NULL when empty.
QVariant dateParam(QStringView text);

// Whether the text would pass the masked-field checks of the item and header windows.
bool isDateReadBack(QStringView text);        // a real day reading back unchanged
bool isDateInRange(const QDate &date);         // 01/01/1950 .. 31/12/2099
// Whether a date of an imported line is acceptable: read back unchanged and year >= 1970.
bool isImportDate(QStringView text);

}  // namespace velkor
