#pragma once
#include <QImage>
#include <QWidget>

class QProgressBar;

namespace gradix {

// The splash window shown while the program's windows are created: a 400 × 300 picture
// with a progress bar (0..100, 16 high) along its bottom edge; borderless, centred.
class TStartForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ProgressHeight = 16;

    // Shows the picture built into the program (BuiltInSplashPicture).
    explicit TStartForm(QWidget *parent = nullptr);
    explicit TStartForm(const QImage &picture, QWidget *parent = nullptr);

    // Sets the bar and paints it at once: the start sequence does not return to the event
    // loop between its steps.
    void SetProgress(int percent);
    int Progress() const;

    QProgressBar *progressBar() const { return m_progress; }

private:
    QProgressBar *m_progress = nullptr;
};

} // namespace gradix
