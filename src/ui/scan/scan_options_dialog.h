#pragma once
#include "scan/scanner_port.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace gradix {

// The main options of a device before the first page: source (the device's own list),
// mode, resolution and scan area, as the device allows them. The values start from
// `initial` (what was used last time with this device, already fitted to it).
class ScanOptionsDialog : public QDialog {
    Q_OBJECT
public:
    ScanOptionsDialog(const ScanOptionChoices &choices, const ScanOptions &initial, QWidget *parent = nullptr);

    ScanOptions options() const;

    // The operator's name of a device's source or mode ("Flatbed" → «Планшет»); names
    // we do not know are shown as the device gives them.
    static QString SourceLabel(const QString &source);
    static QString ModeLabel(const QString &mode);

private:
    ScanOptionChoices m_choices;
    QComboBox *m_source = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_resolutionList = nullptr;
    QSpinBox *m_resolution = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
};

} // namespace gradix
