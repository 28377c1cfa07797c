#pragma once
// The import group "导入", filling the middle panel while its button is down: the file box
// (refilled with the working folder's *.txt files whenever it drops down), "执行导入", the
// transceiver's selection caption in bold red, and the editable import pane.

#include <QGroupBox>
#include <QPointer>

#include "support/uRichEditCtrl.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDropDownCombo;
class TTrx;

class TImportGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TImportGroup(QWidget *AParent = nullptr);

    // The transceiver the lines go to (its selected devices).
    void SetTrx(TTrx *ATrx);
    void SetLogCtrl(TRichEditCtrl *ALog) { FLog = ALog; }
    // The wait after each packet but the last; DelayPumping unless replaced (tests count pauses).
    void SetDelayFunc(std::function<void(int)> ADelay) { FDelay = std::move(ADelay); }

    // The file list of the working folder, as the box shows it (cxComboBoxImportMouseDown).
    static QStringList ImportFileList();
    // Loads the named file into the pane when it exists (cxComboBoxImportPropertiesChange).
    bool LoadFile(const QString &AsFileName);
    // "执行导入": the pane's lines to every selected device in packets of at most
    // FATMaxSendBufLen characters, pausing FATSendOrdersDelayMs after each but the last.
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
    QPointer<TTrx> FTrx;
    QPointer<TRichEditCtrl> FLog;
    std::function<void(int)> FDelay;
    bool FbSending = false;
    QString FsLastError;

    TDropDownCombo *FComboFile;
    QPushButton *FButtonLoad;
    QLabel *FLabelCaption;
    QPlainTextEdit *FPane;
};
