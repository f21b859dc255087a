#pragma once
#include <QString>
#include <optional>
#include <utility>

namespace gradix {

// The result of an operation that can be refused: ok, or a message for the
// operator (Russian, naming the file and the fault). Refusals leave state as it was.
class [[nodiscard]] Outcome {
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

// A value, or the refusal that stands in its place.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Outcome refusal) : m_refusal(std::move(refusal)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    // The refusal; a success when there is a value.
    const Outcome &outcome() const { return m_refusal; }
    const QString &message() const { return m_refusal.message(); }

private:
    std::optional<T> m_value;
    Outcome m_refusal;
};

} // namespace gradix
