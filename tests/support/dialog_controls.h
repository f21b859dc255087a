#pragma once
// A control of a dialog found by its object name, as an operator (or a screen reader)
// finds it: dialogs give their callers value structs, not their widgets.
#include <QObject>
#include <QString>
#include <QtGlobal>

template <typename T> T *DialogControl(QObject *dialog, const char *name)
{
    T *control = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}
