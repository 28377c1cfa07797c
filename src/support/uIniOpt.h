// Section "AT" of Cfg.ini: limits of AT command batching and of the parameter import.
// The program only reads these values; the file is the place to change them.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class TIniFile;

class TIniOpt
{
public:
    static const QString csSection;

    TIniOpt();

    qint32 ATMaxSendOrdersCount() const { return FATMaxSendOrdersCount; }
    void SetATMaxSendOrdersCount(qint32 AiValue) { FATMaxSendOrdersCount = AiValue; }
    qint32 ATMaxSendBufLen() const { return FATMaxSendBufLen; }
    void SetATMaxSendBufLen(qint32 AiValue) { FATMaxSendBufLen = AiValue; }
    qint32 ATSendOrdersDelayMs() const { return FATSendOrdersDelayMs; }
    void SetATSendOrdersDelayMs(qint32 AiValue) { FATSendOrdersDelayMs = AiValue; }

    void LoadSettings(const TIniFile *Ini);
    // False (and AsError = "Unable to write to ...") when a key could not be written; the
    // keys after it are then not written.
    bool SaveSettings(TIniFile *Ini, QString *AsError = nullptr) const;
    void LoadFromFile(const QString &FileName);
    bool SaveToFile(const QString &FileName, QString *AsError = nullptr) const;

private:
    qint32 FATMaxSendOrdersCount = 1;
    qint32 FATMaxSendBufLen = 2;
    qint32 FATSendOrdersDelayMs;  // giDefSendOrdersDelayMs
};

extern std::unique_ptr<TIniOpt> IniOpt;
