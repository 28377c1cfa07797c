// The window's stored control texts ("SoftCfg.ini" in the working folder): the texts of the
// serial combo boxes and of the local-address combo box, kept between runs.
//
// The store is loaded before the window is built and saved after the window is gone. Each
// combo box registers itself by name: a stored text is applied at once, and from then on the
// store follows every change of the box, so that the texts are still known when the box has
// been destroyed.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;

class TSoftCfg : public QObject
{
    Q_OBJECT
public:
    static const QString csDefFileName; // "SoftCfg.ini"
    static const QString csSection;     // the section that holds one key per control

    explicit TSoftCfg(const QString &AsFileName = csDefFileName, QObject *AParent = nullptr);

    const QString &FileName() const { return FsFileName; }

    // Reads every stored text; a missing file leaves the store empty (first run).
    void Load();
    // Writes every known text. False with the reason in AsError when the file cannot be written.
    bool Save(QString *AsError = nullptr) const;

    // The stored text of a control (AsDefault when none is stored).
    QString Text(const QString &AsName, const QString &AsDefault = QString()) const;
    bool Has(const QString &AsName) const { return FTexts.contains(AsName); }
    void SetText(const QString &AsName, const QString &AsText) { FTexts.insert(AsName, AsText); }
    QStringList Names() const { return FTexts.keys(); }

    // Applies the stored text of AsName to ABox (an editable box takes it as it is; a fixed list
    // selects the item of that text, and keeps its own choice when there is none), then follows
    // the box's text until the box is destroyed. A box without a stored text gives its current
    // text to the store.
    void Register(const QString &AsName, QComboBox *ABox);

private:
    QString FsFileName;
    QHash<QString, QString> FTexts;
};
