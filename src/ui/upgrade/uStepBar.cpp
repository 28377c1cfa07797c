#include "upgrade/uStepBar.h"

#include "app/uUiImages.h"

#include <QCoreApplication>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

TStepBar::TStepBar(const QStringList &ACaptions, QWidget *AParent) : QWidget(AParent)
{
    setAccessibleName(QCoreApplication::translate("uStepBar", "升级步骤"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(6, 2, 6, 2);
    lay->setSpacing(4);
    for (int i = 0; i < ACaptions.size(); ++i) {
        if (i > 0) {
            auto *sep = new QLabel(QStringLiteral(">"), this);
            sep->setAccessibleName(QStringLiteral(">"));
            lay->addWidget(sep);
        }
        auto *mark = new QLabel(this);
        mark->setFixedSize(16, 16);
        auto *text = new QLabel(this);
        text->setTextFormat(Qt::PlainText); // a step's caption may quote what a module sent
        text->setText(ACaptions.at(i));
        text->setAccessibleName(ACaptions.at(i));
        lay->addWidget(mark);
        lay->addWidget(text);
        FMarks << mark;
        FTexts << text;
        FFailed << false;
    }
    lay->addStretch(1);
}

void TStepBar::SetItem(int AiIndex, const QString &AsCaption, bool AbFailed)
{
    if (AiIndex < 0 || AiIndex >= FTexts.size())
        return;
    FTexts[AiIndex]->setText(AsCaption);
    FTexts[AiIndex]->setAccessibleName(AsCaption);
    FFailed[AiIndex] = AbFailed;
    if (AbFailed)
        FMarks[AiIndex]->setPixmap(FailureImage(FMarks[AiIndex]->width()));
    else
        FMarks[AiIndex]->clear();
    // Screen readers say "failed" with the caption.
    FMarks[AiIndex]->setAccessibleName(AbFailed ? QCoreApplication::translate("uStepBar", "失败") : QString());
}

QString TStepBar::Caption(int AiIndex) const
{
    return AiIndex >= 0 && AiIndex < FTexts.size() ? FTexts.at(AiIndex)->text() : QString();
}

bool TStepBar::Failed(int AiIndex) const
{
    return AiIndex >= 0 && AiIndex < FFailed.size() && FFailed.at(AiIndex);
}

QPixmap TStepBar::FailureImage(int AiSize)
{
    const int scale = UiImageScale();
    QPixmap pm(AiSize * scale, AiSize * scale);
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(208, 32, 32));
    p.drawEllipse(QRectF(0.5, 0.5, AiSize - 1, AiSize - 1));
    QPen pen(Qt::white, qMax(1.5, AiSize / 8.0));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const qreal a = AiSize * 0.3, b = AiSize * 0.7;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(a, b), QPointF(b, a));
    return pm;
}
