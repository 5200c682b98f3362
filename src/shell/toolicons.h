#pragma once

#include <QPixmap>
#include <QString>

namespace velkor {

// The program's own pictures for the toolbar buttons (by key) and its emblem ("Emblema").
QPixmap toolPicture(const QString &key, int size);

}  // namespace velkor
