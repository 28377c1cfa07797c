#include "frame/uMainSplitter.h"

#include "frame/uMainLayout.h"

#include <QResizeEvent>

#include <algorithm>

TMainSplitter::TMainSplitter(QWidget *AParent)
    : QSplitter(Qt::Horizontal, AParent), FiLeft(TMainLayout::ciDevsWidth), FiRight(TMainLayout::ciLogWidth),
      FiMiddleMin(TMainLayout::ciMinGridWidth)
{
    connect(this, &QSplitter::splitterMoved, this, &TMainSplitter::OnMoved);
}

void TMainSplitter::SetPreferred(int AiLeft, int AiRight)
{
    FiLeft = std::max(AiLeft, int(TMainLayout::ciMinPanel));
    FiRight = std::max(AiRight, int(TMainLayout::ciMinPanel));
    ApplyPreferred();
}

QList<int> TMainSplitter::SizesFor(int AiAvail, int AiLeft, int AiRight, int AiMiddleMin, int AiSideMin)
{
    AiAvail = std::max(AiAvail, 0);
    int left = AiLeft;
    int right = AiRight;
    if (left + right + AiMiddleMin > AiAvail) {
        // The side panels share what the middle leaves, in proportion, each keeping its least.
        const int room = std::max(AiAvail - AiMiddleMin, 2 * AiSideMin);
        const int wanted = std::max(AiLeft + AiRight, 1);
        left = std::max(int(qint64(room) * AiLeft / wanted), AiSideMin);
        right = std::max(room - left, AiSideMin);
    }
    return {left, std::max(AiAvail - left - right, 0), right};
}

void TMainSplitter::ApplyPreferred()
{
    if (count() != 3)
        return;
    const int avail = width() - 2 * handleWidth();
    if (avail <= 0)
        return;
    setSizes(SizesFor(avail, FiLeft, FiRight, FiMiddleMin, TMainLayout::ciMinPanel));
}

void TMainSplitter::resizeEvent(QResizeEvent *AEvent)
{
    QSplitter::resizeEvent(AEvent);
    ApplyPreferred();
}

void TMainSplitter::OnMoved(int AiPos, int AiIndex)
{
    Q_UNUSED(AiPos);
    // Handle 1 sits right of the device list, handle 2 left of the log: only that side's
    // preference follows the drag (a drag that pushed the other side does not shrink its wish).
    const QList<int> now = sizes();
    if (now.size() != 3)
        return;
    if (AiIndex == 1)
        FiLeft = std::max(now.at(0), int(TMainLayout::ciMinPanel));
    else if (AiIndex == 2)
        FiRight = std::max(now.at(2), int(TMainLayout::ciMinPanel));
    Q_EMIT preferredChanged(FiLeft, FiRight);
}
