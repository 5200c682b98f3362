/*
 * Converts dates between the user's "dd/mm/yyyy" text, QDate and the ISO text the database stores;
 * parseDate is the one strict reader every check builds on.
 */
#include "dates.h"

namespace velkor {

std::optional<QDate> parseDate(QStringView text)
{
    if (text.size() != 10 || text[2] != u'/' || text[5] != u'/')
        return std::nullopt;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        // isDigit also accepts non-ASCII digits, so the bound keeps only 0–9.
        if (!text[i].isDigit() || text[i].unicode() > u'9')
            return std::nullopt;
    }
    const int day = text.mid(0, 2).toInt();
    const int month = text.mid(3, 2).toInt();
    const int year = text.mid(6, 4).toInt();
    // A day that does not exist, such as 31/02/2024, gives an invalid QDate and is refused.
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate storedDate(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    return QDate::fromString(stored.toString(), Qt::ISODate);
}

QString displayDate(const QVariant &stored)
{
    return formatDate(storedDate(stored));
}

QVariant dateParam(QStringView text)
{
    // " 05/03/2024 " becomes "2024-03-05"; an empty or mask-only field becomes NULL.
    const auto d = parseDate(text.trimmed());
    if (!d)
        return QVariant();
    return QVariant(d->toString(Qt::ISODate));
}

bool isDateReadBack(QStringView text)
{
    return parseDate(text).has_value();
}

bool isDateInRange(const QDate &date)
{
    return date >= QDate(1950, 1, 1) && date <= QDate(2099, 12, 31);
}

bool isImportDate(QStringView text)
{
    const auto d = parseDate(text);
    return d && d->year() >= 1970;
}

}  // namespace velkor
