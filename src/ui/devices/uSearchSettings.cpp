#include "devices/uSearchSettings.h"

#include <QCoreApplication>

#include "support/uPublic.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

TSearchSettings::TSearchSettings(QWidget *AParent)
    : QWidget(AParent), FEdtWord(new QLineEdit(this)), FEdtPort(new QLineEdit(this)), FLblPortRefusal(new QLabel(this)),
      FiPort(giDefSearchPort)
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
    FLblPortRefusal->setObjectName(QStringLiteral("SearchPortRefusal"));
    FLblPortRefusal->setTextFormat(Qt::PlainText); // it quotes what was typed
    FLblPortRefusal->setWordWrap(true);
    QPalette warn = FLblPortRefusal->palette();
    warn.setColor(QPalette::WindowText, Qt::red);
    FLblPortRefusal->setPalette(warn);
    FLblPortRefusal->hide();
    form->addRow(QString(), FLblPortRefusal);
    box->addLayout(form);
    setTabOrder(FEdtWord, FEdtPort);

    connect(FEdtWord, &QLineEdit::textChanged, this, &TSearchSettings::paramsEdited);
    connect(FEdtPort, &QLineEdit::textChanged, this, [this] {
        CheckPort();
        Q_EMIT paramsEdited();
    });
}

void TSearchSettings::LoadValues(const QString &AsWord, int AiPort)
{
    const QSignalBlocker blockWord(FEdtWord);
    const QSignalBlocker blockPort(FEdtPort);
    FEdtWord->setText(AsWord);
    FEdtPort->setText(QString::number(AiPort));
    FiPort = giDefSearchPort;
    CheckPort();
}

void TSearchSettings::CheckPort()
{
    quint16 port = FiPort;
    FbPortAccepted = PortOf(FEdtPort->text(), port);
    if (FbPortAccepted)
        FiPort = port;
    const QString why = PortRefusalText();
    FLblPortRefusal->setText(why);
    FLblPortRefusal->setVisible(!why.isEmpty());
    FEdtPort->setAccessibleDescription(why.isEmpty() ? FEdtPort->toolTip() : why);
}

QString TSearchSettings::PortRefusalText() const
{
    if (FbPortAccepted)
        return QString();
    return QCoreApplication::translate("uSearchSettings", "端口号 %1 无效: 必须是 1 到 65535 之间的整数; 仍使用端口 %2")
            .arg(FEdtPort->text().left(20))
            .arg(FiPort);
}

QString TSearchSettings::SearchWord() const
{
    return FEdtWord->text();
}

QString TSearchSettings::PortText() const
{
    return FEdtPort->text();
}

bool TSearchSettings::PortOf(const QString &AsText, quint16 &AiPort)
{
    qint32 port = 0;
    if (!TryStrToInt32(AsText, port)) {
        // A text that is no number at all (also a number too long for 32 bits) means the
        // default; a number outside the port range is refused, never cut to 16 bits.
        bool digits = !AsText.trimmed().isEmpty();
        for (const QChar c : AsText.trimmed())
            digits = digits && (c.isDigit() || c == u'-' || c == u'+');
        if (digits)
            return false;
        port = giDefSearchPort;
    }
    if (port < 1 || port > 65535)
        return false;
    AiPort = quint16(port);
    return true;
}
