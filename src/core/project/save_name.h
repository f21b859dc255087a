#pragma once
#include <QDate>
#include <QString>

namespace gradix {

// The name offered for a project saved under a chosen name: "year-month-day-counter" in
// plain decimal without leading zeros, e.g. "2024-3-5-3".
QString SuggestedProjectName(const QDate &date, int counter);

} // namespace gradix
