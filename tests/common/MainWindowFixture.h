// The main window's test fixture: a settings file of the test's own (search word MYWORD on port
// 40001, nothing broadcast by the cases that use it), per-user settings emptied before every
// case (a user who never opened the workbench), a shown main window of 1400 by 900, and devices
// added as if they had answered a search (no datagram leaves).
//
//   class TestX : public QObject, private TMainWindowFixture { ... initTestCase() { StartSuite(); } ... }
#pragma once

#include "MainParts.h"
#include "model/uBinding.h"
#include "support/uIniSearch.h"
#include "support/uIniSettings.h"
#include "support/uPublic.h"
#include "trx/uTRX.h"
#include "ui/app/uUserSettings.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/frame/uLogView.h"
#include "ui/frame/uMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

struct TMainWindowFixture
{
    QTemporaryDir FDir;
    TfrmMain *FWin = nullptr;

    void StartSuite()
    {
        QVERIFY(FDir.isValid());
        QFile cfg(FDir.filePath(QStringLiteral("Cfg.ini")));
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write("[Search]\r\nWord=MYWORD\r\nPort=40001\r\n");
        cfg.close();
        IniCreateAndLoad(cfg.fileName());
    }
    void EndSuite() { IniSaveAndFree(FDir.filePath(QStringLiteral("Cfg.ini"))); }
    void OpenWindow()
    {
        TUserSettings::Store().clear();
        TUserSettings::Sync();
        IniSearch->SetSearchWord(QStringLiteral("MYWORD"));
        IniSearch->SetSearchPort(40001);
        FWin = new TfrmMain;
        FWin->resize(1400, 900);
        FWin->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWin));
    }
    void CloseWindow()
    {
        delete FWin;
        FWin = nullptr;
        gbDebug = false;
    }
    bool MainLogHas(const QString &AsText)
    {
        Parts(FWin).MainLogPane()->Flush();
        return Parts(FWin).LogView()->toPlainText().contains(AsText);
    }
    void AddDevice(const QString &AsIp)
    {
        TrSocketBinding b;
        b.sPeerIP = AsIp;
        b.iPeerPort = 48899;
        b.iIndex = 0;
        Parts(FWin).TrxObject()->PerformParseSearch(AsIp + QStringLiteral(",0256C6000001,M,V1\r\n"), b);
        Parts(FWin).DevList()->Model()->Flush();
    }
};
