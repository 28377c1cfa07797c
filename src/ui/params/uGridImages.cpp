#include "params/uGridImages.h"

#include "app/uUiImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap Draw(int AiIndex, int s)
{
    // Drawn per device pixel; the painter works in logical pixels.
    const int scale = UiImageScale();
    QPixmap pm(s * scale, s * scale);
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = s / 24.0;
    p.scale(u, u);
    switch (AiIndex) {
    case 0: { // a module: a box with a port and two lamps
        p.setPen(QPen(QColor(40, 70, 120), 1.5));
        p.setBrush(QColor(120, 160, 220));
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        p.setBrush(QColor(40, 70, 120));
        p.drawRect(QRectF(6, 10, 5, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 200, 80));
        p.drawEllipse(QPointF(15, 12), 1.5, 1.5);
        p.setBrush(QColor(250, 190, 40));
        p.drawEllipse(QPointF(18.5, 12), 1.5, 1.5);
        break;
    }
    case 1: { // the selection: a green tick in a circle
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 160, 70));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(7, 12.5);
        tick.lineTo(10.5, 16);
        tick.lineTo(17, 8.5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        break;
    }
    case 4:
    case 5: { // export tick box, empty or ticked
        p.setPen(QPen(QColor(70, 70, 70), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 4.5, 15, 15));
        if (AiIndex == 5) {
            p.setPen(QPen(QColor(30, 120, 220), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(7.5, 12);
            tick.lineTo(10.5, 15.5);
            tick.lineTo(16.5, 8);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
        break;
    }
    case 6: { // the last click: an orange arrow pointing at the editor
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 130, 20));
        QPainterPath arrow;
        arrow.moveTo(4, 9);
        arrow.lineTo(12, 9);
        arrow.lineTo(12, 4);
        arrow.lineTo(21, 12);
        arrow.lineTo(12, 20);
        arrow.lineTo(12, 15);
        arrow.lineTo(4, 15);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    default: return QPixmap();
    }
    return pm;
}

} // namespace

QPixmap GridImage(int AiIndex, int AiSize)
{
    static QHash<quint64, QPixmap> cache;
    const quint64 key = (quint64(quint32(AiIndex)) << 32) | quint32(AiSize);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, Draw(AiIndex, AiSize));
    return it.value();
}
