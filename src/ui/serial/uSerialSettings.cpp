#include "serial/uSerialSettings.h"

#include <QCoreApplication>

#include "app/uDropDownCombo.h"
#include "app/uSoftCfg.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

const QStringList TSerialSettings::cBaudRates{"300",   "600",   "1200",  "2400",  "4800",  "9600",
                                              "19200", "38400", "43000", "56000", "57600", "115200"};

namespace {

QComboBox *MakeCombo(QWidget *AParent, const QString &AsName, const QString &AsCaption, bool AbEditable)
{
    auto *c = new QComboBox(AParent);
    c->setObjectName(AsName);
    c->setEditable(AbEditable);
    if (AbEditable)
        c->setInsertPolicy(QComboBox::NoInsert);
    c->setAccessibleName(AsCaption);
    c->setMinimumContentsLength(10);
    return c;
}

void Select(QComboBox *ACombo, const QStringList &AItems, int AiIndex)
{
    const QSignalBlocker block(ACombo);
    ACombo->clear();
    ACombo->addItems(AItems);
    ACombo->setCurrentIndex(AiIndex);
}

} // namespace

TSerialSettings::TSerialSettings(QWidget *AParent) : QFrame(AParent)
{
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(QCoreApplication::translate("uSerialSettings", "设置串口参数"));

    FComboCommName = new TDropDownCombo(this);
    FComboCommName->setObjectName(QStringLiteral("dxBarComboCommName"));
    FComboCommName->setAccessibleName(QCoreApplication::translate("uSerialSettings", "串口号"));
    FComboCommName->setMinimumContentsLength(14);
    FComboCommName->SetRefill([] { return GetSerialPortList(); }); // FillSerialPortList
    FComboBaud = MakeCombo(this, QStringLiteral("dxBarComboBaud"),
                           QCoreApplication::translate("uSerialSettings", "波特率"), true);
    FComboParity = MakeCombo(this, QStringLiteral("dxBarComboParity"),
                             QCoreApplication::translate("uSerialSettings", "校验位"), false);
    FComboByteSize = MakeCombo(this, QStringLiteral("dxBarComboByteSize"),
                               QCoreApplication::translate("uSerialSettings", "数据位"), false);
    FComboStopBits = MakeCombo(this, QStringLiteral("dxBarComboStopBits"),
                               QCoreApplication::translate("uSerialSettings", "停止位"), false);
    FComboFC = MakeCombo(this, QStringLiteral("dxBarComboFC"),
                         QCoreApplication::translate("uSerialSettings", "流   控"), false);

    auto *lay = new QVBoxLayout(this);
    auto *title = new QLabel(QCoreApplication::translate("uSerialSettings", "设置串口参数"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lay->addWidget(title);
    auto *form = new QFormLayout;
    for (QComboBox *c : Combos()) {
        auto *label = new QLabel(c->accessibleName(), this);
        label->setBuddy(c);
        form->addRow(label, c);
    }
    lay->addLayout(form);

    // First run: the defaults.
    {
        const QSignalBlocker block(FComboBaud);
        FComboBaud->addItems(cBaudRates);
        FComboBaud->setCurrentText(QStringLiteral("115200"));
    }
    FillChoiceLists(QString(), QString(), QString(), QString());

    for (QComboBox *c : Combos())
        connect(c, &QComboBox::currentTextChanged, this, &TSerialSettings::paramsChanged);
}

QList<QComboBox *> TSerialSettings::Combos() const
{
    return {FComboCommName, FComboBaud, FComboParity, FComboByteSize, FComboStopBits, FComboFC};
}

void TSerialSettings::FillChoiceLists(const QString &AsParity, const QString &AsByteSize, const QString &AsStopBits,
                                      const QString &AsFc)
{
    QStringList items;
    int at = FillParityList(items, StrToParity(AsParity));
    Select(FComboParity, items, at);
    at = FillByteSizeList(items, StrToByteSize(AsByteSize));
    Select(FComboByteSize, items, at);
    at = FillStopBitsList(items, StrToStopBits(AsStopBits));
    Select(FComboStopBits, items, at);
    const QStringList fc{QStringLiteral("NFC"), QStringLiteral("FC")};
    Select(FComboFC, fc, qMax(0, int(fc.indexOf(AsFc))));
}

void TSerialSettings::RegisterTexts(TSoftCfg *ACfg)
{
    if (!ACfg)
        return;
    for (QComboBox *c : Combos())
        ACfg->Register(c->objectName(), c);
}

TrOpenCom TSerialSettings::OpenComParams() const
{
    TrOpenCom rec;
    rec.sComName = FComboCommName->currentText().toLocal8Bit();
    bool ok = false;
    const uint baud = FComboBaud->currentText().trimmed().toUInt(&ok);
    rec.BaudRate = ok ? baud : 115200;
    rec.Parity = static_cast<TParity>(StrToParity(FComboParity->currentText()));
    rec.ByteSize = static_cast<TByteSize>(StrToByteSize(FComboByteSize->currentText()));
    rec.StopBits = static_cast<TStopBits>(StrToStopBits(FComboStopBits->currentText()));
    rec.FcType = StrToFcType(FComboFC->currentText());
    rec.iReadIntervalTimeout = 20;
    return rec;
}
