// A guided tour of the real main window without a display: it searches, reads the first module,
// edits a value, exports a few commands and, when a serial port is given, reads the module on it
// in serial mode. After each step the window is saved as a picture. Every step must happen
// within its time limit; the first one that does not ends the tour with a message.
//
// Runs on the user-interface thread, from inside the window's message loop (RunWorkbench's
// shown callback); the waits process the window's events.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TfrmMain;
class TDevice;
class TGridRow;

struct TrTourOptions
{
    QString sOutDir;       // pictures and the exported file
    QString sSerialPort;   // a module on this serial port is read too (empty: no serial step)
    int iExpectRows = 1;   // rows the search must list at least
    int iWidth = 1400;
    int iHeight = 900;
    int iStepTimeoutMs = 20000;
};

class TWorkbenchTour
{
public:
    TWorkbenchTour(TfrmMain *AMain, const TrTourOptions &AOptions);

    // Runs every step; false with the failing step's message in LastError().
    bool Run();
    QString LastError() const { return FsError; }
    // The pictures written, in order.
    QStringList Shots() const { return FShots; }

private:
    bool StepSearch();
    bool StepRead();
    bool StepEdit();
    bool StepExport();
    bool StepSerial();

    // Processes events until ACond holds or the step's time is up (then false, with AsWhat as
    // the error).
    bool WaitFor(const std::function<bool()> &ACond, const QString &AsWhat);
    bool Fail(const QString &AsWhat);
    void Say(const QString &AsText) const;
    void Shot(const QString &AsName);
    QString LogText() const;
    TGridRow *Row(const QString &AsCmdWord) const;
    bool RowAnswered(const QString &AsCmdWord) const;
    bool AllAnswered(const QStringList &ACmdWords) const;
    void ClickDevRow(int AiRow);
    void PressSpaceOn(TGridRow *ARow);

    TfrmMain *FMain;
    TrTourOptions FOptions;
    TDevice *FDev = nullptr;
    QString FsNewMid;
    QString FsError;
    QStringList FShots;
    int FiStep = 0;
};
