#pragma once

#include <QStringView>

namespace velkor {

// Orders names as a Portuguese reader expects: accented letters sort with their base
// letter and case is ignored; only names that fold alike are told apart by their code points,
// so two different names never compare equal.
int comparePtBr(QStringView a, QStringView b);

// The name of the collation registered on every connection.
inline constexpr char PtBrCollation[] = "PTBR";

}  // namespace velkor
