#pragma once
// The upgrade window "固件升级": one upgrade run of one module. The window only gathers the
// operator's inputs and shows the run's three steps; the run itself (TFwUpRun) decides and
// talks to the shared upgrade server. Several windows may be open at once.

#include "fwup/uFwUpRun.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QFileDialog;
class TDropDownCombo;
class TStepBar;

class TFrmDevFwUp : public QDialog
{
    Q_OBJECT
public:
    static constexpr int cClientWidth = 580;
    static constexpr int cClientHeight = 203;

    // Shown at once, not modal, centred on AOwner. AiLimitSec and AiTickMs are the run's time
    // limit and timer interval (tests shorten them).
    TFrmDevFwUp(QWidget *AOwner, std::shared_ptr<ISubject_FwUp> APIFwUpSvr, int AiLimitSec = TFwUpRun::cDefLimitSec,
                int AiTickMs = 1000);
    ~TFrmDevFwUp() override;

    // Fills the four fields, keeps the binding index and sets "不验证MAC" from the settings.
    void ParamInit(const QString &AsFileName, const QString &AsMac, const QString &AsDevIp, const QString &AsSvrIp,
                   int AiBindingIndex);

    // The module this window is for (as its field reads now).
    QString DevIp() const;
    int iBindingIndex() const { return FiBindingIndex; }
    TFwUpRun *Run() const { return FRun.get(); }

    QLineEdit *EditDevMac() const { return FEditDevMac; }
    QLineEdit *EditDevIp() const { return FEditDevIp; }
    TDropDownCombo *ComboLoIp() const { return FComboLoIp; }
    QLineEdit *EditFile() const { return FEditFile; }
    QToolButton *ButtonFile() const { return FButtonFile; }
    QPushButton *ButtonStartUp() const { return FButtonStartUp; }
    QCheckBox *CheckNoChkMac() const { return FCheckNoChkMac; }
    TStepBar *StepBar() const { return FStepBar; }
    QString StatusText() const;

    // Asked when the window is closed (close button, Esc) while a run is going on: true ends
    // the run and its transfer (the module gets a TFTP error) and closes, false keeps both.
    // By default a question box; tests replace it.
    std::function<bool()> ConfirmAbort;

public Q_SLOTS:
    // The start button; false when the run did not start.
    bool cxButtonStartUpClick();
    // The ellipsis button: the file dialog (not modal).
    void cxButtonEditFilePropertiesButtonClick();

Q_SIGNALS:
    // The window was closed and stopped observing the server.
    void windowClosed(TFrmDevFwUp *AWindow);

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void done(int AiResult) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void BuildUi();
    // Stops observing the server, once.
    void FormClose();
    // False when a run is going on and the operator keeps it; else ends it and true.
    bool MayClose();
    void cxButtonEditFilePropertiesChange(const QString &AsText);
    void ShowStatus(const QString &AsText, bool AbWarn);

    std::shared_ptr<ISubject_FwUp> FFwUpSvr;
    std::shared_ptr<TFwUpRun> FRun;
    int FiBindingIndex = -1;
    bool FbClosed = false;
    bool FbCentred = false;

    QLineEdit *FEditDevMac = nullptr;
    QLineEdit *FEditDevIp = nullptr;
    TDropDownCombo *FComboLoIp = nullptr;
    QLineEdit *FEditFile = nullptr;
    QToolButton *FButtonFile = nullptr;
    QPushButton *FButtonStartUp = nullptr;
    QCheckBox *FCheckNoChkMac = nullptr;
    TStepBar *FStepBar = nullptr;
    QLabel *FStatus = nullptr;
    QFileDialog *FOpenDialog = nullptr;
};
