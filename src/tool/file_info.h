#pragma once
#include "outcome.h"
#include <QJsonObject>
#include <QString>

namespace gradix::tool {

enum class FileKind {
    Unknown,
    Standard,            // "*.stn"
    Project,             // "*.gwb"
    MagnificationScales, // "*.mst"
    ScaleBarSettings,    // "Grid.data"
    CaptureSettings,     // "Capture.cfg"
    CameraSettings,      // "Capture.stp"
};

// The kind of a file by its extension or, for the settings files, its whole name; letter
// case is ignored, as the files come from a file system that ignores it.
FileKind DetectFileKind(const QString &path);

// Reads a file of the workstation through the core's readers and describes it as one JSON
// object. Never writes anything. Refusals carry the reader's message.
Outcome DescribeFile(const QString &path, QJsonObject &description);

} // namespace gradix::tool
