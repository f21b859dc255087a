#pragma once
#include <QImage>
#include <QString>

namespace gradix {

constexpr int SplashPictureWidth = 400;
constexpr int SplashPictureHeight = 300;

// The splash picture: the program's name over a stylised grain structure, as seen under
// the microscope after etching, with `title` (the program's title) at the lower right.
QImage DrawSplashPicture(const QString &title);

// The same picture as drawn when the program was built (gradix_splash_renderer): the start
// shows it at once, without drawing the grains or setting up fonts for its texts first.
// The image shares the program's read-only data. Null if the program holds none.
QImage BuiltInSplashPicture();

} // namespace gradix
