// Start and end of the three process-wide settings objects. The program calls
// IniCreateAndLoad before its main window exists and IniSaveAndFree after the message
// loop has ended.
#pragma once

#include <QString>
#include <QStringList>

// Creates and loads IniOpt, IniFwUp and IniSearch, in that order.
void IniCreateAndLoad(const QString &AsFileName);
void IniCreateAndLoad();  // from GetCfgFileName()

// Saves and frees IniSearch, IniFwUp and IniOpt, in that order. An object whose save fails
// stops at the failing key; the others are still saved. Returns the errors ("Unable to
// write to ...") for the caller to show; an empty list means everything was written.
QStringList IniSaveAndFree(const QString &AsFileName);
QStringList IniSaveAndFree();  // to GetCfgFileName()
