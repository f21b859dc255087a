#pragma once
#include "outcome.h"
#include <QImage>
#include <QString>
#include <functional>

namespace gradix {

// Adds a saved picture file to the project as its newest field and shows it.
using AddFieldFileFn = std::function<Outcome(const QString &path)>;

// How a captured frame is saved: the wizard's check boxes and scale.
struct FrameSaveOptions {
    bool CropOn = false;
    int CropWidth = 2;
    bool AutoNumber = true;
    float SavePercent = 100.0f;
};

// The captured-frame files of the wizard: the path and format of the next frame, and the
// counter of auto-numbered frames, which lives until the program ends.
class FrameSaver {
public:
    QString FramePath;  // folder, name and extension before numbering
    int FileFormat = 2; // 1 BMP, 2 JPEG
    int FrameCounter = 0;

    // A new file chosen by the operator: its format from the filter, the counter back to 0.
    void ChooseFile(const QString &chosenPath, int format);

    // Crops, numbers, scales and writes the frame (atomically, JPEG at quality 100), then
    // hands the path to `addField`. Auto-numbering counts past existing files. A frame
    // that could not be written leaves no file, adds no field and keeps the counter.
    Outcome SaveFrame(const QImage &frame, const FrameSaveOptions &options, const AddFieldFileFn &addField,
                      QString *savedPath = nullptr);
};

} // namespace gradix
