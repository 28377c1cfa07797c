// The main window's horizontal splitter: device list, parameter area, log. The two side panels
// have preferred widths (the designed ones, or where the operator last dragged their handles);
// the parameter area in the middle takes whatever the window gives beyond them. When the window
// is too narrow for both side panels and a usable parameter area, the side panels give way, in
// proportion to their preferred widths, and get those widths back as the window grows again.
#pragma once

#include <QList>
#include <QSplitter>

class TMainSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit TMainSplitter(QWidget *AParent = nullptr);

    // The widths the side panels get when there is room (at least ciMinPanel each).
    int PreferredLeft() const { return FiLeft; }
    int PreferredRight() const { return FiRight; }
    void SetPreferred(int AiLeft, int AiRight);
    // The smallest width of the middle panel while the window has room for it.
    int MiddleMin() const { return FiMiddleMin; }

    // Widths of the three panels for AiAvail pixels (handles excluded): the side panels at
    // their preferred widths when the middle keeps AiMiddleMin, else shrunk in proportion (to
    // no less than AiSideMin each) so that it does.
    static QList<int> SizesFor(int AiAvail, int AiLeft, int AiRight, int AiMiddleMin, int AiSideMin);
    // Lays the panels out for the splitter's present width.
    void ApplyPreferred();

Q_SIGNALS:
    // The operator dragged a handle: the side panel next to it has a new preferred width.
    void preferredChanged(int AiLeft, int AiRight);

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void OnMoved(int AiPos, int AiIndex);

    int FiLeft;
    int FiRight;
    int FiMiddleMin;
};
