#pragma once
// Choice lists and text conversions of the serial line settings, the flow-control choice, the
// settings record handed from the window to the serial transceiver, and the system's ports.
#include "uComm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

enum TFcType : int { ftNone, ftRtcCts, ftXonXoff };

struct TrOpenCom
{
    QByteArray sComName; // port name, e.g. COM3 or /dev/ttyUSB0
    quint32 BaudRate = 115200;
    TParity Parity = TParity::None;
    TByteSize ByteSize = TByteSize::_8;
    TStopBits StopBits = TStopBits::_1;
    qint32 iReadIntervalTimeout = 20;
    TFcType FcType = ftNone;
};

// The names of the system's serial ports (on Linux, only real devices: pseudo-terminals are
// typed by path).
QStringList GetSerialPortList();
// Empties AList, adds the ports and returns the position of AsCurName (-1: empty or absent).
// AsCurName may be an element of AList.
int FillSerialPortList(QStringList &AList, QString AsCurName);

// Each empties AList, adds the choice texts in order and returns the position of AValue's text,
// or of the default choice (None, _8, _1) when AValue names no choice (such as -1).
int FillParityList(QStringList &AList, int AValue);
int FillByteSizeList(QStringList &AList, int AValue);
int FillStopBitsList(QStringList &AList, int AValue);

// The choice's text; empty for a value that names no choice.
QString ParityToStr(TParity AValue);
QString ByteSizeToStr(TByteSize AValue);
QString StopBitsToStr(TStopBits AValue);

// The choice named exactly by the text, -1 when none is.
int StrToParity(const QString &AsText);
int StrToByteSize(const QString &AsText);
int StrToStopBits(const QString &AsText);

// "FC": ftRtcCts, "FCR": ftXonXoff, anything else ftNone.
TFcType StrToFcType(const QString &AsText);

// Longest pause inside one read chunk for a baud rate, in milliseconds.
int CalcReadIntervalTimeout(quint32 ABaudRate);
