#pragma once
#include "scan/scanner_port.h"
#include <QByteArray>
#include <QImage>

namespace gradix {

// Builds the picture of one scanned page from the frames a device sends: one RGB frame,
// three single-colour frames (red, green, blue in any order), or one gray frame; 1, 8 or
// 16 bits a sample (16-bit samples in the machine's byte order, of which the high byte is
// kept; a 1-bit gray sample of 1 is black); a line count known in advance or only at the
// end (-1). Bytes arrive in pieces of any size. The page is held as Format_RGB32 and must
// stay within the limits of every picture of the workstation.
class PageAssembler {
public:
    // `maxPixels` bounds the page below the limits of a picture (a smaller memory budget).
    explicit PageAssembler(qint64 maxPixels = DefaultMaxPixels);
    static const qint64 DefaultMaxPixels;

    // Starts the next frame of the page. TooLarge, BadData or NoMemory refuse it.
    ScanStatus beginFrame(const FrameParameters &parameters);
    // Takes the next bytes of the frame. TooLarge when an open-ended frame outgrows the
    // limits, NoMemory when it cannot grow.
    ScanStatus add(const unsigned char *data, int length);
    // Ends the frame; BadData when a frame of known size ended early or a single-colour
    // frame disagrees with the lines of the first.
    ScanStatus endFrame();

    // Lines complete in the current frame, and the frame's line count (-1: unknown).
    int linesRead() const { return m_lineIndex; }
    int linesExpected() const { return m_parameters.lines; }
    int frameIndex() const { return m_frames - 1; }
    // True once the last frame of the page has ended.
    bool complete() const { return m_complete; }
    // The page; null until complete.
    QImage takeImage();

private:
    void convertLine(const unsigned char *line);
    ScanStatus ensureRows(int rows);

    FrameParameters m_parameters;
    QImage m_image;
    QByteArray m_line;
    int m_lineFill = 0;
    int m_lineIndex = 0;
    int m_rows = 0;       // rows of the page known so far
    int m_frames = 0;
    int m_channels = 0;   // colours of a three-pass page received: 1 blue, 2 green, 4 red
    qint64 m_maxPixels;
    bool m_complete = false;
};

} // namespace gradix
