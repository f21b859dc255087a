#pragma once
#include <QString>

namespace gradix {

// Where scanned pages are saved: the base path, the running number and the format, as the
// "Сохранить как..." and "Автонумерация" items of the scan menu set them. Nothing of it is
// stored: every run of the program starts from Image/NewImage.jpg, 0, JPEG, numbering on.
struct ScanNaming {
    QString ScanImagePath;   // base path: folder, name, extension
    int ScanCounter = 0;     // the next number appended to the name
    int ScanFormat = 2;      // 1 BMP, 2 JPEG: the filter index of the save dialog
    bool AutoNum = true;

    static ScanNaming ForBasePath(const QString &scanImagePath);

    // The path of the next page. With numbering on, names of files that exist are
    // skipped (the counter moves past them); with numbering off it is the base path with
    // the format's extension, which replaces the previous page.
    QString NextPath();
    // After a page is saved: the counter moves on (also with numbering off).
    void PageSaved() { ++ScanCounter; }

    // "Сохранить как...": a new base path and format; numbering starts again from 0.
    void SaveAs(const QString &path, int filterIndex);
    // "Автонумерация" clicked: the check flips and numbering starts again from 0.
    void ToggleAutoNum();

    // The save dialog of "Сохранить как...".
    static QString SaveDialogTitle();
    static QString SaveDialogFilter();   // two entries: 1 bitmaps, 2 JPEG
};

} // namespace gradix
