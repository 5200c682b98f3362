#pragma once

#include <QString>

#include <array>

namespace velkor {

struct KindName {
    char16_t code;
    const char16_t *name;
};

// The eleven worksheet kinds, in the order their names are matched.
const std::array<KindName, 11> &kindTable();

// A one-character value is a code and gives its name; anything else is a name and gives its
// code. Exact match only; an unknown value gives "".
QString ConverteModelo(const QString &valor);

// Kind groups; codes compare as text.
bool isTerminationKind(QStringView code);   // "8", "9"
bool isAdmissionKind(QStringView code);     // "6", "7"
bool isBenefitKind(QStringView code);       // ".", "0".."5"

}  // namespace velkor
