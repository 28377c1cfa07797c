// The windows' per-user settings: layout (geometry, splitters, column widths) and the folders
// last used. They live where Qt keeps a user's settings (~/.config/Vireo/vireo-workbench.conf
// on Linux, the registry on Windows), never in the program or working folder, so that several
// users of one PC keep their own and an installed program needs no write access to its folder.
//
// One store for the whole program. Values are written back by Qt shortly after they change
// (and at exit); callers that follow continuous changes (a splitter being dragged) debounce
// with TUserSettings::Debounced.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QObject;
class QSettings;

namespace TUserSettings {

// The store; created on first use. Tests point XDG_CONFIG_HOME (HOME) at a folder of their own.
QSettings &Store();

QVariant Value(const QString &AsKey, const QVariant &ADefault = QVariant());
void SetValue(const QString &AsKey, const QVariant &AValue);

// Runs AFunc once AiMs after the last call with the same AOwner and AsKey (AOwner's lifetime
// bounds the pending call): for values that change many times a second.
void Debounced(QObject *AOwner, const QString &AsKey, std::function<void()> AFunc, int AiMs = 500);

// Writes pending values now (before a test reads the file, or at exit).
void Sync();

} // namespace TUserSettings
