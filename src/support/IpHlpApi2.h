#pragma once
// Who holds a local UDP port, and where that program lives.

#include <QString>

// The identifier of the process that holds local UDP port AiPort on IPv4 (any local address);
// 0 when no socket holds the port; -1 when the system's table cannot be read or a socket holds the
// port but its process cannot be seen (another user's process without the rights to look).
// On Linux the table is that of the calling thread's network namespace.
int GetUdpPortPid(quint16 AiPort);

// The full path of the program file of process AiPid; empty when it cannot be read.
QString GetProcessPath(int AiPid);
