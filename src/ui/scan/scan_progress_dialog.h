#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace gradix {

// «Сканирование»: the page being read, the lines read of it, and «Отмена».
class ScanProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScanProgressDialog(QWidget *parent = nullptr);

    void showPage(int page);
    // `total` -1: the device does not say how many lines the page has.
    void showLines(int page, int lines, int total);

    QString pageText() const;
    QString linesText() const;

signals:
    void cancelRequested();

protected:
    void reject() override; // Esc and the window's close button ask to cancel too

private:
    QLabel *m_page = nullptr;
    QLabel *m_lines = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace gradix
