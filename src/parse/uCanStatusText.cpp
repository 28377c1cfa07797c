#include "uCanStatusText.h"

#include <QCoreApplication>

const QString TCanStatusText::csCategoryCaption = QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "状态监控"));

const QVector<TrCanRow> &TCanStatusText::Rows()
{
    static const QVector<TrCanRow> rows = {
            {0x01, ckBuffer, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN1发送缓冲区"))},
            {0x03, ckBuffer, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN1接收缓冲区"))},
            {0x04, ckCounter, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN1接收过滤帧数量"))},
            {0x09, ckHidden, QString()},
            {0x0A, ckHidden, QString()},
            {0x0B, ckCounter, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN1接收包数量"))},
            {0x0C, ckCounter, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN1发送包数量"))},
            {0x10, ckConnection, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN1 socketA连接状态"))},
            {0x11, ckConnection, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN1 socketB连接状态"))},
            {0x20, ckBuffer, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN2发送缓冲区"))},
            {0x21, ckBuffer, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN2接收缓冲区"))},
            {0x22, ckCounter, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN2接收过滤帧数量"))},
            {0x25, ckCounter, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN2接收包数量"))},
            {0x26, ckCounter, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN2发送包数量"))},
            {0x27, ckConnection, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN2 socketA连接状态"))},
            {0x28, ckConnection, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "CAN2 socketB连接状态"))},
            {0x00, ckBuffer, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "串口发送缓冲区"))},
            {0x02, ckBuffer, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "串口接收缓冲区"))},
            {0x0D, ckCounter, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "串口接收数据长度"))},
            {0x0E, ckCounter, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "串口发送数据长度"))},
            {0x12, ckConnection, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "串口 socketA连接状态"))},
            {0x13, ckConnection, QStringLiteral(QT_TRANSLATE_NOOP("uCanStatusText", "串口 socketB连接状态"))},
    };
    return rows;
}

const TrCanRow *TCanStatusText::FindRow(quint8 ACanCmd)
{
    for (const TrCanRow &r : Rows())
        if (r.CanCmd == ACanCmd)
            return &r;
    return nullptr;
}

QString TCanStatusText::Caption(const TrCanRow &ARow)
{
    return QCoreApplication::translate("uCanStatusText", ARow.sCaption.toUtf8().constData());
}

QString TCanStatusText::CategoryCaption()
{
    return QCoreApplication::translate("uCanStatusText", csCategoryCaption.toUtf8().constData());
}

QString TCanStatusText::RowName(quint8 ACanCmd)
{
    return QStringLiteral("cxdtrw_") + QStringLiteral("%1").arg(uint(ACanCmd), 2, 16, QLatin1Char('0')).toUpper();
}

QString TCanStatusText::InitialText(TeCanRowKind AKind)
{
    switch (AKind) {
    case ckBuffer: return BufText(true);
    case ckCounter: return CountText(0);
    case ckConnection: return ConnText(false);
    default: return QString();
    }
}

TeCanMark TCanStatusText::InitialMark(TeCanRowKind AKind)
{
    switch (AKind) {
    case ckBuffer: return cmNormal;
    case ckConnection: return cmNotConnected;
    default: return cmNone;
    }
}

QString TCanStatusText::BufText(bool AbNormal)
{
    return AbNormal ? QCoreApplication::translate("uCanStatusText", "正常")
                    : QCoreApplication::translate("uCanStatusText", "溢出");
}

QString TCanStatusText::ConnText(bool AbConnected)
{
    return AbConnected ? QCoreApplication::translate("uCanStatusText", "已连接")
                       : QCoreApplication::translate("uCanStatusText", "未连接");
}

QString TCanStatusText::CountText(quint32 ACanValue)
{
    return QString::number(qint32(ACanValue));
}

QString TCanStatusText::UnknownWarning(quint8 ACanCmd, quint32 ACanValue)
{
    return QCoreApplication::translate("uCanStatusText", "收到未知CAN状态上报, CMD:%1, Value:%2")
            .arg(QString::number(ACanCmd, 16).toUpper())
            .arg(qint32(ACanValue));
}

TrCanReportView TCanStatusText::Describe(quint8 ACanCmd, quint32 ACanValue)
{
    TrCanReportView v;
    v.Row = FindRow(ACanCmd);
    v.bKnown = v.Row != nullptr;
    if (!v.Row) {
        v.sWarning = UnknownWarning(ACanCmd, ACanValue);
        return v;
    }
    switch (v.Row->Kind) {
    case ckBuffer:
        // A buffer report carries no state: any report means the buffer overflowed.
        v.sText = BufText(false);
        v.Mark = cmOverflow;
        break;
    case ckCounter:
        v.sText = CountText(ACanValue);
        break;
    case ckConnection:
        v.sText = ConnText(ACanValue == 1);
        v.Mark = ACanValue == 1 ? cmConnected : cmNotConnected;
        break;
    case ckHidden:
        break;
    }
    return v;
}
