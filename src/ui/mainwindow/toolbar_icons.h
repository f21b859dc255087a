#pragma once
#include <QIcon>
#include <QString>

namespace gradix {

// The 28 × 28 pictures of the main tool bar, drawn in code.
QIcon ToolBarIcon(const QString &name);

} // namespace gradix
