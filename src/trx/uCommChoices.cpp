#include "uCommChoices.h"

#include <QSerialPortInfo>

#include <cmath>
#include <iterator>

namespace {

const char *const ParityNames[] = {"None", "Odd", "Even", "Mark", "Space"};
const char *const ByteSizeNames[] = {"_5", "_6", "_7", "_8"};
const char *const StopBitsNames[] = {"_1", "_1_5", "_2"};

template <std::size_t N>
QString NameOf(const char *const (&ANames)[N], int AValue)
{
    if (AValue < 0 || AValue >= int(N))
        return QString();
    return QString::fromLatin1(ANames[AValue]);
}

template <std::size_t N>
int IndexOf(const char *const (&ANames)[N], const QString &AsText)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (AsText == QLatin1String(ANames[i]))
            return int(i);
    }
    return -1;
}

template <std::size_t N>
int FillList(QStringList &AList, const char *const (&ANames)[N], int AValue, int AiFallback)
{
    AList.clear();
    for (const char *name : ANames)
        AList.append(QString::fromLatin1(name));
    return (AValue >= 0 && AValue < int(N)) ? AValue : AiFallback;
}

} // namespace

QStringList GetSerialPortList()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names.append(info.portName());
    return names;
}

int FillSerialPortList(QStringList &AList, QString AsCurName)
{
    // AsCurName is a copy: callers pass an element of AList itself (a combo box's current
    // text), which the assignment below frees.
    AList = GetSerialPortList();
    if (AsCurName.isEmpty())
        return -1;
    return int(AList.indexOf(AsCurName));
}

int FillParityList(QStringList &AList, int AValue)
{
    return FillList(AList, ParityNames, AValue, int(TParity::None));
}

int FillByteSizeList(QStringList &AList, int AValue)
{
    return FillList(AList, ByteSizeNames, AValue, int(TByteSize::_8));
}

int FillStopBitsList(QStringList &AList, int AValue)
{
    return FillList(AList, StopBitsNames, AValue, int(TStopBits::_1));
}

QString ParityToStr(TParity AValue) { return NameOf(ParityNames, int(AValue)); }
QString ByteSizeToStr(TByteSize AValue) { return NameOf(ByteSizeNames, int(AValue)); }
QString StopBitsToStr(TStopBits AValue) { return NameOf(StopBitsNames, int(AValue)); }

int StrToParity(const QString &AsText) { return IndexOf(ParityNames, AsText); }
int StrToByteSize(const QString &AsText) { return IndexOf(ByteSizeNames, AsText); }
int StrToStopBits(const QString &AsText) { return IndexOf(StopBitsNames, AsText); }

TFcType StrToFcType(const QString &AsText)
{
    if (AsText == QLatin1String("FC"))
        return ftRtcCts;
    if (AsText == QLatin1String("FCR"))
        return ftXonXoff;
    return ftNone;
}

int CalcReadIntervalTimeout(quint32 ABaudRate)
{
    if (ABaudRate > 20000)
        return 20;
    if (ABaudRate <= 1200)
        return 250;
    const long double ms = 265.0L - static_cast<long double>(ABaudRate) * 0.01223L;
    return static_cast<int>(std::ceil(ms));
}
