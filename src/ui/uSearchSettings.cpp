#include "uSearchSettings.h"

#include <QCoreApplication>

#include "support/uPublic.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

TSearchSettings::TSearchSettings(QWidget *AParent)
    : QWidget(AParent), FEdtWord(new QLineEdit(this)), FEdtPort(new QLineEdit(this))
{
    setObjectName(QStringLiteral("SearchSettings"));
    setAccessibleName(QCoreApplication::translate("uSearchSettings", "设置搜索参数"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(8, 6, 8, 8);
    auto *caption = new QLabel(QCoreApplication::translate("uSearchSettings", "设置搜索参数"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    box->addWidget(caption);

    auto *form = new QFormLayout;
    FEdtWord->setObjectName(QStringLiteral("dxBarEditSearchWord"));
    FEdtWord->setAccessibleName(QCoreApplication::translate("uSearchSettings", "搜索字"));
    const QString wordHint =
            QCoreApplication::translate("uSearchSettings", "默认搜索字为：%1（区分大小写）").arg(gsDefSearchWord);
    FEdtWord->setAccessibleDescription(wordHint);
    FEdtWord->setToolTip(wordHint);
    FEdtPort->setObjectName(QStringLiteral("dxBarEditSearchPort"));
    FEdtPort->setAccessibleName(QCoreApplication::translate("uSearchSettings", "端口号"));
    const QString portHint = QCoreApplication::translate("uSearchSettings", "默认端口号为：%1").arg(giDefSearchPort);
    FEdtPort->setAccessibleDescription(portHint);
    FEdtPort->setToolTip(portHint);

    auto *wordLabel = new QLabel(QCoreApplication::translate("uSearchSettings", "搜索字"), this);
    wordLabel->setBuddy(FEdtWord);
    auto *portLabel = new QLabel(QCoreApplication::translate("uSearchSettings", "端口号"), this);
    portLabel->setBuddy(FEdtPort);
    auto *wordDesc = new QLabel(wordHint, this);
    auto *portDesc = new QLabel(portHint, this);
    for (QLabel *desc : {wordDesc, portDesc})
        desc->setEnabled(false); // the description lines read as secondary text
    form->addRow(wordLabel, FEdtWord);
    form->addRow(QString(), wordDesc);
    form->addRow(portLabel, FEdtPort);
    form->addRow(QString(), portDesc);
    box->addLayout(form);
    setTabOrder(FEdtWord, FEdtPort);

    connect(FEdtWord, &QLineEdit::textChanged, this, &TSearchSettings::paramsEdited);
    connect(FEdtPort, &QLineEdit::textChanged, this, &TSearchSettings::paramsEdited);
}

void TSearchSettings::LoadValues(const QString &AsWord, int AiPort)
{
    const QSignalBlocker blockWord(FEdtWord);
    const QSignalBlocker blockPort(FEdtPort);
    FEdtWord->setText(AsWord);
    FEdtPort->setText(QString::number(AiPort));
}

QString TSearchSettings::SearchWord() const
{
    return FEdtWord->text();
}

QString TSearchSettings::PortText() const
{
    return FEdtPort->text();
}

quint16 TSearchSettings::PortOf(const QString &AsText)
{
    qint32 port = 0;
    if (!TryStrToInt32(AsText, port))
        port = giDefSearchPort;
    return quint16(quint32(port) & 0xFFFF);
}
