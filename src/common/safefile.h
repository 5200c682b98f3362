#pragma once

#include <QString>

namespace velkor {

// Copies src to dst through a temporary file beside dst, flushed to disk and renamed over dst.
// Returns an empty text on success, else what went wrong for the window to show.
QString copyFileSafely(const QString &src, const QString &dst);

// Moves src over dst in one step (same folder). Returns an empty text on success.
QString replaceFile(const QString &src, const QString &dst);

}  // namespace velkor
