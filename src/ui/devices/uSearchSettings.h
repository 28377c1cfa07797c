// The search settings under "刷新设备列表": the search word and the search port, loaded from the
// search settings and applied on every edit.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

class TSearchSettings : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchSettings(QWidget *AParent = nullptr);

    QLineEdit *SearchWordEdit() const { return FEdtWord; }
    QLineEdit *SearchPortEdit() const { return FEdtPort; }
    // The line under the port that says why a port text was refused (hidden otherwise).
    QLabel *PortRefusal() const { return FLblPortRefusal; }

    // Loads both edits without raising paramsEdited.
    void LoadValues(const QString &AsWord, int AiPort);
    QString SearchWord() const;
    QString PortText() const;
    // The port in use: the last port text that was accepted (48899 before any).
    quint16 Port() const { return FiPort; }
    // False while the port text is refused; the search must not run meanwhile.
    bool PortAccepted() const { return FbPortAccepted; }
    // Why the port text is refused; empty while it is accepted.
    QString PortRefusalText() const;

    // The port a text names: 48899 when it is no integer; false (AiPort unchanged) for an
    // integer outside 1 to 65535.
    static bool PortOf(const QString &AsText, quint16 &AiPort);

Q_SIGNALS:
    // The operator changed the word or the port.
    void paramsEdited();

private:
    void CheckPort();

    QLineEdit *FEdtWord;
    QLineEdit *FEdtPort;
    QLabel *FLblPortRefusal;
    quint16 FiPort;
    bool FbPortAccepted = true;
};
