#pragma once
#include "measure/length_unit.h"
#include "workspace/workspace_paths.h"
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace gradix {

class FieldContainer;

// One grading scale of a fixture standard: its reference pictures are written as BMP
// files of the given sizes, named by `images`; an image listed in `missing` is named in
// the standard but has no picture file.
struct FixtureScale {
    QString name;
    QString title;
    float pixelSize = 1.0f;
    LengthUnit unit = LengthUnit::Micrometre;
    int magnification = 100;
    QStringList images;
    QSize pictureSize = QSize(64, 48);
    QStringList missing;
};

// Writes "<workingFolder>/Stencil/<name>.stn" and its reference pictures with the core
// writers. The first scale is current. Returns an empty string on success, else why not.
QString WriteFixtureStandard(const QString &workingFolder, const QString &name, const QString &title,
                             const std::vector<FixtureScale> &scales);

// A picture of the given size filled with a colour and a diagonal band, so that pictures
// differ and scaling is visible.
QImage FixturePicture(const QSize &size, const QColor &colour);

// Writes a picture file (the format follows the extension); empty on success.
QString WriteFixturePicture(const QString &path, const QSize &size, const QColor &colour);

// Writes "<workingFolder>/Data/data.mst" holding one magnification scale, "x100" of
// 0.5 per pixel in `unit`, with the given item of the list chosen (0 = none). Empty on
// success, else why not.
QString WriteOneMagnificationScale(const QString &workingFolder, int selectedIndex = 0,
                                   LengthUnit unit = LengthUnit::Micrometre);

// "v0 v1 …": the values of one grading scale for every field of a project.
QString FieldValues(const FieldContainer &fields, int scale = 0);

// A working folder with standards "A" (scales Балл and Вкл) and "B" (Балл), references of
// `referenceSize`, and four 40 × 30 field pictures Image/поле1.jpg … поле4.jpg.
struct TwoStandardFolder {
    QTemporaryDir dir;
    QStringList fields;

    explicit TwoStandardFolder(const QSize &referenceSize = QSize(64, 48));
    WorkspacePaths paths() const { return WorkspacePaths::ForFolder(dir.path()); }
};

} // namespace gradix
