// Grading from the keyboard on the «Эталоны» page: digits and ←/→ choose the reference,
// Enter assigns it and moves on, ↑/↓, PgUp/PgDn, Home/End move between fields, Del
// clears the current field's value. Everything goes through the workspace, as a click does.
#include "mainwindow/main_form.h"
#include <QKeySequence>
#include <QComboBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>

namespace gradix {

void TMainForm::BuildGradingKeys()
{
    // The keys act while the focus is in the window's client area (the field list, the
    // pages); the tool bar's lists keep their own keys.
    const auto key = [this](std::initializer_list<QKeySequence> keys, bool repeat, auto action) {
        auto *shortcut = new QShortcut(centralWidget());
        shortcut->setKeys(QList<QKeySequence>(keys));
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(repeat);
        connect(shortcut, &QShortcut::activated, this, action);
        m_gradingKeys.push_back(shortcut);
    };
    for (int digit = 0; digit <= 9; ++digit) {
        // 1..9 are the first nine references, 0 the tenth; the keypad's digits too.
        const int position = digit == 0 ? 9 : digit - 1;
        const auto code = Qt::Key(Qt::Key_0 + digit);
        key({QKeySequence(code), QKeySequence(Qt::KeypadModifier | code)}, false,
            [this, position] { m_workspace->ChooseListedReference(position); });
    }
    key({QKeySequence(Qt::Key_Left)}, true, [this] { m_workspace->StepReference(-1); });
    key({QKeySequence(Qt::Key_Right)}, true, [this] { m_workspace->StepReference(1); });
    // A held Enter must not grade field after field: no repeat.
    key({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)},
        false, [this] { AssignFromKeyboard(); });
    key({QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_PageUp)}, true, [this] { StepField(-1); });
    key({QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_PageDown)}, true, [this] { StepField(1); });
    key({QKeySequence(Qt::Key_Home)}, false, [this] { m_workspace->ChooseField(0); });
    key({QKeySequence(Qt::Key_End)}, false, [this] { m_workspace->ChooseField(m_workspace->FieldCount() - 1); });
    key({QKeySequence(QKeySequence::Delete)}, false, [this] { m_workspace->ClearCurrentValue(); });
    m_setBall->setToolTip(m_setBall->toolTip() + QStringLiteral(" (Enter)"));
    m_imageList->setToolTip(QStringLiteral("Выбор эталона: клавиши 1–9 и 0 (десятый), ← и →"));
    m_listIm->setToolTip(QStringLiteral("Выбор поля: ↑ и ↓, PgUp и PgDn, Home и End; Del очищает значение поля"));
    connect(m_analizMode, &QTabWidget::currentChanged, this, [this] { EnableGradingKeys(); });
    EnableGradingKeys();
}

void TMainForm::EnableGradingKeys()
{
    // The line tool hides the pages: their keys must not change what cannot be seen.
    const bool onReferences = m_analizMode->currentWidget() == m_imageMode && m_toolMode == ToolMode::Pointer;
    for (QShortcut *shortcut : m_gradingKeys)
        shortcut->setEnabled(onReferences);
}

void TMainForm::StepField(int step)
{
    const int count = m_workspace->FieldCount();
    if (count <= 0)
        return;
    const int target = std::clamp(m_workspace->CurrentField() + step, 0, count - 1);
    if (target != m_workspace->CurrentField())
        m_workspace->ChooseField(target);
}

void TMainForm::AssignFromKeyboard()
{
    // Enter does what "Назначить" does, and only when it could be pressed.
    if (m_setBall->isEnabled())
        m_workspace->Assign();
}

} // namespace gradix
