#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <utility>

// Answers the showings of one modal dialog in order, in place of its event loop: each
// step fills the controls and accepts or rejects. A showing with no step left is counted
// as unexpected and answered with Cancel.
template <class Dialog>
class DialogScript {
public:
    using Step = std::function<bool(Dialog &)>;

    DialogScript &then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    // Fills the dialog with `fill`, then accepts it.
    DialogScript &accept(std::function<void(Dialog &)> fill = {})
    {
        return then([fill](Dialog &d) {
            if (fill) fill(d);
            d.accept();
            return true;
        });
    }
    // Looks at the dialog with `look`, then cancels it.
    DialogScript &cancel(std::function<void(Dialog &)> look = {})
    {
        return then([look](Dialog &d) {
            if (look) look(d);
            d.reject();
            return false;
        });
    }

    // What the handler under test gets in place of exec().
    std::function<bool(Dialog &)> show()
    {
        return [this](Dialog &d) { return next(d); };
    }

    int shown() const { return m_shown; }
    int pending() const { return int(m_steps.size()); }
    int unexpected() const { return m_unexpected; }
    bool done() const { return m_steps.empty() && m_unexpected == 0; }

private:
    bool next(Dialog &d)
    {
        ++m_shown;
        if (m_steps.empty()) {
            ++m_unexpected;
            d.reject();
            return false;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        return step(d);
    }

    std::deque<Step> m_steps;
    int m_shown = 0;
    int m_unexpected = 0;
};
