#pragma once

#include <QStringView>

namespace velkor {

// Orders names as a Portuguese reader expects: accented letters sort with their base
// letter and case is ignored; only names that fold alike are told apart by their code points,
// so two different names never compare equal.
int comparePtBr(QStringView a, QStringView b);
// The same order on UTF-8 texts as the engine hands them over, without a string per call.
int comparePtBrUtf8(const char *a, qsizetype la, const char *b, qsizetype lb);

// The name of the collation registered on every connection.
inline constexpr char PtBrCollation[] = "PTBR";

}  // namespace velkor
