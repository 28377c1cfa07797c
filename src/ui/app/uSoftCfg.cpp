#include "app/uSoftCfg.h"

#include "support/uIniDocument.h"
#include "support/uIniFile.h"

#include <QComboBox>
#include <QFile>

const QString TSoftCfg::csDefFileName = QStringLiteral("SoftCfg.ini");
const QString TSoftCfg::csSection = QStringLiteral("TfrmMain");

TSoftCfg::TSoftCfg(const QString &AsFileName, QObject *AParent) : QObject(AParent), FsFileName(AsFileName)
{}

void TSoftCfg::Load()
{
    FTexts.clear();
    QFile file(FsFileName);
    if (file.size() > TIniFile::ciMaxFileSize || !file.open(QIODevice::ReadOnly))
        return;
    const TIniDocument doc = TIniDocument::Parse(file.readAll());
    for (const QString &key : doc.KeyNames(csSection)) {
        QString value;
        if (doc.FindValue(csSection, key, value))
            FTexts.insert(key, value);
    }
}

bool TSoftCfg::Save(QString *AsError) const
{
    TIniFile ini(FsFileName);
    QStringList names = FTexts.keys();
    names.sort();
    for (const QString &name : names) {
        if (!ini.WriteString(csSection, name, FTexts.value(name))) {
            if (AsError)
                *AsError = ini.LastError();
            return false;
        }
    }
    return true;
}

QString TSoftCfg::Text(const QString &AsName, const QString &AsDefault) const
{
    return FTexts.value(AsName, AsDefault);
}

void TSoftCfg::Register(const QString &AsName, QComboBox *ABox)
{
    if (!ABox)
        return;
    if (FTexts.contains(AsName)) {
        const QString text = FTexts.value(AsName);
        if (ABox->isEditable()) {
            ABox->setCurrentText(text);
        } else {
            const int i = ABox->findText(text);
            if (i >= 0)
                ABox->setCurrentIndex(i);
        }
    }
    FTexts.insert(AsName, ABox->currentText());
    connect(ABox, &QComboBox::currentTextChanged, this,
            [this, AsName](const QString &AsText) { FTexts.insert(AsName, AsText); });
}
