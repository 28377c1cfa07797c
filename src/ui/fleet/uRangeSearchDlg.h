#pragma once
// "范围搜索": the search beyond the local segment. Unicast search datagrams to address ranges
// (CIDR or first-last, at most a /16 in all) and to directed broadcast addresses, paced at a
// rate, with progress and cancel; the answers join the device list of the transceiver like
// broadcast answers. "添加设备" asks one address.
//
//   auto *dlg = new TRangeSearchDlg(udpTrx, mainWindow);
//   dlg->SetRangesText(settings.ranges);  dlg->SetRate(settings.rate);
//   connect(dlg, &TRangeSearchDlg::rangesUsed, ...save them in the settings...);
//   dlg->show();
//
// Whether the device list is emptied first is the caller's: the dialog only adds.

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TRangeSearch;
class TUdpTrx;

class TRangeSearchDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TRangeSearchDlg(TUdpTrx *ATrx, QWidget *AParent = nullptr);
    ~TRangeSearchDlg() override;

    void SetRangesText(const QString &AsText);
    QString RangesText() const;
    void SetBroadcastsText(const QString &AsText);
    QString BroadcastsText() const;
    void SetRate(int AiPerSecond);
    int Rate() const;
    void SetAnswerWaitMs(int AiMs);
    TRangeSearch &Search() { return *FSearch; }

public Q_SLOTS:
    void StartSearch();
    void AddDevice();
    void CancelSearch();

Q_SIGNALS:
    // A search was started with these ranges and this rate (to be remembered in the settings).
    void rangesUsed(const QString &AsRanges, int AiRate);

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    bool Begin(const QStringList &ARanges, const QStringList &ABroadcasts, const QString &AsOneIp);
    void ShowProgress(quint64 AiDone, quint64 AiTotal);
    void Finished(bool AbCancelled);
    void ShowMessage(const QString &AsText, bool AbError);
    void UpdateButtons();
    int FoundSinceStart() const;

    TUdpTrx *FTrx;
    std::unique_ptr<TRangeSearch> FSearch;
    int FiCountAtStart = 0;
    QString FsOneIp;   // "添加设备": the address asked
    QLineEdit *FEdtRanges;
    QLineEdit *FEdtBroadcasts;
    QSpinBox *FSpnRate;
    QPushButton *FBtnStart;
    QPushButton *FBtnCancel;
    QProgressBar *FProgress;
    QLineEdit *FEdtIp;
    QPushButton *FBtnAdd;
    QLabel *FLblMessage;
    QPushButton *FBtnClose;
};
