#pragma once
#include "outcome.h"
#include <QString>

namespace gradix {

// Names of standards, scales and reference images become file and folder names.
// A safe name is one path component: not empty, not "." or "..", no '/' or '\\', no
// control characters, and its CP1251 form fits the record field (fieldWidth bytes with
// the terminating zero). `what` names the thing in the message, e.g. "стандарта".
Outcome CheckItemName(const QString &name, int fieldWidth, const QString &what);

} // namespace gradix
