#include "app/uUiImages.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Draws at 2x at least, more on a denser screen, so that the icons stay sharp.
QPixmap Canvas(int AiSize)
{
    const int scale = qMax(2, UiImageScale());
    QPixmap pm(AiSize * scale, AiSize * scale);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(scale);
    return pm;
}

void DrawCheckBox(QPainter &APainter, const QRectF &ARect, bool AbChecked)
{
    APainter.setPen(QPen(QColor(70, 90, 120), ARect.width() / 14));
    APainter.setBrush(AbChecked ? QColor(46, 125, 230) : QColor(250, 250, 250));
    APainter.drawRoundedRect(ARect, ARect.width() / 6, ARect.width() / 6);
    if (AbChecked) {
        QPainterPath tick;
        tick.moveTo(ARect.left() + ARect.width() * 0.22, ARect.top() + ARect.height() * 0.52);
        tick.lineTo(ARect.left() + ARect.width() * 0.43, ARect.top() + ARect.height() * 0.73);
        tick.lineTo(ARect.left() + ARect.width() * 0.80, ARect.top() + ARect.height() * 0.28);
        APainter.setPen(QPen(Qt::white, ARect.width() / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        APainter.setBrush(Qt::NoBrush);
        APainter.drawPath(tick);
    }
}

void DrawDisc(QPainter &APainter, const QRectF &ARect, const QColor &AColour)
{
    APainter.setPen(QPen(AColour.darker(140), ARect.width() / 14));
    APainter.setBrush(AColour);
    APainter.drawEllipse(ARect);
}

void DrawCross(QPainter &APainter, const QRectF &ARect, const QColor &AColour)
{
    APainter.setPen(QPen(AColour, ARect.width() / 7, Qt::SolidLine, Qt::RoundCap));
    APainter.drawLine(ARect.topLeft(), ARect.bottomRight());
    APainter.drawLine(ARect.topRight(), ARect.bottomLeft());
}

QPixmap DrawImage(int AiIndex, int AiSize)
{
    QPixmap pm = Canvas(AiSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = AiSize * 0.15;
    const QRectF r(m, m, AiSize - 2 * m, AiSize - 2 * m);
    switch (AiIndex) {
    case TUiImages::imUnchecked: DrawCheckBox(p, r, false); break;
    case TUiImages::imChecked: DrawCheckBox(p, r, true); break;
    case TUiImages::imFolder:
        p.setPen(QPen(QColor(160, 120, 30), AiSize / 16.0));
        p.setBrush(QColor(240, 200, 90));
        p.drawRoundedRect(r.adjusted(0, r.height() * 0.2, 0, 0), 2, 2);
        break;
    case TUiImages::imCommand:
        p.setPen(QPen(QColor(60, 60, 60), AiSize / 16.0));
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(r.adjusted(r.width() * 0.1, 0, -r.width() * 0.1, 0));
        break;
    case TUiImages::imUnreachable:
        DrawDisc(p, r, QColor(200, 60, 50));
        DrawCross(p, r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3), Qt::white);
        break;
    case TUiImages::imCategory:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 120, 170));
        p.drawRect(r.adjusted(0, r.height() * 0.35, 0, -r.height() * 0.35));
        break;
    case TUiImages::imMark: {
        QPainterPath arrow;
        arrow.moveTo(r.left(), r.top() + r.height() * 0.3);
        arrow.lineTo(r.center().x(), r.top() + r.height() * 0.3);
        arrow.lineTo(r.center().x(), r.top());
        arrow.lineTo(r.right(), r.center().y());
        arrow.lineTo(r.center().x(), r.bottom());
        arrow.lineTo(r.center().x(), r.top() + r.height() * 0.7);
        arrow.lineTo(r.left(), r.top() + r.height() * 0.7);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 130, 20));
        p.drawPath(arrow);
        break;
    }
    case TUiImages::imBufNormal: DrawDisc(p, r, QColor(60, 170, 80)); break;
    case TUiImages::imBufOverflow: {
        QPainterPath tri;
        tri.moveTo(r.center().x(), r.top());
        tri.lineTo(r.right(), r.bottom());
        tri.lineTo(r.left(), r.bottom());
        tri.closeSubpath();
        p.setPen(QPen(QColor(150, 40, 30), AiSize / 16.0));
        p.setBrush(QColor(230, 70, 50));
        p.drawPath(tri);
        p.setPen(QPen(Qt::white, AiSize / 10.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.35),
                   QPointF(r.center().x(), r.top() + r.height() * 0.7));
        p.drawPoint(QPointF(r.center().x(), r.top() + r.height() * 0.86));
        break;
    }
    case TUiImages::imConnected:
        DrawDisc(p, r, QColor(46, 125, 230));
        p.setPen(QPen(Qt::white, AiSize / 10.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.left() + r.width() * 0.25, r.center().y()),
                   QPointF(r.right() - r.width() * 0.25, r.center().y()));
        break;
    case TUiImages::imNotConnected:
        DrawDisc(p, r, QColor(150, 150, 150));
        DrawCross(p, r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3), Qt::white);
        break;
    default: break;
    }
    return pm;
}

// A rounded tile with a symbol letter: simple, distinct and legible at 32 px. Every symbol is
// one that the common fonts (DejaVu, Noto CJK) hold, or it shows as an empty box.
QPixmap DrawTool(const QString &AsName)
{
    static const QHash<QString, QPair<QColor, QString>> looks = {
            {"udp", {QColor(46, 125, 230), QStringLiteral("网")}},
            {"uart", {QColor(120, 90, 200), QStringLiteral("串")}},
            {"search", {QColor(40, 150, 90), QStringLiteral("⟳")}},
            {"serial", {QColor(120, 90, 200), QStringLiteral("⇄")}},
            {"encfg", {QColor(200, 130, 30), QStringLiteral("→")}},
            {"query", {QColor(40, 150, 90), QStringLiteral("读")}},
            {"entm", {QColor(200, 130, 30), QStringLiteral("←")}},
            {"fwup", {QColor(200, 70, 60), QStringLiteral("⇪")}},
            {"fleet", {QColor(46, 125, 230), QStringLiteral("批")}},
            {"debug", {QColor(90, 90, 90), QStringLiteral("UI")}},
            {"export", {QColor(30, 140, 160), QStringLiteral("出")}},
            {"import", {QColor(30, 140, 160), QStringLiteral("入")}},
            {"send", {QColor(46, 125, 230), QStringLiteral("➤")}},
            {"clear", {QColor(120, 120, 120), QStringLiteral("✕")}},
            {"read", {QColor(40, 150, 90), QStringLiteral("读")}},
            {"set", {QColor(90, 90, 90), QStringLiteral("设")}},
            {"web", {QColor(46, 125, 230), QStringLiteral("⌂")}},
            {"reset", {QColor(200, 70, 60), QStringLiteral("↺")}},
    };
    const int size = 32;
    QPixmap pm = Canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const auto look = looks.value(AsName, {QColor(120, 120, 120), QStringLiteral("?")});
    p.setPen(Qt::NoPen);
    p.setBrush(look.first);
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), 6, 6);
    QFont f = p.font();
    f.setPixelSize(look.second.size() > 1 ? 13 : 18);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, look.second);
    return pm;
}

} // namespace

QIcon TUiImages::Image(int AiIndex, int AiSize)
{
    static QHash<quint64, QIcon> cache;
    const quint64 key = (quint64(quint32(AiIndex)) << 32) | quint32(AiSize);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QIcon icon(DrawImage(AiIndex, AiSize));
    cache.insert(key, icon);
    return icon;
}

int UiImageScale()
{
    const qreal dpr = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
    return qMax(1, int(std::ceil(dpr - 0.01)));
}

QIcon TUiImages::Tool(const QString &AsName)
{
    static QHash<QString, QIcon> cache;
    auto it = cache.constFind(AsName);
    if (it != cache.constEnd())
        return *it;
    QIcon icon(DrawTool(AsName));
    cache.insert(AsName, icon);
    return icon;
}
