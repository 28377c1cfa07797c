// The windows' idle update: one short timer for the whole program, on which what follows a state
// that no signal tells about refreshes itself (the serial switch follows a port that vanished,
// the export button follows the grid's rows). Each follower is called on every tick while it
// lives.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class TIdleUpdate : public QObject
{
    Q_OBJECT
public:
    static constexpr int ciIntervalMs = 200;

    // AFn runs on every tick until AFollower is destroyed.
    static void Follow(QObject *AFollower, std::function<void()> AFn);

private:
    explicit TIdleUpdate(QObject *AParent);
    static TIdleUpdate *Instance();

    QTimer FTimer;
};
