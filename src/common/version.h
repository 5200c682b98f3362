/*
 * Publishes the build's version macros as constants and formats them as "major.minor" and
 * "major.minor.revision" strings.
 */
#pragma once

#include <QString>

namespace velkor {

inline constexpr int VersionMajor = VELKOR_VERSION_MAJOR;
inline constexpr int VersionMinor = VELKOR_VERSION_MINOR;
inline constexpr int VersionRevision = VELKOR_VERSION_PATCH;

inline QString shortVersion() { return QString::number(VersionMajor) + u'.' + QString::number(VersionMinor); }
inline QString fullVersion() { return shortVersion() + u'.' + QString::number(VersionRevision); }

}  // namespace velkor
