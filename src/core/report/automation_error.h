#pragma once
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace gradix {

// A failed checked call of the document object model: a call that answered with a failure
// code or yielded no object. The message names the call and gives the text of the code
// (or, for a code without a text, the code in hexadecimal and decimal); the code travels
// with the error. The report run catches it, shows the message and ends.
class AutomationError : public std::runtime_error {
public:
    // Codes the object model answers with (the values automation servers use).
    static constexpr std::uint32_t kCollectionMemberMissing = 0x800A1735; // no such member
    static constexpr std::uint32_t kNoDocumentOpen = 0x800A1098;          // no document to act on
    static constexpr std::uint32_t kCommandUnavailable = 0x800A11FD;     // nothing to act on
    static constexpr std::uint32_t kNoObject = 0x80004003;               // object not connected
    static constexpr std::uint32_t kInvalidArgument = 0x80070057;

    AutomationError(const QString &call, std::uint32_t code);

    const QString &call() const { return m_call; }
    std::uint32_t code() const { return m_code; }
    const QString &message() const { return m_message; }

    // The text for a code, or an empty string when there is none.
    static QString textForCode(std::uint32_t code);

private:
    static QString composeMessage(const QString &call, std::uint32_t code);

    QString m_call;
    std::uint32_t m_code;
    QString m_message;
};

} // namespace gradix
