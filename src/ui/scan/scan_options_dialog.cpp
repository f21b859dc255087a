#include "scan/scan_options_dialog.h"

#include "dialogs/dialog_support.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace gradix {

namespace {

QComboBox *listBox(const QString &name, const QString &accessible, const QStringList &values,
                   QString (*label)(const QString &), const QString &current, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    NameList(box, accessible);
    for (const QString &value : values) box->addItem(label(value), value);
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

QDoubleSpinBox *millimetres(const QString &name, const QString &accessible, double low, double high, double value,
                            QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->setDecimals(1);
    box->setRange(low, high);
    box->setSuffix(QStringLiteral(" мм"));
    box->setValue(value);
    return box;
}

} // namespace

QString ScanOptionsDialog::SourceLabel(const QString &source)
{
    const QString s = source.toLower();
    if (s == QLatin1String("flatbed")) return QStringLiteral("Планшет");
    if (s.contains(QLatin1String("duplex"))) return QStringLiteral("Устройство подачи, с двух сторон");
    if (IsFeederSource(source)) return QStringLiteral("Устройство подачи");
    if (s.contains(QLatin1String("transparency")) || s.contains(QLatin1String("film"))) return QStringLiteral("Слайд-модуль");
    return source;
}

QString ScanOptionsDialog::ModeLabel(const QString &mode)
{
    const QString m = mode.toLower();
    if (m == QLatin1String("color")) return QStringLiteral("Цветной");
    if (m == QLatin1String("gray")) return QStringLiteral("Оттенки серого");
    if (m == QLatin1String("lineart")) return QStringLiteral("Чёрно-белый");
    if (m == QLatin1String("halftone")) return QStringLiteral("Растровый");
    return mode;
}

ScanOptionsDialog::ScanOptionsDialog(const ScanOptionChoices &choices, const ScanOptions &initial, QWidget *parent)
    : QDialog(parent), m_choices(choices)
{
    setObjectName(QStringLiteral("ScanOptionsDialog"));
    setWindowTitle(QStringLiteral("Параметры сканирования"));
    auto *form = new QFormLayout(this);

    if (!choices.sources.isEmpty()) {
        m_source = listBox(QStringLiteral("ScanSource"), QStringLiteral("Источник"), choices.sources, &SourceLabel,
                           initial.source, this);
        form->addRow(QStringLiteral("Источник:"), m_source);
    }
    if (!choices.modes.isEmpty()) {
        m_mode = listBox(QStringLiteral("ScanMode"), QStringLiteral("Режим"), choices.modes, &ModeLabel, initial.mode, this);
        form->addRow(QStringLiteral("Режим:"), m_mode);
    }
    if (!choices.resolutions.isEmpty()) {
        m_resolutionList = new QComboBox(this);
        m_resolutionList->setObjectName(QStringLiteral("ScanResolution"));
        NameList(m_resolutionList, QStringLiteral("Разрешение"));
        for (int dpi : choices.resolutions) m_resolutionList->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
        m_resolutionList->setCurrentIndex(std::max(0, m_resolutionList->findData(initial.resolution)));
        form->addRow(QStringLiteral("Разрешение:"), m_resolutionList);
    } else if (choices.resolutionMax > 0) {
        m_resolution = new QSpinBox(this);
        m_resolution->setObjectName(QStringLiteral("ScanResolution"));
        m_resolution->setAccessibleName(QStringLiteral("Разрешение"));
        m_resolution->setRange(choices.resolutionMin, choices.resolutionMax);
        m_resolution->setSuffix(QStringLiteral(" dpi"));
        m_resolution->setValue(initial.resolution > 0 ? initial.resolution : choices.current.resolution);
        form->addRow(QStringLiteral("Разрешение:"), m_resolution);
    }
    if (choices.hasArea) {
        const QRectF bed = choices.maxAreaMm;
        const QRectF area = initial.hasArea ? initial.areaMm : bed;
        m_left = millimetres(QStringLiteral("ScanLeft"), QStringLiteral("Отступ слева"), bed.left(), bed.right(), area.left(), this);
        m_top = millimetres(QStringLiteral("ScanTop"), QStringLiteral("Отступ сверху"), bed.top(), bed.bottom(), area.top(), this);
        m_width = millimetres(QStringLiteral("ScanWidth"), QStringLiteral("Ширина"), 1, bed.width(), area.width(), this);
        m_height = millimetres(QStringLiteral("ScanHeight"), QStringLiteral("Высота"), 1, bed.height(), area.height(), this);
        form->addRow(QStringLiteral("Отступ слева:"), m_left);
        form->addRow(QStringLiteral("Отступ сверху:"), m_top);
        form->addRow(QStringLiteral("Ширина:"), m_width);
        form->addRow(QStringLiteral("Высота:"), m_height);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Сканировать"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("Сканировать"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

ScanOptions ScanOptionsDialog::options() const
{
    ScanOptions o = m_choices.current;
    if (m_source) o.source = m_source->currentData().toString();
    if (m_mode) o.mode = m_mode->currentData().toString();
    if (m_resolutionList) o.resolution = m_resolutionList->currentData().toInt();
    if (m_resolution) o.resolution = m_resolution->value();
    if (m_left) {
        o.hasArea = true;
        o.areaMm = QRectF(m_left->value(), m_top->value(), m_width->value(), m_height->value());
    }
    // An area reaching past the bed is cut to it, as the device would.
    return m_choices.fit(o);
}

} // namespace gradix
