// The search settings under "刷新设备列表": the search word and the search port, loaded from the
// search settings and applied on every edit.
#pragma once

#include <QWidget>

class QLineEdit;

class TSearchSettings : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchSettings(QWidget *AParent = nullptr);

    QLineEdit *SearchWordEdit() const { return FEdtWord; }
    QLineEdit *SearchPortEdit() const { return FEdtPort; }

    // Loads both edits without raising paramsEdited.
    void LoadValues(const QString &AsWord, int AiPort);
    QString SearchWord() const;
    QString PortText() const;

    // The port text read as an integer, 48899 when it is not one, cut to 16 bits.
    static quint16 PortOf(const QString &AsText);

Q_SIGNALS:
    // The operator changed the word or the port.
    void paramsEdited();

private:
    QLineEdit *FEdtWord;
    QLineEdit *FEdtPort;
};
