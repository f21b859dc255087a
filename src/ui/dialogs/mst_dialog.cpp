/*
 * Obtains a pixel size, either typed or derived from a segment of known length on a picture.
 * RunMstDialog drives the dialog: it shows it, reads Values and repeats until the input is usable
 * or the operator cancels. While the dialog is open, RunCalibration can fill in the pixel size and
 * unit by loading a picture, showing the calibration window and dividing the two lengths left in
 * its length dialog. SetCalibration must have supplied the prompter and a window that has a length
 * dialog, or calibration does nothing.
 */
#include "dialogs/mst_dialog.h"

#include "dialogs/kalib_win.h"
#include "dialogs/kalk_mast_dialog.h"
#include "formats/atomic_file.h"
#include "formats/image_io.h"
#include "measure/keyboard_segment.h"
#include "measure/length_unit.h"
#include "prompter.h"
#include "workspace/window_memory.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gradix {

TMstDialog::TMstDialog(QWidget *parent)
    : QDialog(parent)
    , m_showKalibWin(ExecDialog<TKalibWin>())
{
    setWindowTitle(QStringLiteral("Масштаб"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(QStringLiteral("MstDialog"));
    setModal(true);

    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    auto *line = new QHBoxLayout;
    m_editName = new QLineEdit(QStringLiteral("Масштаб"), this);
    NameControl(m_editName, QStringLiteral("EditName"), QStringLiteral("Имя масштаба"));
    m_editName->setFixedWidth(200);
    line->addWidget(m_editName);
    auto *ratio = new QLabel(QStringLiteral("1:"), this);
    ratio->setFont(BoldFont(ratio));
    line->addWidget(ratio);
    m_editMst = new QLineEdit(QStringLiteral("1"), this);
    NameControl(m_editMst, QStringLiteral("EditMst"), QStringLiteral("Размер пикселя"));
    m_editMst->setFixedWidth(90);
    line->addWidget(m_editMst);
    m_comboRaz = MakeUnitCombo(this, QStringLiteral("Единица размера пикселя"));
    SelectUnit(m_comboRaz, LengthUnit::Micrometre);
    line->addWidget(m_comboRaz);
    grid->addLayout(line, 0, 0);

    auto *buttons = new QHBoxLayout;
    m_button1 = new QPushButton(QStringLiteral("Применить"), this);
    NameControl(m_button1, QStringLiteral("Button1"), QStringLiteral("Применить"));
    m_button1->setDefault(true);
    m_button2 = new QPushButton(QStringLiteral("Отмена"), this);
    NameControl(m_button2, QStringLiteral("Button2"), QStringLiteral("Отмена"));
    m_button3 = new QPushButton(QStringLiteral("Калибр"), this);
    NameControl(m_button3, QStringLiteral("Button3"), QStringLiteral("Калибр"));
    // Without this the button would become the default one when it takes the focus, and Enter
    // would open a calibration instead of applying the values.
    m_button3->setAutoDefault(false);
    m_button3->setToolTip(QStringLiteral("Калибровка по отрезку известной длины на снимке.\n")
                          + KeyboardSegment::KeysHelp());
    buttons->addStretch();
    buttons->addWidget(m_button1);
    buttons->addWidget(m_button2);
    buttons->addWidget(m_button3);
    grid->addLayout(buttons, 1, 0);

    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_button3, &QPushButton::clicked, this, [this] { RunCalibration(); });
}

void TMstDialog::SetValues(const MstValues &values)
{
    m_editName->setText(values.Name);
    m_editName->setEnabled(values.NameEditable);
    m_editMst->setText(values.PixelSize);
    SelectUnit(m_comboRaz, values.Unit);
}

MstValues TMstDialog::Values() const
{
    MstValues values;
    values.Name = m_editName->text();
    // The enabled state of the edit is the only place where this flag is kept, so SetValues and
    // Values must go on using it in the same way.
    values.NameEditable = m_editName->isEnabled();
    values.PixelSize = m_editMst->text();
    values.Unit = SelectedUnit(m_comboRaz);
    return values;
}

// The pointers are kept without ownership, so both objects must outlive their use by this dialog.
// Passing null for either turns calibration off.
void TMstDialog::SetCalibration(Prompter *prompter, TKalibWin *window, ShowDialog<TKalibWin> show)
{
    m_prompter = prompter;
    m_kalibWin = window;
    m_showKalibWin = std::move(show);
}

bool TMstDialog::RunCalibration()
{
    if (!m_prompter || !m_kalibWin || !m_kalibWin->MeasureDialog()) return false;
    TKalkMastDialog &measure = *m_kalibWin->MeasureDialog();

    const QString path = m_prompter->openFile(
        QStringLiteral("Открыть изображение"),
        m_folders ? m_folders->StartFolder(FileDialogKind::CalibrationPicture, m_pictureFolder) : m_pictureFolder,
        QStringLiteral("All (*.bmp *.jpg *.jpeg);;Bitmaps (*.bmp);;JPEG Image (*.jpg *.jpeg)"));
    if (path.isEmpty()) return false;
    // Remembered before the picture is loaded, so after a file that cannot be read the next choice
    // still starts in the same folder.
    m_pictureFolder = QFileInfo(path).absolutePath();
    if (m_folders) m_folders->Remember(FileDialogKind::CalibrationPicture, path);

    QString reason;
    const QImage picture = LoadImageFile(path, &reason);
    if (picture.isNull()) {
        // The loader's own explanation takes precedence; this general text is used when it gave
        // none.
        if (reason.isEmpty())
            reason = QStringLiteral("Файл %1 не является изображением: открываются файлы .bmp, .jpg и .jpeg.")
                         .arg(quotedFileName(path));
        m_prompter->error(reason);
        return false;
    }
    m_kalibWin->SetPicture(picture);
    KalkMastValues lengths = measure.Values();
    // The length dialog starts with the unit selected here and keeps its earlier texts. The unit
    // may be changed there, which is why it is read back after the window closes.
    lengths.Unit = SelectedUnit(m_comboRaz);
    measure.SetValues(lengths);

    // The window is reused, so the result of an earlier run is cleared before it is shown again.
    m_kalibWin->setResult(QDialog::Rejected);
    if (!m_showKalibWin(*m_kalibWin)) return false;

    lengths = measure.Values();
    float screen = ParseNumber(lengths.ScreenLength);
    // A segment that starts and ends on the same pixel has length 0. It is counted as one pixel,
    // which keeps the division below defined, and the length dialog is updated to match.
    if (screen == 0.0f) {
        screen = 1.0f;
        lengths.ScreenLength = QStringLiteral("1");
        measure.SetValues(lengths);
    }
    const float physical = ParseNumber(lengths.Length);
    // Physical length per pixel: 50 µm over a segment of 200 pixels gives 0.25 µm, written to the
    // edit with four decimals.
    const float pixelSize = physical / screen;
    m_editMst->setText(FormatPixelSize(pixelSize, 4));
    SelectUnit(m_comboRaz, lengths.Unit);
    return true;
}

std::optional<MagnificationScale> RunMstDialog(TMstDialog &dialog, Prompter &prompter,
                                               const ShowDialog<TMstDialog> &show)
{
    // The fields are not reset between rounds, so a refused text stays there to be corrected. The
    // name is checked before the number, and one message is shown per round.
    for (;;) {
        if (!show(dialog)) return std::nullopt;
        const MstValues values = dialog.Values();
        const QString &name = values.Name;
        if (values.NameEditable && !MagnificationScaleTable::NameFits(name)) {
            prompter.error(QStringLiteral("Имя масштаба не помещается в файл масштабов: не более %1 символов, "
                                          "русские и латинские буквы, цифры и знаки.")
                               .arg(MagnificationScaleTable::NameField - 1));
            continue;
        }
        const std::optional<float> pixelSize = ParseNumberChecked(values.PixelSize);
        // The empty case is tested first because the value may be dereferenced only when parsing
        // succeeded. Zero and negative sizes are refused too.
        if (!pixelSize || *pixelSize <= 0.0f) {
            prompter.error(QStringLiteral("Размер пикселя должен быть положительным числом, например 0,35."));
            continue;
        }
        MagnificationScale scale;
        scale.Name = name;
        // Widening keeps the single precision value exactly: 0.35 becomes about 0.349999994, not
        // the double nearest to 0.35. Compare such sizes as float.
        scale.PixelSize = double(*pixelSize);
        scale.Unit = values.Unit;
        return scale;
    }
}

} // namespace gradix
