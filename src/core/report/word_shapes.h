#pragma once

namespace gradix::word {

class Document;
struct PictureRun;

// One inline picture of a document, number n (1-based, in document order), found afresh
// on every call. Scales are per cent of the picture's own size; sizes are points.
class InlineShape {
public:
    InlineShape(Document &document, int index) : m_document(&document), m_index(index) {}
    // Unchecked settings: a scale that is not a positive finite number is ignored.
    void SetScaleWidth(float percent);
    void SetScaleHeight(float percent);
    float ScaleWidth() const;
    float ScaleHeight() const;
    // Checked: the present width and height.
    double Width() const;
    double Height() const;

private:
    PictureRun &checkedPicture(const char *call) const;

    Document *m_document;
    int m_index;
};

class InlineShapes {
public:
    explicit InlineShapes(Document &document) : m_document(&document) {}
    InlineShape Item(int index) const; // checked, 1-based
    int Count() const;

private:
    Document *m_document;
};

// Page size and margins of a document, in points. The blank document is A4 portrait.
struct PageGeometry {
    float pageWidth = 595.3f;
    float pageHeight = 841.9f;
    float topMargin = 56.7f; // 2 cm
    float bottomMargin = 56.7f;
    float leftMargin = 85.05f; // 3 cm
    float rightMargin = 42.55f; // 1.5 cm
};

class PageSetup {
public:
    explicit PageSetup(Document &document) : m_document(&document) {}
    // Unchecked settings: a margin that is negative, not finite, or leaves no room
    // between the margins is ignored.
    void SetTopMargin(float points);
    void SetBottomMargin(float points);
    void SetLeftMargin(float points);
    void SetRightMargin(float points);
    float TopMargin() const;
    float BottomMargin() const;
    float LeftMargin() const;
    float RightMargin() const;
    float PageWidth() const;
    float PageHeight() const;

private:
    Document *m_document;
};

} // namespace gradix::word
