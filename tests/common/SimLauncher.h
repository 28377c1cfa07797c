#pragma once
// Starts the module simulator (vireo-sim) inside a test namespace and waits until its sockets
// are bound ("vireo-sim ready" on its standard output).
//
//   QProcess* sim = StartSimulator(net, net.Ns("mod"), {"--ip", "198.18.1.2"});
//   QVERIFY2(sim, qPrintable(SimulatorError()));
//
// The test network stops it at teardown.

#include <QProcess>
#include <QString>
#include <QStringList>

class TTestNet;

// Path of a program built beside the tests (VIREO_BIN_DIR).
QString BuiltProgram(const QString& AName);

// Null (reason in SimulatorError) when it did not report ready within AiTimeoutMs.
QProcess* StartSimulator(TTestNet& ANet, const QString& ANs, const QStringList& AArgs, int AiTimeoutMs = 15000);
QString SimulatorError();

// Starts the simulator in AProc, outside any namespace and with no network side, playing one
// module on a pseudo-terminal ("--no-udp --serial" and AArgs). Returns the pseudo-terminal's
// path, or an empty text (reason in SimulatorError) when it did not get ready. The caller
// stops AProc.
QString StartSerialSimulator(QProcess& AProc, const QStringList& AArgs = {}, int AiTimeoutMs = 15000);
