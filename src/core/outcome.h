#pragma once
#include <QString>
#include <utility>

namespace gradix {

// The result of an operation that can be refused: ok, or a message for the
// operator (Russian, naming the file and the fault). Refusals leave state as it was.
class Outcome {
public:
    Outcome() = default;
    static Outcome success() { return Outcome(); }
    static Outcome failure(QString message) { Outcome o; o.m_ok = false; o.m_message = std::move(message); return o; }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &message() const { return m_message; }

private:
    bool m_ok = true;
    QString m_message;
};

} // namespace gradix
