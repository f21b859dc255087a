#pragma once
#include "outcome.h"
#include <QString>
#include <QStringList>

namespace gradix {

// Names of standards, scales and reference images become file and folder names.
// A safe name is one path component: not empty, not "." or "..", no '/' or '\\', no
// control characters, and its CP1251 form fits the record field (fieldWidth bytes with
// the terminating zero). `what` names the thing in the message, e.g. "стандарта".
Outcome CheckItemName(const QString &name, int fieldWidth, const QString &what);

// A name the operator gives to a new or renamed standard, scale or reference image: safe
// as above, and also usable on Windows, where standards folders are shared and copied:
// no blank or dot at either end (a blank name, a file hidden by its leading dot, names
// Windows cuts at the end) and none of the characters : < > | ? * " that Windows forbids.
// Names already stored in files are read with CheckItemName alone, so they stay usable.
Outcome CheckNewItemName(const QString &name, int fieldWidth, const QString &what);

// The entry `name` of `folder`, found as the Windows file system finds it: the entry of
// exactly that name when it exists, otherwise one whose name differs only in letter case
// (files copied from Windows as "GOST.STN" or "Балл 1.BMP"). Of several such, the first
// in name order is taken. When none exists: folder + "/" + name, where a new one goes.
QString FindEntryIgnoringCase(const QString &folder, const QString &name);

// The names of `folder`'s entries that differ from `name` only in letter case, `name`
// itself included when it exists; two or more mean the name is ambiguous on Windows.
QStringList EntriesDifferingInCase(const QString &folder, const QString &name);

} // namespace gradix
