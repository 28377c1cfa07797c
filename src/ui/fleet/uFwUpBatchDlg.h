#pragma once
// "批量升级": one firmware file to the ticked modules, a few at a time, through the batch runner
// (fwup/uFwUpBatch.h) over the shared upgrade server. One row per module: step, bytes sent,
// speed, result, elapsed time; failed rows are queued again with "重试失败"; closing the window
// during a run asks first and cancels what runs.
//
//   auto *dlg = new TFwUpBatchDlg(fwUpSvr, targets, mainWindow);   // targets: the ticked devices
//   dlg->SetParallel(settings.parallel);
//   dlg->setAttribute(Qt::WA_DeleteOnClose);
//   dlg->show();
//
// The dialog owns its batch; it needs nothing else of the main window.

#include "fwup/uFwUpBatch.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TFwUpBatchDlg : public QDialog
{
    Q_OBJECT
public:
    enum TeColumn { colMac, colIp, colStep, colBytes, colSpeed, colResult, colElapsed, colCount };

    TFwUpBatchDlg(std::shared_ptr<ISubject_FwUp> AServer, std::vector<TrFwUpTarget> ATargets,
                  QWidget *AParent = nullptr);
    ~TFwUpBatchDlg() override;

    void SetFile(const QString &AsFile);
    void SetParallel(int AiCount);
    // Asked when the window is closed during a run; true closes (and cancels). A question box
    // by default; tests put their own answer here.
    void SetConfirmClose(std::function<bool()> AConfirm) { FConfirmClose = std::move(AConfirm); }

    TFwUpBatch &Batch() { return *FBatch; }
    QTableWidget *Table() const { return FTable; }

public Q_SLOTS:
    void StartUpgrade();
    void RetryFailed();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    bool MayClose();
    void ShowRow(int AiRow);
    void UpdateButtons();
    void ShowMessage(const QString &AsText, bool AbError);
    void Browse();

    std::unique_ptr<TFwUpBatch> FBatch;
    std::vector<TrFwUpTarget> FTargets;
    bool FbStarted = false;
    std::function<bool()> FConfirmClose;
    QLineEdit *FEdtFile;
    QPushButton *FBtnBrowse;
    QSpinBox *FSpnParallel;
    QTableWidget *FTable;
    QLabel *FLblMessage;
    QPushButton *FBtnStart;
    QPushButton *FBtnRetry;
    QPushButton *FBtnCancel;
    QPushButton *FBtnClose;
};
