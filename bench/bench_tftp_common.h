// Set-up shared by the TFTP benchmarks: their "--key value" arguments, a random file that
// tftpd-hpa may read (it drops its privileges), our service serving that file for any name,
// tftpd-hpa serving the same folder, and one timed fetch by a real client (curl or atftp).
#pragma once

#include "bench_common.h"

#include "fwup/uTftpSvr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <memory>

// "--key value" pairs of the command line, keys without the dashes.
inline QMap<QString, QString> BenchArgs(int argc, char **argv)
{
    QMap<QString, QString> out;
    for (int i = 1; i + 1 < argc; i += 2)
        out[QString::fromLocal8Bit(argv[i]).mid(2)] = QString::fromLocal8Bit(argv[i + 1]);
    return out;
}

// Writes AiSize random bytes (the same on every run) as "f.bin" in AsDir and returns them. The
// folder and the file are made readable by others, so that tftpd-hpa can serve them.
inline QByteArray WriteBenchFile(const QString &AsDir, qint64 AiSize)
{
    QByteArray data(int(AiSize), Qt::Uninitialized);
    QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(data.data()), int(AiSize / 4));
    QFile f(QDir(AsDir).filePath("f.bin"));
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    QFile::setPermissions(AsDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
    QFile::setPermissions(f.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
    return data;
}

// Our service on AsIp (a port the system chooses) handing out AsFile whatever name is asked for.
inline bool StartOurTftp(TTftpServer &ASvr, const QString &AsIp, const QString &AsFile, QString *AsError)
{
    ASvr.AddBinding(AsIp, 0);
    ASvr.OnReadFile = [AsFile](const QString &, const TPeerInfo &, bool &AbGrant, std::unique_ptr<QIODevice> &AStream) {
        auto f = std::make_unique<QFile>(AsFile);
        if (f->open(QIODevice::ReadOnly)) {
            AStream = std::move(f);
            AbGrant = true;
        }
    };
    return ASvr.SetActive(true, AsError);
}

// The unprivileged port tftpd-hpa is given.
inline quint16 HpaPort()
{
    return quint16(20000 + QCoreApplication::applicationPid() % 20000);
}

// tftpd-hpa (the program AsHpa) in the foreground on AsIp:HpaPort() serving AsDir; nullptr when
// it did not start.
inline std::unique_ptr<QProcess> StartHpa(const QString &AsHpa, const QString &AsIp, const QString &AsDir)
{
    auto proc = std::make_unique<QProcess>();
    proc->start(AsHpa, {"-L", "-a", QStringLiteral("%1:%2").arg(AsIp).arg(HpaPort()), "-s", AsDir});
    if (!proc->waitForStarted(5000))
        return nullptr;
    QThread::msleep(300);
    return proc;
}

inline void StopHpa(std::unique_ptr<QProcess> &AProc)
{
    if (!AProc)
        return;
    AProc->terminate();
    AProc->waitForFinished(2000);
    AProc.reset();
}

// The arguments of curl or atftp (ATool) fetching f.bin from AsIp:AiPort into AsOut, with the
// client's options AOptions; curl gives up after AiMaxSeconds.
inline QStringList TftpClientArgs(const QString &ATool, const QStringList &AOptions, const QString &AsIp,
                                  quint16 AiPort, const QString &AsOut, int AiMaxSeconds)
{
    if (ATool == "curl")
        return QStringList{"-s", "-S", "--max-time", QString::number(AiMaxSeconds)} + AOptions
             + QStringList{"-o", AsOut, QStringLiteral("tftp://%1:%2/f.bin").arg(AsIp).arg(AiPort)};
    return AOptions + QStringList{"-g", "-r", "f.bin", "-l", AsOut, AsIp, QString::number(AiPort)};
}

// Runs AsProgram with AArgs to fetch into AsOut; seconds, or -1 when it failed, took longer than
// AiMaxSeconds + 10 or did not write AiExpect bytes.
inline double TimedFetch(const QString &AsProgram, const QStringList &AArgs, const QString &AsOut, qint64 AiExpect,
                         int AiMaxSeconds)
{
    QFile::remove(AsOut);
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(AsProgram, AArgs);
    if (!p.waitForFinished((AiMaxSeconds + 10) * 1000) || p.exitCode() != 0)
        return -1;
    const double s = t.nsecsElapsed() / 1e9;
    return QFileInfo(AsOut).size() == AiExpect ? s : -1;
}
