#include "project/save_name.h"

namespace gradix {

QString SuggestedProjectName(const QDate &date, int counter)
{
    return QStringLiteral("%1-%2-%3-%4").arg(date.year()).arg(date.month()).arg(date.day()).arg(counter);
}

} // namespace gradix
