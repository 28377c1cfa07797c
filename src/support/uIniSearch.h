// Section "Search" of Cfg.ini: the device search word and the UDP search port, and the most
// devices one search lists ("MaxDevices", read only: the file is the place to change it).
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class TIniFile;

class TIniSearch
{
public:
    static const QString csSection;

    TIniSearch();

    const QString &SearchWord() const { return FSearchWord; }
    void SetSearchWord(const QString &AsValue) { FSearchWord = AsValue; }
    qint32 SearchPort() const { return FSearchPort; }
    void SetSearchPort(qint32 AiValue) { FSearchPort = AiValue; }
    // At least 1; a missing, unreadable or lower value gives giDefMaxDevices.
    qint32 SearchMaxDevices() const { return FSearchMaxDevices; }

    void LoadSettings(const TIniFile *Ini);
    bool SaveSettings(TIniFile *Ini, QString *AsError = nullptr) const;
    void LoadFromFile(const QString &FileName);
    bool SaveToFile(const QString &FileName, QString *AsError = nullptr) const;

private:
    QString FSearchWord;  // gsDefSearchWord
    qint32 FSearchPort;   // giDefSearchPort
    qint32 FSearchMaxDevices;  // giDefMaxDevices
};

extern std::unique_ptr<TIniSearch> IniSearch;
