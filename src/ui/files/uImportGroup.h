#pragma once
// The import group "导入", filling the middle panel while its button is down: the file box
// (refilled with the import folder's *.txt files whenever it drops down; the import folder is
// the one last imported from, at first the user's documents folder), its "…" button that opens
// any file, "执行导入" (the session's import to the selected devices), the selection caption in
// bold red, and the editable import pane.

#include <QFileDialog>
#include <QGroupBox>
#include <QPointer>

#include "support/uRichEditCtrl.h"

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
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

    // The folder the box lists, and its files as the box shows them, "./" and the name
    // (cxComboBoxImportMouseDown).
    static QString ImportFolder();
    static QStringList ImportFileList();
    // Loads the named file (a relative name lies in the import folder) into the pane when it
    // exists (cxComboBoxImportPropertiesChange); a file that cannot be read says why.
    bool LoadFile(const QString &AsFileName);
    // "…": a dialog that opens any file (not modal; null while none is open).
    void BrowseFile();
    QFileDialog *FileDialog() const { return FDialog; }
    // "执行导入": the pane's lines to every selected device in packets of at most
    // AT/MaxSendBufLen characters, pausing AT/SendOrdersDelayMs after each but the last.
    // Returns the number of packets sent.
    int ActionLoadFileExecute();
    // The transceiver's selection caption (on every tick change).
    void UpdateCaption();

    TDropDownCombo *ComboFile() const { return FComboFile; }
    QPushButton *ButtonLoad() const { return FButtonLoad; }
    QToolButton *ButtonBrowse() const { return FButtonBrowse; }
    QLabel *LabelCaption() const { return FLabelCaption; }
    QPlainTextEdit *Pane() const { return FPane; }
    QString LastError() const { return FsLastError; }

Q_SIGNALS:
    // A file was loaded into the pane (its full path).
    void fileLoaded(const QString &AsPath);
    // The pane's lines went out: packets sent, devices addressed.
    void imported(int AiPackets, int AiDevices);
    // Why a load or an import failed.
    void operationFailed(const QString &AsWhy);

private:
    void Fail(const QString &AsWhy, bool AbShow);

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
    QToolButton *FButtonBrowse;
    QPointer<QFileDialog> FDialog;
    QLabel *FLabelCaption;
    QPlainTextEdit *FPane;
};
