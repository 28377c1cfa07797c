#pragma once
// The workbench's main window on a catalogue, shown at a size where every panel has room,
// for tests that drive the whole window. The catalogue outlives the window.
//
//   TShownMainWindow m;
//   QVERIFY(m.Show(catalogueFile));
//   Parts(m.Win).SearchButton()->click();
#include "catalogue/uDmSql.h"
#include "ui/frame/uMain.h"

#include <QtTest>

struct TShownMainWindow
{
    TDataModuleSql Dm;
    TfrmMain Win;

    // False when the catalogue cannot be opened or the window is not exposed.
    bool Show(const QString &AsCatalogue)
    {
        if (!Dm.SetDatabase(AsCatalogue))
            return false;
        Win.SetCatalogue(&Dm);
        Win.resize(1400, 900);
        Win.show();
        return QTest::qWaitForWindowExposed(&Win);
    }
};
