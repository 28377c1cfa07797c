// The CAN status monitor: rows and captions, what each report shows, the warning for unknown
// numbers, reports of other devices, the reset timer, showing and hiding, and the height rule.
#include "RecordingLogPane.h"
#include "model/uDevice.h"
#include "parse/uCanStatusText.h"
#include "support/uRichEditCtrl.h"
#include "trx/uUdpTrx.h"
#include "ui/app/uUiImages.h"
#include "ui/devices/uCanMonitor.h"

#include <QtTest>

class TestCanMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowsAtStart();
    void reports_data();
    void reports();
    void unknownNumbersWarn_data();
    void unknownNumbersWarn();
    void otherDeviceIgnored();
    void resetTimerRestoresBuffers();
    void hidingStopsTimerAndKeepsValues();
    void heightFollowsCategory();

private:
    TUdpTrx *FTrx = nullptr;
    TDevice *FCurrent = nullptr;
    TDevice *FOther = nullptr;
    TRecordingLogPane *FPane = nullptr;
    TCanMonitor *FMonitor = nullptr;
};

void TestCanMonitor::init()
{
    FTrx = new TUdpTrx;
    FPane = new TRecordingLogPane;
    const TrSocketBinding b{};
    FCurrent = FTrx->GetDevices()->AddEx(QStringLiteral("198.18.1.2"), QStringLiteral("A"),
                                         QStringLiteral("0256C6120102"), QStringLiteral("V1"), b);
    FOther = FTrx->GetDevices()->AddEx(QStringLiteral("198.18.1.3"), QStringLiteral("B"),
                                       QStringLiteral("0256C6120103"), QStringLiteral("V1"), b);
    FTrx->SetCurrentDev(FCurrent);
    FMonitor = new TCanMonitor;
    FMonitor->SetTrx(FTrx);
    FMonitor->SetLog(new TRichEditCtrl(FPane, QString()));
}

void TestCanMonitor::cleanup()
{
    delete FMonitor;
    delete FPane;
    delete FTrx;
}

void TestCanMonitor::rowsAtStart()
{
    QCOMPARE(FMonitor->Category()->text(0), QStringLiteral("状态监控"));
    QCOMPARE(FMonitor->Category()->childCount(), 22);
    QVERIFY(!FMonitor->Category()->isExpanded());
    QCOMPARE(FMonitor->columnWidth(0), TCanMonitor::ciCaptionWidth);
    int hidden = 0;
    for (int i = 0; i < FMonitor->Category()->childCount(); ++i) {
        const QTreeWidgetItem *row = FMonitor->Category()->child(i);
        hidden += row->isHidden();
        QVERIFY(!(row->flags() & Qt::ItemIsSelectable)); // never takes the focus
    }
    QCOMPARE(hidden, 2);
    QVERIFY(FMonitor->Row(0x09)->isHidden() && FMonitor->Row(0x0A)->isHidden());
    // Display order of the first rows and the serial block at the end.
    QCOMPARE(FMonitor->Category()->child(0)->text(0), QStringLiteral("CAN1发送缓冲区"));
    QCOMPARE(FMonitor->Category()->child(21)->text(0), QStringLiteral("串口 socketB连接状态"));
    QCOMPARE(TCanStatusText::RowName(0x0A), QStringLiteral("cxdtrw_0A"));
    // Buffers normal, counters 0, connections not connected.
    QCOMPARE(TCanMonitor::RowText(FMonitor->Row(0x01)), QStringLiteral("正常"));
    QCOMPARE(TCanMonitor::RowImage(FMonitor->Row(0x01)), int(TUiImages::imBufNormal));
    QCOMPARE(TCanMonitor::RowText(FMonitor->Row(0x25)), QStringLiteral("0"));
    QCOMPARE(TCanMonitor::RowText(FMonitor->Row(0x13)), QStringLiteral("未连接"));
    QCOMPARE(TCanMonitor::RowImage(FMonitor->Row(0x13)), int(TUiImages::imNotConnected));
}

void TestCanMonitor::reports_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("image");
    QTest::newRow("connected") << 0x10 << 1u << "CAN1 socketA连接状态" << "已连接" << int(TUiImages::imConnected);
    QTest::newRow("0 not connected") << 0x10 << 0u << "CAN1 socketA连接状态" << "未连接" << int(TUiImages::imNotConnected);
    QTest::newRow("2 not connected") << 0x28 << 2u << "CAN2 socketB连接状态" << "未连接" << int(TUiImages::imNotConnected);
    QTest::newRow("overflow whatever the value") << 0x01 << 0u << "CAN1发送缓冲区" << "溢出" << int(TUiImages::imBufOverflow);
    QTest::newRow("serial overflow") << 0x02 << 7u << "串口接收缓冲区" << "溢出" << int(TUiImages::imBufOverflow);
    QTest::newRow("counter signed") << 0x0B << 4294967295u << "CAN1接收包数量" << "-1" << -1;
    QTest::newRow("counter") << 0x0E << 123456u << "串口发送数据长度" << "123456" << -1;
}

void TestCanMonitor::reports()
{
    QFETCH(int, cmd);
    QFETCH(quint32, value);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, image);
    FMonitor->HandleCanStatus(FCurrent, quint8(cmd), value);
    QTreeWidgetItem *row = FMonitor->Row(quint8(cmd));
    QCOMPARE(row->text(0), caption);
    QCOMPARE(TCanMonitor::RowText(row), text);
    QCOMPARE(TCanMonitor::RowImage(row), image);
    FPane->Flush();
    QCOMPARE(FPane->View().Texts().size(), 0);
}

void TestCanMonitor::unknownNumbersWarn_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("warning");
    QTest::newRow("07") << 0x07 << 5u << "收到未知CAN状态上报, CMD:7, Value:5";
    QTest::newRow("2A") << 0x2A << 12u << "收到未知CAN状态上报, CMD:2A, Value:12";
    QTest::newRow("FF signed") << 0xFF << 0xFFFFFFFEu << "收到未知CAN状态上报, CMD:FF, Value:-2";
    QTest::newRow("09 hidden: nothing") << 0x09 << 5u << "";
    QTest::newRow("0A hidden: nothing") << 0x0A << 5u << "";
}

void TestCanMonitor::unknownNumbersWarn()
{
    QFETCH(int, cmd);
    QFETCH(quint32, value);
    QFETCH(QString, warning);
    QStringList before;
    for (int i = 0; i < FMonitor->Category()->childCount(); ++i)
        before << FMonitor->Category()->child(i)->text(1);
    FMonitor->HandleCanStatus(FCurrent, quint8(cmd), value);
    QStringList after;
    for (int i = 0; i < FMonitor->Category()->childCount(); ++i)
        after << FMonitor->Category()->child(i)->text(1);
    QCOMPARE(after, before); // no row changes
    FPane->Flush();
    if (warning.isEmpty()) {
        QCOMPARE(FPane->View().Texts().size(), 0);
    } else {
        QCOMPARE(FPane->View().MessageTexts(), QStringList{warning});
        QVERIFY(FPane->View().HeadTexts().first().startsWith(QStringLiteral(">[Warn]")));
    }
}

void TestCanMonitor::otherDeviceIgnored()
{
    FMonitor->HandleCanStatus(FOther, 0x10, 1);
    FMonitor->HandleCanStatus(FOther, 0x07, 1);
    FMonitor->HandleCanStatus(nullptr, 0x10, 1);
    QCOMPARE(TCanMonitor::RowText(FMonitor->Row(0x10)), QStringLiteral("未连接"));
    FPane->Flush();
    QCOMPARE(FPane->View().Texts().size(), 0);
    FTrx->SetCurrentDev(nullptr); // no current module: every report is ignored
    FMonitor->HandleCanStatus(FCurrent, 0x10, 1);
    QCOMPARE(TCanMonitor::RowText(FMonitor->Row(0x10)), QStringLiteral("未连接"));
}

void TestCanMonitor::resetTimerRestoresBuffers()
{
    FMonitor->SetCanStatusVisible(true);
    QCOMPARE(FMonitor->ResetTimer().interval(), 3000);
    for (int cmd : {0x00, 0x01, 0x02, 0x03, 0x20, 0x21})
        FMonitor->HandleCanStatus(FCurrent, quint8(cmd), 0);
    FMonitor->HandleCanStatus(FCurrent, 0x10, 1);
    FMonitor->HandleCanStatus(FCurrent, 0x04, 9);
    FMonitor->tmrCanCacheTimer();
    for (int cmd : {0x00, 0x01, 0x02, 0x03, 0x20, 0x21}) {
        QCOMPARE(TCanMonitor::RowText(FMonitor->Row(quint8(cmd))), QStringLiteral("正常"));
        QCOMPARE(TCanMonitor::RowImage(FMonitor->Row(quint8(cmd))), int(TUiImages::imBufNormal));
    }
    // Connections and counters are no buffers: they keep their state.
    QCOMPARE(TCanMonitor::RowText(FMonitor->Row(0x10)), QStringLiteral("已连接"));
    QCOMPARE(TCanMonitor::RowText(FMonitor->Row(0x04)), QStringLiteral("9"));
}

void TestCanMonitor::hidingStopsTimerAndKeepsValues()
{
    FMonitor->show();
    FMonitor->SetCanStatusVisible(true);
    QVERIFY(FMonitor->ResetTimer().isActive());
    FMonitor->HandleCanStatus(FCurrent, 0x11, 1);
    FMonitor->SetCanStatusVisible(false);
    QVERIFY(!FMonitor->isVisible());
    QVERIFY(!FMonitor->ResetTimer().isActive());
    FMonitor->SetCanStatusVisible(true);
    QVERIFY(FMonitor->isVisible());
    QVERIFY(FMonitor->ResetTimer().isActive());
    QCOMPARE(TCanMonitor::RowText(FMonitor->Row(0x11)), QStringLiteral("已连接"));
}

void TestCanMonitor::heightFollowsCategory()
{
    FMonitor->resize(600, 200);
    FMonitor->show();
    QVERIFY(QTest::qWaitForWindowExposed(FMonitor));
    QSignalSpy wanted(FMonitor, &TCanMonitor::heightWanted);
    const QRect catRect = FMonitor->visualItemRect(FMonitor->Category());
    // A click on the category's caption opens it: room for the category and the 20 shown rows.
    QTest::mouseClick(FMonitor->viewport(), Qt::LeftButton, {}, catRect.center());
    QVERIFY(FMonitor->Category()->isExpanded());
    QCOMPARE(FMonitor->WantedHeight(), 609);
    QCOMPARE(wanted.last().at(0).toInt(), 609);
    // A click on a row while open keeps 609.
    QTest::mouseClick(FMonitor->viewport(), Qt::LeftButton, {},
                      FMonitor->visualItemRect(FMonitor->Row(0x01)).center());
    QCOMPARE(FMonitor->WantedHeight(), 609);
    QTest::mouseClick(FMonitor->viewport(), Qt::LeftButton, {}, catRect.center());
    QVERIFY(!FMonitor->Category()->isExpanded());
    QCOMPARE(FMonitor->WantedHeight(), 29);
}

QTEST_MAIN(TestCanMonitor)
#include "tst_canmonitor.moc"
