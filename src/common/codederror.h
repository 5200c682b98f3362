#pragma once

#include <QString>

#include <stdexcept>

namespace velkor {

// A failure with the number and description the windows show ("number - description").
class CodedError : public std::runtime_error {
public:
    CodedError(int code, const QString &description)
        : std::runtime_error(description.toStdString()), m_code(code), m_description(description) {}
    int code() const noexcept { return m_code; }
    const QString &description() const noexcept { return m_description; }

private:
    int m_code;
    QString m_description;
};

}  // namespace velkor
