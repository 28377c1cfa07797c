// The main window's status bar: how many modules are listed and ticked, the transport in use and
// whether it is open, the module whose parameters are shown, and the result of the last
// operation. A result that names a folder (a finished export) opens that folder when clicked.
// The counts and states follow the session on every idle update; results are set by the window.
#pragma once

#include <QPointer>
#include <QStatusBar>

#include <functional>

class QLabel;
class QToolButton;
class TSession;

class TMainStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    // The most characters of a result shown (the whole text is in the tool tip up to a bound).
    static constexpr int ciMaxResultChars = 120;

    explicit TMainStatusBar(QWidget *AParent = nullptr);

    void SetSession(TSession *ASession);
    // The last operation's result; AbOk false marks a failure. AsFolder, when given, is opened
    // by a click on the result.
    void SetResult(const QString &AsText, bool AbOk, const QString &AsFolder = QString());
    // Opens a folder (the system's file manager unless replaced: tests record the call).
    void SetFolderOpener(std::function<bool(const QString &)> AOpener) { FOpener = std::move(AOpener); }

    // Takes the counts and states from the session now (also done on every idle update).
    void Refresh();

    QLabel *DevicesLabel() const { return FLblDevs; }
    QLabel *TickedLabel() const { return FLblTicked; }
    QLabel *TransportLabel() const { return FLblTransport; }
    QLabel *ModuleLabel() const { return FLblModule; }
    QToolButton *ResultButton() const { return FBtnResult; }
    QString ResultText() const { return FsResult; }
    QString ResultFolder() const { return FsFolder; }
    bool ResultOk() const { return FbResultOk; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void OpenResultFolder();
    void ShowResultText();

    QPointer<TSession> FSession;
    QLabel *FLblDevs;
    QLabel *FLblTicked;
    QLabel *FLblTransport;
    QLabel *FLblModule;
    QToolButton *FBtnResult;
    QString FsResult;
    QString FsFolder;
    bool FbResultOk = true;
    std::function<bool(const QString &)> FOpener;
};
