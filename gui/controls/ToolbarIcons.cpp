// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ToolbarIcons {

namespace {

// Paints the toolbar pictures with QPainter and packs each one into a QIcon. icon() makes a
// transparent pixmap for each size and scales its painter, so that draw() can work in the same
// 32-unit coordinates for all of them. draw() picks the shapes for the Picture, and the statistics
// pictures are put together from bars() and person(). The painter is shared along the way and each
// helper leaves its pen and brush changed, so whatever is drawn next must set its own.
const QColor kBlue(0x1f, 0x5f, 0xa8);
const QColor kGreen(0x2e, 0x8b, 0x57);
const QColor kOrange(0xd9, 0x7a, 0x1e);
const QColor kGrey(0x55, 0x5d, 0x66);

// Everything is drawn on a 32 × 32 grid and scaled for the other sizes.
void person(QPainter& p, QPointF at, double scale, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The head ends 1.5 units below its centre line of 6 - 4.5, that is at y - 1.5 before scaling,
    // which leaves a gap above the shoulders.
    p.drawEllipse(QPointF(at.x(), at.y() - 6 * scale), 4.5 * scale, 4.5 * scale);
    QPainterPath body;
    body.moveTo(at.x() - 8 * scale, at.y() + 9 * scale);
    // Both control points lie at y - 1, but a cubic curve rises only three quarters of the way to
    // them: from y + 9 to y + 1.5.
    body.cubicTo(at.x() - 8 * scale, at.y() - 1 * scale, at.x() + 8 * scale, at.y() - 1 * scale, at.x() + 8 * scale,
                 at.y() + 9 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

void bars(QPainter& p, const QColor& colour, bool total)
{
    p.setPen(QPen(kGrey, 1.5));
    p.drawLine(QPointF(4, 28), QPointF(29, 28));
    p.setPen(Qt::NoPen);
    // The totals leave room above the bars for a sum sign.
    const double heights[] = { 9.0, total ? 13.0 : 15.0, total ? 16.0 : 21.0 };
    for (int i = 0; i < 3; ++i) {
        p.setBrush(i == 2 ? colour : colour.lighter(140));
        // The bars stand on y = 27 with their left edges at 6, 14 and 22. The tallest reaches up
        // to y = 6, or with totals to y = 11, just under the sum sign.
        p.drawRect(QRectF(6 + i * 8, 27 - heights[i], 6, heights[i]));
    }
    if (total) {
        p.setPen(QPen(kOrange, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF sigma[] = { { 30, 1.5 }, { 21, 1.5 }, { 26, 5.5 }, { 21, 9.5 }, { 30, 9.5 } };
        p.drawPolyline(sigma, 5);
    }
}

// There is no default case: a Picture without a case here comes out as an empty transparent icon.
void draw(QPainter& p, Picture picture)
{
    switch (picture) {
    case Picture::Student:
        person(p, { 14, 15 }, 1.1, kBlue);
        p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(25, 17), QPointF(25, 29));
        p.drawLine(QPointF(19, 23), QPointF(31, 23));
        break;
    case Picture::Search:
        p.setPen(QPen(kBlue, 3.2));
        p.setBrush(QColor(0xdd, 0xea, 0xf7));
        p.drawEllipse(QPointF(13, 13), 8.5, 8.5);
        p.setPen(QPen(kGrey, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19.5, 19.5), QPointF(28, 28));
        break;
    case Picture::MarkEntry: {
        p.setPen(QPen(kGrey, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 3, 19, 26));
        p.setPen(QPen(kBlue.lighter(150), 1.5));
        // Draws three lines, at y = 10, 15 and 20; the next step, 25, is past the limit.
        for (int y = 10; y <= 24; y += 5)
            p.drawLine(QPointF(8, y), QPointF(19, y));
        QPainterPath pen;
        pen.moveTo(14, 26);
        pen.lineTo(16, 20);
        pen.lineTo(27, 9);
        pen.lineTo(31, 13);
        pen.lineTo(20, 24);
        pen.closeSubpath();
        p.setPen(QPen(kOrange.darker(130), 1.2));
        p.setBrush(kOrange);
        p.drawPath(pen);
        break;
    }
    case Picture::StudentSubject:
        bars(p, kBlue, false);
        // Drawn after the bars, so it lies on top; its feet end near y = 17, above the first bar's
        // top at 18.
        person(p, { 8, 12 }, 0.55, kGreen);
        break;
    case Picture::StudentTotal:
        bars(p, kBlue, true);
        person(p, { 8, 12 }, 0.55, kGreen);
        break;
    case Picture::ClassSubject:
        bars(p, kGreen, false);
        person(p, { 6, 12 }, 0.45, kBlue);
        person(p, { 11, 12 }, 0.45, kBlue);
        break;
    case Picture::ClassTotal:
        bars(p, kGreen, true);
        person(p, { 6, 12 }, 0.45, kBlue);
        person(p, { 11, 12 }, 0.45, kBlue);
        break;
    case Picture::Backup: {
        // A disk with an arrow into it.
        p.setPen(QPen(kBlue.darker(120), 1.5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(4, 8, 24, 21), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 8, 14, 8));
        p.setBrush(kBlue.lighter(160));
        p.drawRect(QRectF(8, 20, 16, 9));
        p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(16, 1), QPointF(16, 11));
        const QPointF head[] = { { 12, 7 }, { 16, 11 }, { 20, 7 } };
        p.drawPolyline(head, 3);
        break;
    }
    }
}

} // namespace

QIcon icon(Picture picture)
{
    QIcon out;
    for (const int size : { 16, 24, 32, 48 }) {
        QPixmap pixmap(size, size);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // 16 pixels give a factor of 0.5, 48 pixels one of 1.5.
        p.scale(size / 32.0, size / 32.0);
        draw(p, picture);
        // Painting must be finished before the pixmap is handed to the icon.
        p.end();
        out.addPixmap(pixmap);
    }
    return out;
}

} // namespace ToolbarIcons
