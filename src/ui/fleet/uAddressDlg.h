#pragma once
// "批量设置IP": sequential addresses for the ticked modules. Start address, mask and gateway
// (the mask and gateway read from the first module when it reports them), the order (list or
// MAC); a preview of who gets which address, addresses that answer on the network passed over
// and marked; a plan that runs out of addresses or leaves the mask's subnet is refused with a
// message. On confirmation each module is saved, restarted and verified at its new address in
// turn (trx/uAddressRun.h), going on or stopping after a failure as chosen; the table then
// holds each module's result, and every result is also a log line.
//
//   auto *dlg = new TAddressDlg(udpTrx, catalogue, tickedDevices, mainWindow);
//   connect(dlg, &TAddressDlg::logLine, mainWindow, ...append to the log...);
//   dlg->setAttribute(Qt::WA_DeleteOnClose);
//   dlg->show();
//
// The ticked devices are copied (their paths) at construction; modules that share a ticked
// module's address (a factory address) are found by a search and join the plan.
// The other devices of the transceiver's list are addresses already taken.

#include "trx/uAddressRun.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDataModuleSql;
class TDevice;
class TUdpTrx;

class TAddressDlg : public QDialog
{
    Q_OBJECT
public:
    enum TeColumn { colMac, colName, colIp, colNewIp, colResult, colCount };

    TAddressDlg(TUdpTrx *ATrx, TDataModuleSql &ACatalogue, const QList<TDevice *> &ADevices,
                QWidget *AParent = nullptr);
    ~TAddressDlg() override;

    // How long a restarted module may take to answer at its new address; how long answers to
    // a search or a command are awaited.
    void SetVerifyMs(int AiMs);
    void SetReplyMs(int AiMs);
    // Asked before anything is saved, and when the window is closed during a run; true goes on.
    // A question box by default; tests put their own answer here.
    void SetConfirm(std::function<bool(const QString &)> AConfirm) { FConfirm = std::move(AConfirm); }

    TAddressRun &Run() { return *FRun; }
    QTableWidget *Table() const { return FTable; }
    const std::vector<TrAddrRunModule> &Modules() const { return FModules; }
    bool IsReady() const { return FbReady; }   // the modules are found and their values read

public Q_SLOTS:
    void Preview();
    void StartRun();
    void reject() override;

Q_SIGNALS:
    // A line for the main window's log (plain text).
    void logLine(const QString &AsText);
    // The modules are found and the fields filled: a preview may be asked.
    void ready();

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void Discovered();
    void CurrentRead(const QStringList &AValues, const QString &AsReply);
    void Planned(const TrAddrPlan &APlan);
    void ShowModules();
    void ShowResult(int AiRow);
    void RunFinished(int AiFailed);
    void Invalidate();
    void UpdateButtons();
    void ShowMessage(const QString &AsText, bool AbError);
    bool MayClose();
    QString ResultText(const TrAddrRunResult &AResult) const;
    int TableRowOf(int AiPlanRow) const;

    TUdpTrx *FTrx;
    std::unique_ptr<TAddressRun> FRun;
    std::vector<TrAddrRunModule> FModules;   // ticked, then whoever shares their addresses
    QStringList FTaken;                      // other listed devices' addresses
    QStringList FCurrent;                    // the first module's present values of the command
    TrAddrPlan FPlan;
    bool FbPlanned = false, FbReady = false, FbRan = false;
    std::vector<int> FTableRow;              // plan row -> table row
    std::function<bool(const QString &)> FConfirm;

    QLineEdit *FEdtStart;
    QLineEdit *FEdtMask;
    QLineEdit *FEdtGateway;
    QComboBox *FCmbOrder;
    QComboBox *FCmbOnFailure;
    QPushButton *FBtnPreview;
    QTableWidget *FTable;
    QLabel *FLblMessage;
    QPushButton *FBtnStart;
    QPushButton *FBtnStop;
    QPushButton *FBtnClose;
};
