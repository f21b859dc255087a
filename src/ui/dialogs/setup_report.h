#pragma once
#include "report/report_settings.h"
#include <QDialog>
#include <QString>

class QCheckBox;
class QDate;
class QLineEdit;
class QPushButton;

namespace gradix {

// "Настройка отчёта": created once; the check boxes and the signature keep the operator's
// last choice, the title is proposed anew before every report. Below the sections, the
// optional specimen block: specimen, heat or lot, operator, laboratory and date, printed
// under the title when filled. "Отчёт" accepts.
class TSetupReport : public QDialog {
    Q_OBJECT
public:
    static constexpr int TitleMaxLength = ReportSettings::TitleMaxLength;
    static constexpr int SignatureMaxLength = ReportSettings::SignatureMaxLength;

    explicit TSetupReport(QWidget *parent = nullptr);

    void ProposeTitle(const QString &title);
    // The date proposed for the specimen block ("dd.MM.yyyy"), today before every report.
    void ProposeDate(const QDate &date);
    // The kept specimen block (specimen, heat, operator, laboratory) put into the edits.
    void SetDetails(const ReportSettings &details);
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
    QLineEdit *EditSpecimen() const { return m_editSpecimen; }
    QLineEdit *EditHeat() const { return m_editHeat; }
    QLineEdit *EditOperator() const { return m_editOperator; }
    QLineEdit *EditLaboratory() const { return m_editLaboratory; }
    QLineEdit *EditDate() const { return m_editDate; }
    // "Сохранить как PDF": present only where LibreOffice is installed.
    QCheckBox *CheckPdf() const { return m_checkPdf; }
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
    QLineEdit *m_editSpecimen;
    QLineEdit *m_editHeat;
    QLineEdit *m_editOperator;
    QLineEdit *m_editLaboratory;
    QLineEdit *m_editDate;
    QCheckBox *m_checkPdf;
    QPushButton *m_report;
    QPushButton *m_cancel;
};

} // namespace gradix
