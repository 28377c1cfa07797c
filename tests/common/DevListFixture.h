// The device list's test fixture: a transceiver that sends nothing anywhere (it records what
// would go to which device) and a shown list panel over it whose reachability probes always
// answer.
//
//   TDevListFixture F;  F.Setup();  F.Fill(3);  ...  F.Teardown();
#pragma once

#include "RecordingLogPane.h"
#include "model/uDevice.h"
#include "support/uRichEditCtrl.h"
#include "trx/uUdpTrx.h"
#include "ui/devices/uDevListModel.h"
#include "ui/devices/uDevListPanel.h"
#include "ui/devices/uReachProbe.h"

#include <QtTest>

#include <atomic>

// Sends nothing anywhere: records what would go to which device.
class TRecTrx : public TUdpTrx
{
public:
    using TTrx::ClearDevices;
    QStringList sent;
    TDevice *Answer(const QString &AsIp, const QString &AsName, const QString &AsMac, int AiBinding = 0)
    {
        TrSocketBinding b;
        b.sIP = QStringLiteral("198.18.%1.1").arg(AiBinding + 1);
        b.sPeerIP = AsIp;
        b.iPeerPort = 48899;
        b.iIndex = AiBinding;
        const int before = GetDevices()->Count();
        PerformParseSearch(QStringLiteral("%1,%2,%3,V2.1\r\n").arg(AsIp, AsMac, AsName), b);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the list takes it in
        return GetDevices()->Count() > before ? GetDevices()->GetItem(before) : nullptr;
    }

protected:
    bool DoSendStrToDev(TDevice *ADev, const QString &AsStr) override
    {
        sent << QStringLiteral("%1|%2|%3").arg(ADev->DsMac(), ADev->BindIP(), AsStr);
        return true;
    }
};

struct TDevListFixture
{
    TRecTrx *FTrx = nullptr;
    TRecordingLogPane *FPane = nullptr;
    TDevListPanel *FPanel = nullptr;
    std::atomic<int> FProbes{0};

    void Setup()
    {
        FTrx = new TRecTrx;
        FPane = new TRecordingLogPane;
        FPanel = new TDevListPanel;
        FPanel->resize(408, 400);
        FPanel->SetLog(new TRichEditCtrl(FPane, QString()));
        FProbes = 0;
        FPanel->Prober()->SetProbeFunc([this](const QString &) {
            ++FProbes;
            return poReply;
        });
        FPanel->SetTrx(FTrx);
        FPanel->show();
        QVERIFY(QTest::qWaitForWindowExposed(FPanel));
    }
    void Teardown()
    {
        delete FPanel;
        delete FTrx;
        delete FPane;
    }
    void Fill(int AiCount)
    {
        for (int i = 0; i < AiCount; ++i)
            QVERIFY(FTrx->Answer(QStringLiteral("198.18.1.%1").arg(10 + i), QStringLiteral("M%1").arg(i),
                                 QStringLiteral("02560000%1").arg(i, 4, 16, QLatin1Char('0')).toUpper()));
    }
    QPoint CellCentre(int AiRow, int AiColumn) const
    {
        return FPanel->View()->visualRect(FPanel->Model()->index(AiRow, AiColumn)).center();
    }
};
