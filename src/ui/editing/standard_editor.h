#pragma once
#include "dialogs/dialog_support.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace gradix {

class Prompter;
class StandardContainer;
class TScaleDialog;
class TStandartDialog;

// What a button handler changed, and so what the main window brings up to date:
//   None            nothing changed (cancelled, refused or not possible): nothing.
//   StandardAdded   a new, empty standard was created and is loaded: add its row to
//                   SatdList (number, GetStandardName, GetStandardTitle), raise
//                   StandardCount, show the grid and select the row; FillScaleGrid;
//                   LoadSelectedStandard.
//   StandardEdited  the loaded standard has a new name and/or title (folders and file
//                   renamed): put GetStandardName and GetStandardTitle into columns 1 and 2
//                   of the selected SatdList row.
//   StandardDeleted the standard was deleted (possibly only in part; the message was
//                   shown): StandardCount = list the standards again; when above 0
//                   LoadSelectedStandard, FillScaleGrid, RebuildImageStrip; otherwise hide
//                   ScalList; then UpdateStandardButtons.
//   ScaleAdded      a scale was appended and is current: FillScaleGrid (selecting its
//                   row runs ScalListClick), UpdateStandardButtons.
//   ScaleEdited     the current scale's name, title, pixel size, unit or magnification
//                   changed: FillScaleGrid.
//   ScaleDeleted    the current scale was deleted (possibly only in part; the message was
//                   shown): FillScaleGrid, RebuildImageStrip, UpdateStandardButtons.
enum class EditResult {
    None,
    StandardAdded,
    StandardEdited,
    StandardDeleted,
    ScaleAdded,
    ScaleEdited,
    ScaleDeleted,
};

// The handlers of the six buttons under the standards and scales grids. Each works on
// the store and the two dialogs, asks and tells through the prompter, and leaves the
// store, the standard file and the folders consistent; refreshing the grids, the strip
// and the buttons is the window's part (see EditResult).
//
// Names become file and folder names: a name that is taken, unusable as a file name or
// too long for its field, a title that does not fit its field, and a magnification that
// is not a whole number are each refused with a message, after which the dialog opens
// again with the texts the operator typed. Nothing on disk changes before a name passes.
class StandardEditor {
public:
    // Standards and scales may not exceed these: 49 scales through the window.
    static constexpr int MaxScalesByWindow = 49;

    StandardEditor(StandardContainer &store, Prompter &prompter, TStandartDialog &standartDialog,
                   TScaleDialog &scaleDialog);

    void SetShowStandartDialog(ShowDialog<TStandartDialog> show) { m_showStandart = std::move(show); }
    void SetShowScaleDialog(ShowDialog<TScaleDialog> show) { m_showScale = std::move(show); }

    // True when no name of `listedNames` (column "Стандарт" of SatdList) is exactly `name`.
    static bool IsStandardNameFree(const QString &name, const QStringList &listedNames);

    // AddStdButClick; `listedNames` are the names of the SatdList rows.
    EditResult AddStandard(const QStringList &listedNames);
    // EditStdButClick, on the loaded standard (the one of the selected row).
    EditResult EditStandard(const QStringList &listedNames);
    // DelStdButClick, on the loaded standard.
    EditResult DeleteStandard();
    // AddScalButClick; does nothing when the standard has 49 scales or more.
    EditResult AddScale();
    // EditScalButClick. Without a loaded standard nothing opens. Without scales the dialog
    // opens with the names disabled and the values of a new scale, and applying it
    // changes nothing.
    EditResult EditScale(bool standardLoaded = true);
    // RemScalButClick, on the current scale; nothing without scales.
    EditResult RemoveScale();

    // A whole decimal number, or nothing; leading and trailing blanks are allowed.
    static std::optional<int> ParseMagnification(const QString &text);

private:
    // True (after saying so) when the loaded standard is read-only.
    bool RefuseReadOnly();
    bool CheckStandardTexts(const QString &name, const QString &title, bool checkName);
    bool CheckScaleTexts(const QString &name, const QString &title, bool checkName);
    std::optional<int> CheckMagnification(const QString &text);

    StandardContainer &m_store;
    Prompter &m_prompter;
    TStandartDialog &m_standartDialog;
    TScaleDialog &m_scaleDialog;
    ShowDialog<TStandartDialog> m_showStandart;
    ShowDialog<TScaleDialog> m_showScale;
};

} // namespace gradix
