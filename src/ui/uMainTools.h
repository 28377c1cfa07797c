#pragma once
// What the main window gets from the upgrade windows, the serial mode and the export and
// import: built once beside the frame and tied to its actions, panels and transceiver.

#include "model/uDevice.h"
#include "uExportImport.h"

#include <QObject>

class TExportGroup;
class TExportImport;
class TFwUpWindows;
class TImportGroup;
class TSerialMode;
class TSerialSettings;
class TCmdExec;
class TParamGrid;
class TfrmMain;

class TMainTools : public QObject
{
    Q_OBJECT
public:
    explicit TMainTools(TfrmMain *AMain);

    TFwUpWindows *FwUpWindows() const { return FFwUp; }
    TSerialSettings *SerialSettings() const { return FSerialSettings; }
    TSerialMode *SerialMode() const { return FSerialMode; }
    TExportGroup *ExportGroup() const { return FExport; }
    TImportGroup *ImportGroup() const { return FImport; }
    TExportImport *ExportImport() const { return FExportImport; }

    // The parameter grid's part in the export (row count, marks, ticked rows).
    void SetExportGrid(const TrExportGrid &AGrid);
    // Ties the parameter grid and the command execution in: export marks and ticks, and
    // "读取参数" reading the serial device.
    void ConnectGrid(TParamGrid *AGrid, TCmdExec *AExec);
    // The export's view of a parameter grid: rows, marks and the ticked command rows in
    // grid order (the first editor carries the ticked mark).
    static TrExportGrid ExportGridOf(TParamGrid *AGrid);

Q_SIGNALS:
    // "读取参数" in serial mode: the grid reads this device.
    void readParamsRequested(TDevice *ADev);

private:
    TfrmMain *FMain;
    TFwUpWindows *FFwUp;
    TSerialSettings *FSerialSettings;
    TSerialMode *FSerialMode;
    TExportGroup *FExport;
    TImportGroup *FImport;
    TExportImport *FExportImport;
};
