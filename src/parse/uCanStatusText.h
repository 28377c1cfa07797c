// What a CAN status report means: the 22 rows of the status monitor (command number, row
// name, caption, kind), the texts a report shows, and the warning for a command number that
// no row knows. Both the window's monitor and the companion's monitor read this table.
#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

enum TeCanRowKind {
    ckBuffer,      // "正常" until a report marks it "溢出" (the reset timer clears it)
    ckCounter,     // the value, decimal, read as signed 32-bit
    ckConnection,  // "已连接" when the value is 1, else "未连接"
    ckHidden       // a row that exists but shows nothing
};

// The state marks of the image list the parameter grid shares with the monitor.
enum TeCanMark { cmNone = -1, cmNormal = 7, cmOverflow = 8, cmConnected = 9, cmNotConnected = 10 };

struct TrCanRow
{
    quint8 CanCmd = 0;
    TeCanRowKind Kind = ckHidden;
    QString sCaption;  // empty for hidden rows
};

// One report as the monitor shows it.
struct TrCanReportView
{
    bool bKnown = false;   // a row has this command number (hidden rows included)
    const TrCanRow *Row = nullptr;
    QString sText;         // the row's new text: "溢出", "123", "已连接"; empty for hidden rows
    TeCanMark Mark = cmNone;
    QString sWarning;      // for unknown numbers: the warning line of the log
};

class TCanStatusText
{
public:
    static const QString csCategoryCaption;  // "状态监控"
    // The captions as shown: in the interface's language.
    static QString CategoryCaption();
    static QString Caption(const TrCanRow &ARow);

    // The rows in the order they appear under the category row.
    static const QVector<TrCanRow> &Rows();
    // The row of a command number; null when there is none.
    static const TrCanRow *FindRow(quint8 ACanCmd);
    // "cxdtrw_" and the number in two upper-case hex digits, e.g. "cxdtrw_0A".
    static QString RowName(quint8 ACanCmd);

    // Texts and marks of a row at start ("正常", "0", "未连接") and of a state.
    static QString InitialText(TeCanRowKind AKind);
    static TeCanMark InitialMark(TeCanRowKind AKind);
    static QString BufText(bool AbNormal);        // "正常" / "溢出"
    static QString ConnText(bool AbConnected);    // "已连接" / "未连接"
    static QString CountText(quint32 ACanValue);  // decimal of the value read as signed

    // "收到未知CAN状态上报, CMD:%x, Value:%d": hex upper case without leading zeros, signed value.
    static QString UnknownWarning(quint8 ACanCmd, quint32 ACanValue);

    // What the monitor shows for a report.
    static TrCanReportView Describe(quint8 ACanCmd, quint32 ACanValue);
};
