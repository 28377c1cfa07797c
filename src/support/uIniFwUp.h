// Section "FwUp" of Cfg.ini: the inputs of the last firmware upgrade.
#pragma once

#include <QString>
#include <memory>

class TIniFile;

class TIniFwUp
{
public:
    static const QString csSection;

    const QString &FwUpDevMac() const { return FFwUpDevMac; }
    void SetFwUpDevMac(const QString &AsValue) { FFwUpDevMac = AsValue; }
    const QString &FwUpDevIp() const { return FFwUpDevIp; }
    void SetFwUpDevIp(const QString &AsValue) { FFwUpDevIp = AsValue; }
    const QString &FwUpLoIp() const { return FFwUpLoIp; }
    void SetFwUpLoIp(const QString &AsValue) { FFwUpLoIp = AsValue; }
    const QString &FwUpPath() const { return FFwUpPath; }
    void SetFwUpPath(const QString &AsValue) { FFwUpPath = AsValue; }
    // Stored as "ChkMac", whose true means the opposite of its name: the box "不验证MAC" is
    // ticked and the MAC of a boot request is not compared.
    bool FwUpNoChkMac() const { return FFwUpNoChkMac; }
    void SetFwUpNoChkMac(bool AbValue) { FFwUpNoChkMac = AbValue; }

    // Fixed TFTP retransmission timer in milliseconds (key "TftpTimeoutMs"); 0 or absent:
    // the service learns each transfer's answer time. Set by hand only: it is read, never
    // written, so a file without it stays as it was.
    int FwUpTftpTimeoutMs() const { return FiFwUpTftpTimeoutMs; }
    void SetFwUpTftpTimeoutMs(int AiValue) { FiFwUpTftpTimeoutMs = AiValue; }

    void LoadSettings(const TIniFile *Ini);
    bool SaveSettings(TIniFile *Ini, QString *AsError = nullptr) const;
    void LoadFromFile(const QString &FileName);
    bool SaveToFile(const QString &FileName, QString *AsError = nullptr) const;

private:
    QString FFwUpDevMac;
    QString FFwUpDevIp;
    QString FFwUpLoIp;
    QString FFwUpPath;
    bool FFwUpNoChkMac = true;
    int FiFwUpTftpTimeoutMs = 0;
};

extern std::unique_ptr<TIniFwUp> IniFwUp;
