#pragma once
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

namespace gradix {

// The arithmetic of the capture wizard that needs no device: frame file names, the crop
// of a saved frame, save and preview scales, and where the mark and the crop strip go.

// The scale lists hold "100", "50", "25", "10"; item i is ScalePercents[i].
constexpr int ScaleItemCount = 4;
// Per cent of scale item `index`; 0 for an index outside the list.
float ScalePercentForIndex(int index);
// The mark's outline width at preview item `index` (1, 2, 4, 8), so that it stays visible
// when the preview is reduced; 1 outside the list.
int MarkOutlineWidthForIndex(int index);

// `path` with the extension of `format` (1 ".bmp", 2 ".jpg", any other none; the old
// extension is dropped either way) and, when `append`, "-" and `number` after the name:
// "/img/Кадр.bmp", 2, 3, true → "/img/Кадр-3.jpg".
QString NumberedFramePath(const QString &path, int format, int number, bool append);
// The folder of a path with its final separator ("/img/Кадр.jpg" → "/img/").
QString FrameFolder(const QString &path);
// 1 for a ".bmp" name, 2 for ".jpg"/".jpeg" (any letter case), 0 otherwise.
int FrameFormatOfName(const QString &path);

// The saved frame without the crop strip: c = cropWidth + 1 pixels off every edge, so one
// pixel more than the strip drawn on the video. Null when nothing would remain.
QImage CropFrame(const QImage &frame, int cropWidth);
// The size of a frame saved at `percent`: trunc(w·s) × trunc(h·s), s = percent × 0.01 in
// single precision.
QSize SavedFrameSize(QSize frame, float percent);
// The frame stretched to SavedFrameSize (smooth); the frame itself at 100 %.
QImage ScaleFrameForSave(const QImage &frame, float percent);

// The video control's size at a preview scale: trunc(w·z) × trunc(h·z), z = percent × 0.01.
QSize PreviewSize(QSize frame, float percent);
// The mark: a circle of 6 pixels per step, centred on the full-size frame as the control
// of `controlSize` at `previewPercent` shows it; frame coordinates.
QRect MarkRect(QSize controlSize, float previewPercent, int markStep);
// The four blue rectangles of the crop strip, `cropWidth` pixels wide along each edge of
// the frame behind a control of `controlSize` at `previewPercent`; frame coordinates.
QVector<QRect> CropStripRects(QSize controlSize, float previewPercent, int cropWidth);

// Where a video of `video` pixels goes in a scroll box of `client` pixels: centred when
// it fits (offset ≥ 0), else scrolled to its middle (offset < 0 = -scroll position).
int CenteredOffset(int client, int video);

} // namespace gradix
