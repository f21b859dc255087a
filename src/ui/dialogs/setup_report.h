#pragma once
#include "report/report_settings.h"
#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace gradix {

// "Настройка отчёта": created once; the check boxes and the signature keep the operator's
// last choice, the title is proposed anew before every report. "Отчёт" accepts.
class TSetupReport : public QDialog {
    Q_OBJECT
public:
    static constexpr int TitleMaxLength = ReportSettings::TitleMaxLength;
    static constexpr int SignatureMaxLength = ReportSettings::SignatureMaxLength;

    explicit TSetupReport(QWidget *parent = nullptr);

    void ProposeTitle(const QString &title);
    ReportSettings Values() const;

    // EditTit and EditViz are enabled exactly while their check box is checked.
    void CheckTitClick();
    void CheckVizClick();

    QCheckBox *CheckTit() const { return m_checkTit; }
    QLineEdit *EditTit() const { return m_editTit; }
    QCheckBox *CheckImageList() const { return m_checkImageList; }
    QCheckBox *CheckImage() const { return m_checkImage; }
    QCheckBox *CheckGist() const { return m_checkGist; }
    QCheckBox *CheckTab() const { return m_checkTab; }
    QCheckBox *CheckRez() const { return m_checkRez; }
    QCheckBox *CheckViz() const { return m_checkViz; }
    QLineEdit *EditViz() const { return m_editViz; }
    QPushButton *ReportButton() const { return m_report; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    void FitFont();

    QCheckBox *m_checkTit;
    QLineEdit *m_editTit;
    QCheckBox *m_checkImageList;
    QCheckBox *m_checkImage;
    QCheckBox *m_checkGist;
    QCheckBox *m_checkTab;
    QCheckBox *m_checkRez;
    QCheckBox *m_checkViz;
    QLineEdit *m_editViz;
    QPushButton *m_report;
    QPushButton *m_cancel;
};

} // namespace gradix
