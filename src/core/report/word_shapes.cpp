/*
 * Gives access to a document's inline pictures and page margins through small handles that hold a
 * document pointer and, for a picture, its number. Nothing is cached: each call goes back to the
 * document, so handles see changes made through one another. Setters silently skip values they
 * cannot use, while reading a picture that does not exist raises AutomationError.
 */
#include "report/word_shapes.h"

#include "report/automation_error.h"
#include "report/word_document.h"

#include <cmath>

namespace gradix::word {

namespace {

bool validScale(float percent)
{
    return std::isfinite(percent) && percent > 0.0f;
}

bool validMargin(float points)
{
    return std::isfinite(points) && points >= 0.0f;
}

} // namespace

// `call` only names the failing operation in the error.
PictureRun &InlineShape::checkedPicture(const char *call) const
{
    PictureRun *picture = m_document->pictureByNumber(m_index);
    if (!picture)
        throw AutomationError(QString::fromLatin1(call), AutomationError::kCollectionMemberMissing);
    return *picture;
}

// Width and height scales are independent, so callers set both to keep the picture's proportions.
void InlineShape::SetScaleWidth(float percent)
{
    if (PictureRun *picture = m_document->pictureByNumber(m_index); picture && validScale(percent))
        picture->scaleWidth = percent;
}

void InlineShape::SetScaleHeight(float percent)
{
    if (PictureRun *picture = m_document->pictureByNumber(m_index); picture && validScale(percent))
        picture->scaleHeight = percent;
}

float InlineShape::ScaleWidth() const
{
    return checkedPicture("InlineShape.ScaleWidth").scaleWidth;
}

float InlineShape::ScaleHeight() const
{
    return checkedPicture("InlineShape.ScaleHeight").scaleHeight;
}

// Measured at the present scale; InsertScaledPicture divides by ScaleWidth to undo it.
double InlineShape::Width() const
{
    return checkedPicture("InlineShape.Width").widthPoints();
}

double InlineShape::Height() const
{
    return checkedPicture("InlineShape.Height").heightPoints();
}

InlineShape InlineShapes::Item(int index) const
{
    if (index < 1 || index > m_document->pictureCount())
        throw AutomationError(QStringLiteral("InlineShapes.Item"), AutomationError::kCollectionMemberMissing);
    return InlineShape(*m_document, index);
}

int InlineShapes::Count() const
{
    return m_document->pictureCount();
}

void PageSetup::SetTopMargin(float points)
{
    PageGeometry &g = m_document->geometry();
    // The check uses the opposite margin as it stands now, so the order of calls can matter. On a
    // 595.3 pt wide page with a right margin of 42.55, a left margin of 560 is refused (602.55),
    // but it fits once the right one is 28.35 (588.35).
    if (validMargin(points) && points + g.bottomMargin < g.pageHeight)
        g.topMargin = points;
}

void PageSetup::SetBottomMargin(float points)
{
    PageGeometry &g = m_document->geometry();
    if (validMargin(points) && g.topMargin + points < g.pageHeight)
        g.bottomMargin = points;
}

void PageSetup::SetLeftMargin(float points)
{
    PageGeometry &g = m_document->geometry();
    if (validMargin(points) && points + g.rightMargin < g.pageWidth)
        g.leftMargin = points;
}

void PageSetup::SetRightMargin(float points)
{
    PageGeometry &g = m_document->geometry();
    if (validMargin(points) && g.leftMargin + points < g.pageWidth)
        g.rightMargin = points;
}

float PageSetup::TopMargin() const { return m_document->geometry().topMargin; }
float PageSetup::BottomMargin() const { return m_document->geometry().bottomMargin; }
float PageSetup::LeftMargin() const { return m_document->geometry().leftMargin; }
float PageSetup::RightMargin() const { return m_document->geometry().rightMargin; }
// With side margins of 70.875 and 28.35, a 595.3 pt page leaves InsertScaledPicture 496.075 pt to
// print on.
float PageSetup::PageWidth() const { return m_document->geometry().pageWidth; }
float PageSetup::PageHeight() const { return m_document->geometry().pageHeight; }

} // namespace gradix::word
