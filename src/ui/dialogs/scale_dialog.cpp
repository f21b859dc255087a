/*
 * Edits the names, magnification and reference pixel size of a grading scale. The pixel size and
 * its unit live in members, and the label only displays them, while the other values live in their
 * edits. SetScaleValues loads both kinds, SetMButtonClick replaces the pixel size through
 * RunMstDialog, and Values gathers the result. SetMstDialog must be called with a dialog and a
 * prompter before the pixel size can be changed here.
 */
#include "dialogs/scale_dialog.h"

#include "dialogs/mst_dialog.h"
#include "measure/length_unit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gradix {

TScaleDialog::TScaleDialog(QWidget *parent)
    : QDialog(parent)
    , m_showMst(ExecDialog<TMstDialog>())
{
    MakeFixedDialog(this, QStringLiteral("Настройка шкалы"), 446, 132);
    setObjectName(QStringLiteral("ScaleDialog"));

    PlaceLabel(this, QStringLiteral("Шкала"), 8, 9);
    m_scal = new QLineEdit(QStringLiteral("Шкала"), this);
    NameControl(m_scal, QStringLiteral("Scal"), QStringLiteral("Шкала"));
    m_scal->setGeometry(90, 5, 200, 22);

    PlaceLabel(this, QStringLiteral("Название"), 8, 37);
    m_name = new QLineEdit(QStringLiteral("Название"), this);
    NameControl(m_name, QStringLiteral("Name"), QStringLiteral("Название"));
    m_name->setGeometry(90, 33, 349, 22);

    PlaceLabel(this, QStringLiteral("Увеличение"), 8, 65);
    m_editDiop = new QLineEdit(QStringLiteral("100"), this);
    NameControl(m_editDiop, QStringLiteral("EditDiop"), QStringLiteral("Увеличение"));
    m_editDiop->setGeometry(90, 61, 80, 22);

    m_apply = new QPushButton(QStringLiteral("Применить"), this);
    NameControl(m_apply, QStringLiteral("ApplyButton"), QStringLiteral("Применить"));
    m_apply->setGeometry(291, 60, 72, 24);
    m_apply->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    NameControl(m_cancel, QStringLiteral("CancelButton"), QStringLiteral("Отмена"));
    m_cancel->setGeometry(367, 60, 72, 24);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("MastPanel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(4, 92, 438, 36);
    PlaceLabel(panel, QStringLiteral("Масштаб:"), 8, 10);
    m_mastLabel = new QLabel(panel);
    NameControl(m_mastLabel, QStringLiteral("MastLabel"), QStringLiteral("Масштаб эталона"));
    // Written out by hand to agree with the initial member values, a size of 1 in pixels. Change
    // the two together.
    ShowLabelValue(m_mastLabel, QStringLiteral("1:1 пикс"));
    m_mastLabel->setGeometry(80, 10, 250, 16);
    m_setMButton = new QPushButton(QStringLiteral("Определить"), panel);
    NameControl(m_setMButton, QStringLiteral("SetMButton"), QStringLiteral("Определить"));
    // Keeps Enter on the apply button when the focus is here, instead of opening the second
    // dialog.
    m_setMButton->setAutoDefault(false);
    m_setMButton->setGeometry(340, 5, 92, 26);

    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_setMButton, &QPushButton::clicked, this, &TScaleDialog::SetMButtonClick);
}

void TScaleDialog::SetMstDialog(TMstDialog *dialog, Prompter *prompter, ShowDialog<TMstDialog> show)
{
    m_mst = dialog;
    m_prompter = prompter;
    m_showMst = std::move(show);
}

void TScaleDialog::ShowPixelSize(int decimals)
{
    ShowLabelValue(m_mastLabel, QStringLiteral("1:") + FormatPixelSize(m_pixelSize, decimals) + QLatin1Char(' ') + UnitLabel(m_unit));
}

void TScaleDialog::SetScaleValues(const QString &name, const QString &title, float pixelSize, LengthUnit unit, int magnification)
{
    m_scal->setText(name);
    m_name->setText(title);
    m_pixelSize = pixelSize;
    m_unit = unit;
    m_editDiop->setText(QString::number(magnification));
    // Stored sizes are shown with five decimals, while one taken from the pixel size dialog is
    // shown with four.
    ShowPixelSize(5);
}

void TScaleDialog::EnableScaleNames(bool enabled)
{
    m_scal->setEnabled(enabled);
    m_name->setEnabled(enabled);
    m_setMButton->setEnabled(enabled);
}

void TScaleDialog::SetMButtonClick()
{
    if (!m_mst || !m_prompter) return;
    // The pixel size dialog is shared, so its current contents are taken and only the name and its
    // lock are replaced. It therefore opens with the size and unit it last held, not with those of
    // this scale.
    MstValues values = m_mst->Values();
    values.Name = QStringLiteral("Масштаб эталона");
    values.NameEditable = false;
    m_mst->SetValues(values);
    const std::optional<MagnificationScale> chosen = RunMstDialog(*m_mst, *m_prompter, m_showMst);
    // Cancelling leaves the size, the unit and the label as they were.
    if (!chosen) return;
    // Nothing is lost in the narrowing: RunMstDialog widened this number from a float.
    m_pixelSize = float(chosen->PixelSize);
    m_unit = chosen->Unit;
    ShowPixelSize(4);
}

ScaleDialogValues TScaleDialog::Values() const
{
    ScaleDialogValues v;
    v.Name = m_scal->text();
    v.Title = m_name->text();
    v.PixelSize = m_pixelSize;
    v.Unit = m_unit;
    v.MagnificationText = m_editDiop->text();
    return v;
}

} // namespace gradix
