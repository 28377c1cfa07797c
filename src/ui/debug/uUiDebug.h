// "UI debug": an inspector of the main window for debug mode. It lists the window's widget tree
// (class, object name, visible, geometry), finds a widget by typed text, shows the selected
// widget's properties (simple ones editable) and outlines it in the inspected window. Widgets
// come and go while it is open: it refers to them only through guarded pointers.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class QRubberBand;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

class TUiDebugInspector : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ciFlashMs = 1500;

    // ATarget: the inspected window; the inspector is a window of its own beside it.
    explicit TUiDebugInspector(QWidget *ATarget);
    ~TUiDebugInspector() override;

    // Rebuilds the widget tree.
    void Refresh();
    // Selects the first widget whose object name, class, accessible name or text contains
    // AsText (any letter case); false when none does.
    bool FindWidget(const QString &AsText);
    void SelectWidget(QWidget *AWidget);
    QWidget *Selected() const { return FSelected; }

    QTreeWidget *Tree() const { return FTree; }
    QTableWidget *Properties() const { return FProps; }
    QLineEdit *FindEdit() const { return FEdtFind; }
    // The outline shown over the inspected window (visible while it flashes).
    QWidget *Outline() const;

    // Sets a property of the selected widget from text; false when the type is not simple or
    // the text does not convert.
    bool SetProperty(const QString &AsName, const QString &AsText);

private:
    void AddTree(QTreeWidgetItem *AParent, QWidget *AWidget);
    void ShowProperties();
    void Flash();
    void OnPropertyEdited(QTableWidgetItem *AItem);

    QPointer<QWidget> FTarget;
    QPointer<QWidget> FSelected;
    QTreeWidget *FTree;
    QTableWidget *FProps;
    QLineEdit *FEdtFind;
    QPointer<QRubberBand> FOutline; // a child of the inspected window
    QTimer FFlashTimer;
    bool FbFilling = false;
};
