#include "report/automation_error.h"

namespace gradix {

AutomationError::AutomationError(const QString &call, std::uint32_t code)
    : std::runtime_error(composeMessage(call, code).toStdString()),
      m_call(call),
      m_code(code),
      m_message(composeMessage(call, code))
{
}

QString AutomationError::textForCode(std::uint32_t code)
{
    switch (code) {
    case kCollectionMemberMissing:
        return QStringLiteral("Запрошенный элемент коллекции не существует.");
    case kNoDocumentOpen:
        return QStringLiteral("Команда недоступна, так как нет открытых документов.");
    case kCommandUnavailable:
        return QStringLiteral("Эта команда недоступна.");
    case kNoObject:
        return QStringLiteral("Объект не подключён.");
    case kInvalidArgument:
        return QStringLiteral("Параметр задан неверно.");
    default:
        return QString();
    }
}

QString AutomationError::composeMessage(const QString &call, std::uint32_t code)
{
    QString text = textForCode(code);
    if (text.isEmpty())
        text = QStringLiteral("Ошибка автоматизации 0x%1 (%2).")
                   .arg(QString::number(code, 16).toUpper().rightJustified(8, QLatin1Char('0')))
                   .arg(static_cast<std::int32_t>(code));
    return QStringLiteral("%1: %2").arg(call, text);
}

} // namespace gradix
