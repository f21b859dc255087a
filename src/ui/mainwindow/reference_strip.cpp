#include "mainwindow/reference_strip.h"
#include <QButtonGroup>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace gradix {

namespace {

// A strip button: the glyph centred; a pressed button gets a frame in the highlight
// colour, so the chosen reference is plain to see.
class StripButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QToolButton::paintEvent(event);
        if (!isChecked())
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
};

} // namespace

ReferenceStrip::ReferenceStrip(QWidget *parent)
    : QScrollArea(parent), m_content(new QWidget), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("ScrollBut"));
    setAccessibleName(QStringLiteral("Эталоны шкалы"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_content->resize(0, ButtonSize);
    setWidget(m_content);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &ReferenceStrip::ImageButtonClicked);
}

void ReferenceStrip::Clear()
{
    for (QToolButton *&button : m_buttons) {
        if (button) {
            m_group->removeButton(button);
            delete button;
            button = nullptr;
        }
    }
    m_count = 0;
    m_content->resize(0, ButtonSize);
}

void ReferenceStrip::Rebuild(const std::vector<StripGlyph> &glyphs, const QStringList &names)
{
    Clear();
    m_count = std::min(int(glyphs.size()), MaxButtons);
    // The content widget stays hidden while its buttons are made: one layout pass, not 100.
    m_content->setUpdatesEnabled(false);
    for (int j = 0; j < m_count; ++j) {
        const StripGlyph &glyph = glyphs[size_t(j)];
        if (!glyph.exists)
            continue;
        auto *button = new StripButton(m_content);
        button->setObjectName(QStringLiteral("ImageButton%1").arg(j));
        button->setGeometry(ButtonSize * j, 0, ButtonSize, ButtonSize);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::NoFocus);
        const QString name = j < names.size() ? names.at(j) : QString();
        button->setToolTip(name);
        button->setAccessibleName(name);
        if (!glyph.image.isNull()) {
            button->setIcon(QIcon(QPixmap::fromImage(glyph.image)));
            button->setIconSize(glyph.image.size());
        } else {
            button->setText(QStringLiteral("?")); // the file exists but is no readable picture
        }
        m_group->addButton(button, j);
        m_buttons[size_t(j)] = button;
        button->show();
    }
    m_content->resize(ButtonSize * m_count, ButtonSize);
    m_content->setUpdatesEnabled(true);
}

QToolButton *ReferenceStrip::Button(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return m_buttons[size_t(index)];
}

void ReferenceStrip::Press(int index)
{
    if (QToolButton *button = Button(index)) {
        button->setChecked(true);
        ensureWidgetVisible(button, 0, 0);
    }
}

int ReferenceStrip::PressedIndex() const
{
    for (int j = m_count - 1; j >= 0; --j)
        if (m_buttons[size_t(j)] && m_buttons[size_t(j)]->isChecked())
            return j;
    return 0;
}

} // namespace gradix
