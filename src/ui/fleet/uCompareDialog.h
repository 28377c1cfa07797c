// The "对比" window: two parameter sets side by side (module against module, module against a
// file, file against file) as a table of command word, caption and the two values, in the
// grid's order with the catalogue's captions; only the differing rows unless "显示全部" is ticked.
// A differing row can be copied to the other side: the window asks to confirm in place (no
// nested dialog) and then tells copyRequested, which the owner turns into a save to that module.
#pragma once

#include "session/uParamCompare.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TOrders;

class TCompareDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TCompareDialog(QWidget *AParent = nullptr);

    // The two sides; a side that is a module may be copied to (AbLeftWritable, AbRightWritable).
    void SetSides(const QString &AsLeft, const TParamSet &ALeft, bool AbLeftWritable, const QString &AsRight,
                  const TParamSet &ARight, bool AbRightWritable, const TOrders *ACatalogue);

    QTableWidget *Table() const { return FTable; }
    QCheckBox *ShowAll() const { return FShowAll; }
    QPushButton *CopyToLeft() const { return FToLeft; }
    QPushButton *CopyToRight() const { return FToRight; }
    QPushButton *Confirm() const { return FConfirm; }
    QLabel *Summary() const { return FSummary; }

Q_SIGNALS:
    // The operator confirmed: save AsValues of AsCmd to the left (AbToRight false) or right side.
    void copyRequested(const QString &AsCmd, const QString &AsValues, bool AbToRight);

private:
    void Fill();
    void UpdateButtons();
    void AskCopy(bool AbToRight);

    QLabel *FSummary;
    QCheckBox *FShowAll;
    QTableWidget *FTable;
    QPushButton *FToLeft;
    QPushButton *FToRight;
    QLabel *FQuestion;
    QPushButton *FConfirm;
    QString FsLeft, FsRight;
    TParamSet FLeft, FRight;
    bool FbLeftWritable = false, FbRightWritable = false;
    const TOrders *FCatalogue = nullptr;
    QList<TrCompareRow> FRows;
    // The copy awaiting confirmation.
    QString FsPendingCmd, FsPendingValues;
    bool FbPendingToRight = false;
};
