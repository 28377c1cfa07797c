#include "uHostUtils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QThread>
#include <QTimer>

#include <algorithm>

void DelayPumping(int AiMs) {
  if (AiMs <= 0)
    return;
  QDeadlineTimer deadline(AiMs, Qt::PreciseTimer);
  if (!QCoreApplication::instance()) {
    // Nothing to pump without an application object: just wait.
    QThread::msleep(static_cast<unsigned long>(AiMs));
    return;
  }
  while (!deadline.hasExpired()) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(std::max<qint64>(1, deadline.remainingTime()));
    loop.exec(QEventLoop::AllEvents);
  }
}

int GetLocalIpList(QStringList& AList) {
  QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
  std::stable_sort(interfaces.begin(), interfaces.end(),
                   [](const QNetworkInterface& a, const QNetworkInterface& b) { return a.index() < b.index(); });
  QStringList addresses;
  QStringList loopback;
  for (const QNetworkInterface& iface : interfaces) {
    if (!iface.flags().testFlag(QNetworkInterface::IsUp))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      const QHostAddress ip = entry.ip();
      if (ip.protocol() != QAbstractSocket::IPv4Protocol)
        continue;
      QStringList& target = ip.isLoopback() ? loopback : addresses;
      const QString text = ip.toString();
      if (!target.contains(text))
        target.append(text);
    }
  }
  AList = addresses.isEmpty() ? loopback : addresses;
  return static_cast<int>(AList.size());
}

void GetFileList(QStringList& AList, const QString& AsMask) {
  AList.clear();
  const int cut = std::max(AsMask.lastIndexOf(QLatin1Char('/')), AsMask.lastIndexOf(QLatin1Char('\\')));
  const QString folderPart = cut >= 0 ? AsMask.left(cut + 1) : QString();
  const QString pattern = AsMask.mid(cut + 1);
  QString folder = folderPart;
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (folder.isEmpty())
    folder = QStringLiteral(".");
  QDir dir(folder);
  if (!dir.exists() || pattern.isEmpty())
    return;
  const QStringList names = dir.entryList(QStringList{pattern}, QDir::Files | QDir::Hidden, QDir::Unsorted);
  for (const QString& name : names)
    AList.append(folderPart + name);
}
