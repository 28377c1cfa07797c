#pragma once
// Host utilities: the delay that keeps the event loop running, the host's IPv4 addresses and a
// folder's file list. The port owner lookup is in IpHlpApi2.h, the ICMP echo in uPingHost.h.

#include <QString>
#include <QStringList>

// Returns after AiMs milliseconds, handling the calling thread's events in the meantime (timers,
// received data, posted calls). AiMs of 0 or less returns at once without handling anything.
// Meant for the user-interface thread: whatever a handler does may run in the middle of the wait.
void DelayPumping(int AiMs);

// Replaces AList with the host's IPv4 addresses and returns their number. The addresses are those
// of the interfaces that are up, in interface-index order and, within an interface, in the order
// the system lists them; loopback addresses only when there is no other address. The order is
// stable between calls while the interfaces stay the same, so list positions can serve as
// binding indexes. With no IPv4 address at all the list is emptied and 0 returned.
// The result describes the network namespace of the calling thread.
int GetLocalIpList(QStringList& AList);

// AsMask is a folder followed by a file-name pattern (".\\*.txt", "logs/*.log"); both '/' and '\\'
// separate the folder. Replaces AList with the folder part of AsMask followed by the name of each
// entry that matches the pattern and is not a folder, in directory order. A missing folder or no
// match gives an empty list.
void GetFileList(QStringList& AList, const QString& AsMask);
