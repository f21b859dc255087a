#include "mainwindow/toolbar_icons.h"
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace gradix {

namespace {

constexpr int kSide = 28;
const QColor kInk(40, 60, 90);
const QColor kAccent(30, 120, 200);
const QColor kWarn(200, 50, 40);

void DrawPicture(QPainter &p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(235, 242, 250));
    p.drawRect(QRectF(4.5, 6.5, 19, 15));
    QPainterPath hills;
    hills.moveTo(5, 21);
    hills.lineTo(11, 13);
    hills.lineTo(15, 17);
    hills.lineTo(18, 14);
    hills.lineTo(23, 21);
    hills.closeSubpath();
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    p.drawPath(hills);
}

void DrawSign(QPainter &p, const QString &sign, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(15, 15, 12, 12));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(17.5, 21), QPointF(24.5, 21));
    if (sign == QLatin1String("+"))
        p.drawLine(QPointF(21, 17.5), QPointF(21, 24.5));
}

void DrawRuler(QPainter &p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(250, 230, 150));
    p.drawRect(QRectF(3.5, 9.5, 21, 9));
    for (int x = 6; x <= 22; x += 4)
        p.drawLine(QPointF(x, 9.5), QPointF(x, x % 8 == 6 ? 15 : 13));
}

} // namespace

QIcon ToolBarIcon(const QString &name)
{
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (name == QLatin1String("camera")) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(120, 130, 145));
        p.drawRoundedRect(QRectF(3.5, 9.5, 21, 13), 2, 2);
        p.drawRect(QRectF(9.5, 6.5, 8, 3));
        p.setBrush(QColor(220, 235, 250));
        p.drawEllipse(QRectF(9, 11, 10, 10));
    } else if (name == QLatin1String("scanner")) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(QRectF(3.5, 13.5, 21, 9));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 5.5, 13, 8));
        p.setPen(QPen(kAccent, 2));
        p.drawLine(QPointF(6, 18), QPointF(22, 18));
    } else if (name == QLatin1String("pointer")) {
        QPainterPath arrow;
        arrow.moveTo(8, 4);
        arrow.lineTo(8, 22);
        arrow.lineTo(12.5, 17.5);
        arrow.lineTo(16, 25);
        arrow.lineTo(19, 23.5);
        arrow.lineTo(15.5, 16.5);
        arrow.lineTo(21, 16.5);
        arrow.closeSubpath();
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawPath(arrow);
    } else if (name == QLatin1String("line")) {
        p.setPen(QPen(kWarn, 2.5));
        p.drawLine(QPointF(5, 22), QPointF(23, 6));
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(5, 22), 2.5, 2.5);
        p.drawEllipse(QPointF(23, 6), 2.5, 2.5);
    } else if (name == QLatin1String("open")) {
        DrawPicture(p);
        DrawSign(p, QStringLiteral("+"), QColor(40, 150, 60));
    } else if (name == QLatin1String("close")) {
        DrawPicture(p);
        DrawSign(p, QStringLiteral("-"), kWarn);
    } else if (name == QLatin1String("closeall")) {
        p.translate(-2, -2);
        DrawPicture(p);
        p.translate(3, 3);
        DrawPicture(p);
        p.translate(-1, -1);
        DrawSign(p, QStringLiteral("-"), kWarn);
    } else if (name == QLatin1String("scalebar")) {
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(QPointF(14, 3), QPointF(14, 25));
        p.drawLine(QPointF(3, 14), QPointF(25, 14));
        for (int d = 4; d <= 10; d += 3) {
            p.drawLine(QPointF(14 + d, 12), QPointF(14 + d, 16));
            p.drawLine(QPointF(14 - d, 12), QPointF(14 - d, 16));
            p.drawLine(QPointF(12, 14 + d), QPointF(16, 14 + d));
            p.drawLine(QPointF(12, 14 - d), QPointF(16, 14 - d));
        }
    } else if (name == QLatin1String("addscale")) {
        DrawRuler(p);
        DrawSign(p, QStringLiteral("+"), QColor(40, 150, 60));
    } else if (name == QLatin1String("editscale")) {
        DrawRuler(p);
        p.setPen(QPen(kInk, 1));
        p.setBrush(kAccent);
        QPainterPath pencil;
        pencil.moveTo(15, 25);
        pencil.lineTo(16, 20);
        pencil.lineTo(24, 12);
        pencil.lineTo(27, 15);
        pencil.lineTo(19, 23);
        pencil.closeSubpath();
        p.drawPath(pencil);
    } else if (name == QLatin1String("remscale")) {
        DrawRuler(p);
        DrawSign(p, QStringLiteral("-"), kWarn);
    } else if (name == QLatin1String("report")) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 3.5, 16, 21));
        p.setBrush(kAccent);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(9, 16, 3, 6));
        p.drawRect(QRectF(13, 12, 3, 10));
        p.drawRect(QRectF(17, 14, 3, 8));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(9, 7), QPointF(20, 7));
        p.drawLine(QPointF(9, 10), QPointF(17, 10));
    } else if (name == QLatin1String("about")) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(3.5, 3.5, 21, 21));
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(QPointF(14, 9));
        p.drawLine(QPointF(14, 13), QPointF(14, 20));
    } else if (name == QLatin1String("fit")) {
        // A picture with four corner marks pointing out to the frame.
        DrawPicture(p);
        p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF corners[] = {{2, 2}, {26, 2}, {2, 26}, {26, 26}};
        for (const QPointF &c : corners) {
            const qreal dx = c.x() < 14 ? 5 : -5;
            const qreal dy = c.y() < 14 ? 5 : -5;
            p.drawLine(c, c + QPointF(dx, 0));
            p.drawLine(c, c + QPointF(0, dy));
        }
    } else if (name == QLatin1String("exit")) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(225, 225, 225));
        p.drawRect(QRectF(4.5, 3.5, 12, 21));
        p.setPen(QPen(kWarn, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 14), QPointF(25, 14));
        p.drawLine(QPointF(21, 10), QPointF(25, 14));
        p.drawLine(QPointF(21, 18), QPointF(25, 14));
    }
    return QIcon(pixmap);
}

} // namespace gradix
