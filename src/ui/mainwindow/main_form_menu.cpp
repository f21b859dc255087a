// The menu bar: the tool bar's commands with the usual shortcuts, undo and redo naming
// the step they take back or do again.
#include "mainwindow/main_form.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

namespace gradix {

namespace {

// «Отменить: назначение Балл 3 — Поле 2.jpg», or «Отменить» alone while there is nothing.
QString StepText(const QString &verb, const QString &step)
{
    return step.isEmpty() ? verb : verb + QStringLiteral(": ") + step;
}

} // namespace

void TMainForm::BuildMenuBar()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    bar->setAccessibleName(QStringLiteral("Главное меню"));

    QMenu *edit = bar->addMenu(QStringLiteral("&Правка"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    QUndoStack &undo = m_workspace->UndoStack();
    m_undoAction = edit->addAction(StepText(QStringLiteral("Отменить"), undo.undoText()));
    m_undoAction->setObjectName(QStringLiteral("UndoAction"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_undoAction->setEnabled(undo.canUndo());
    m_redoAction = edit->addAction(StepText(QStringLiteral("Повторить"), undo.redoText()));
    m_redoAction->setObjectName(QStringLiteral("RedoAction"));
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m_redoAction->setEnabled(undo.canRedo());
    for (QAction *action : {m_undoAction, m_redoAction})
        action->setShortcutContext(Qt::WindowShortcut);
    connect(m_undoAction, &QAction::triggered, &undo, &QUndoStack::undo);
    connect(m_redoAction, &QAction::triggered, &undo, &QUndoStack::redo);
    connect(&undo, &QUndoStack::canUndoChanged, m_undoAction, &QAction::setEnabled);
    connect(&undo, &QUndoStack::canRedoChanged, m_redoAction, &QAction::setEnabled);
    connect(&undo, &QUndoStack::undoTextChanged, m_undoAction,
            [this](const QString &step) { m_undoAction->setText(StepText(QStringLiteral("Отменить"), step)); });
    connect(&undo, &QUndoStack::redoTextChanged, m_redoAction,
            [this](const QString &step) { m_redoAction->setText(StepText(QStringLiteral("Повторить"), step)); });
}

} // namespace gradix
