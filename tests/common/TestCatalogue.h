#pragma once
// A small parameter catalogue for tests that need modules with known commands, independent
// of the catalogue the workbench ships.
//
//   UART  baud (combo, default 115200), format (radio 8N1/7E1/8O1, default 8N1)
//   NAME  name (text, default VIREO)
//   MODE  mode (radio TCPS/TCPC/UDP, default TCPS)
//   PORT  local port (text, default 8899)
//   SOCK  protocol, remote host, remote port (radio/text/text, TCP,10.0.0.9,8899)

#include <QString>

// Writes the catalogue as an SQLite file at APath; false with a reason in AsError.
bool WriteTestCatalogue(const QString& APath, QString* AsError = nullptr);
