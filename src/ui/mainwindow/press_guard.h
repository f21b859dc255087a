#pragma once
#include <QElapsedTimer>

namespace gradix {

// A second press of a button within the platform's double-click interval is the same
// press: a double click on "Назначить" would otherwise grade the next field too, one on
// "Закрыть изображение" would remove two fields.
class PressGuard {
public:
    // True for a press to act on; false for the repeat of the press before.
    bool Accept(int doubleClickInterval)
    {
        const bool repeat = m_clock.isValid() && m_clock.elapsed() < doubleClickInterval;
        m_clock.start();
        return !repeat;
    }

private:
    QElapsedTimer m_clock;
};

} // namespace gradix
