#pragma once
// The serial settings drop-down "设置串口参数": six combo boxes for the port name, baud rate,
// parity, data bits, stop bits and flow control. Their texts are kept between runs in the
// window's store of control texts (RegisterTexts, keyed by the combo boxes' object names); a
// stored text that names no choice leaves the default item.

#include "trx/uCommChoices.h"

#include <QFrame>

class QComboBox;
class TDropDownCombo;
class TSoftCfg;

class TSerialSettings : public QFrame
{
    Q_OBJECT
public:
    static const QStringList cBaudRates;

    explicit TSerialSettings(QWidget *AParent = nullptr);

    // Shows the stored texts of the six boxes (missing keys keep the defaults; a text that names
    // no parity, data-bit, stop-bit or flow choice leaves the default) and keeps the store
    // following every change.
    void RegisterTexts(TSoftCfg *ACfg);

    // The settings record built from the texts (ApplyUartParams): a baud text that is not a
    // number gives 115200.
    TrOpenCom OpenComParams() const;

    TDropDownCombo *ComboCommName() const { return FComboCommName; }
    QComboBox *ComboBaud() const { return FComboBaud; }
    QComboBox *ComboParity() const { return FComboParity; }
    QComboBox *ComboByteSize() const { return FComboByteSize; }
    QComboBox *ComboStopBits() const { return FComboStopBits; }
    QComboBox *ComboFC() const { return FComboFC; }
    QList<QComboBox *> Combos() const;

Q_SIGNALS:
    // Any of the six texts changed (dxBarComboCommNameChange).
    void paramsChanged();

private:
    void FillChoiceLists(const QString &AsParity, const QString &AsByteSize, const QString &AsStopBits,
                         const QString &AsFc);

    TDropDownCombo *FComboCommName;
    QComboBox *FComboBaud;
    QComboBox *FComboParity;
    QComboBox *FComboByteSize;
    QComboBox *FComboStopBits;
    QComboBox *FComboFC;
};
