#pragma once
// The import group "导入", filling the middle panel while its button is down: the file box
// (refilled with the working folder's *.txt files whenever it drops down), "执行导入" (the
// session's import to the selected devices), the selection caption in bold red, and the
// editable import pane.

#include <QGroupBox>
#include <QPointer>

#include "support/uRichEditCtrl.h"

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDropDownCombo;
class TImportJob;
class TSession;
class TTrx;

class TImportGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TImportGroup(QWidget *AParent = nullptr);
    ~TImportGroup() override;

    // The session whose selected devices the lines go to (not owned).
    void SetSession(TSession *ASession);
    // Works through a session of its own on this transceiver (the group used alone).
    void SetTrx(TTrx *ATrx);
    void SetLogCtrl(TRichEditCtrl *ALog) { FLog = ALog; }
    // The wait after each packet but the last; DelayPumping unless replaced (tests count pauses).
    void SetDelayFunc(std::function<void(int)> ADelay) { FDelay = std::move(ADelay); }

    // The file list of the working folder, as the box shows it (cxComboBoxImportMouseDown).
    static QStringList ImportFileList();
    // Loads the named file into the pane when it exists (cxComboBoxImportPropertiesChange).
    bool LoadFile(const QString &AsFileName);
    // "执行导入": the pane's lines to every selected device in packets of at most
    // AT/MaxSendBufLen characters, pausing AT/SendOrdersDelayMs after each but the last.
    // Returns the number of packets sent.
    int ActionLoadFileExecute();
    // The transceiver's selection caption (on every tick change).
    void UpdateCaption();

    TDropDownCombo *ComboFile() const { return FComboFile; }
    QPushButton *ButtonLoad() const { return FButtonLoad; }
    QLabel *LabelCaption() const { return FLabelCaption; }
    QPlainTextEdit *Pane() const { return FPane; }
    QString LastError() const { return FsLastError; }

private:
    QPointer<TSession> FSession;
    TSession *FOwnSession = nullptr;
    QMetaObject::Connection FSessionConn;
    std::unique_ptr<TImportJob> FJob;
    QPointer<TRichEditCtrl> FLog;
    std::function<void(int)> FDelay;
    bool FbSending = false;
    QString FsLastError;

    TDropDownCombo *FComboFile;
    QPushButton *FButtonLoad;
    QLabel *FLabelCaption;
    QPlainTextEdit *FPane;
};
