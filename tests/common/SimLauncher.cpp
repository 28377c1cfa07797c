#include "SimLauncher.h"

#include "TestNet.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

namespace {
QString gLastError;
}

QString BuiltProgram(const QString& AName) {
  QString dir = qEnvironmentVariable("VIREO_BIN_DIR");
#ifdef VIREO_BIN_DIR
  if (dir.isEmpty())
    dir = QStringLiteral(VIREO_BIN_DIR);
#endif
  if (dir.isEmpty())
    dir = QCoreApplication::applicationDirPath();
  return QDir(dir).filePath(AName);
}

QString SimulatorError() {
  return gLastError;
}

QProcess* StartSimulator(TTestNet& ANet, const QString& ANs, const QStringList& AArgs, int AiTimeoutMs) {
  QProcess* p = ANet.Start(ANs, BuiltProgram(QStringLiteral("vireo-sim")), AArgs);
  if (!p) {
    gLastError = QStringLiteral("vireo-sim could not start in %1").arg(ANs);
    return nullptr;
  }
  QByteArray out;
  QDeadlineTimer deadline(AiTimeoutMs);
  while (!deadline.hasExpired()) {
    if (p->canReadLine() || p->waitForReadyRead(100)) {
      out += p->readAll();
      if (out.contains("vireo-sim ready"))
        return p;
    }
    if (p->state() == QProcess::NotRunning)
      break;
  }
  out += p->readAll();
  gLastError = QStringLiteral("vireo-sim %1 did not get ready: %2 %3")
                   .arg(AArgs.join(u' '), QString::fromLocal8Bit(out), QString::fromLocal8Bit(p->readAllStandardError()));
  return nullptr;
}

QString StartSerialSimulator(QProcess& AProc, const QStringList& AArgs, int AiTimeoutMs) {
  AProc.setProgram(BuiltProgram(QStringLiteral("vireo-sim")));
  AProc.setArguments(QStringList{"--no-udp", "--serial"} + AArgs);
  AProc.start();
  QByteArray out;
  QDeadlineTimer deadline(AiTimeoutMs);
  if (!AProc.waitForStarted(AiTimeoutMs)) {
    gLastError = QStringLiteral("vireo-sim could not start: %1").arg(AProc.errorString());
    return QString();
  }
  while (!deadline.hasExpired()) {
    AProc.waitForReadyRead(100);
    out += AProc.readAllStandardOutput();
    if (out.contains("vireo-sim ready"))
      for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("serial: "))
          return QString::fromLocal8Bit(line.mid(8).trimmed());
    if (AProc.state() == QProcess::NotRunning)
      break;
  }
  gLastError = QStringLiteral("vireo-sim %1 did not get ready: %2 %3")
                   .arg(AArgs.join(u' '), QString::fromLocal8Bit(out),
                        QString::fromLocal8Bit(AProc.readAllStandardError()));
  return QString();
}
