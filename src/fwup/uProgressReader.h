#pragma once
// A reader in front of the firmware reader that a TFTP transfer is given: it counts the bytes
// the transfer takes (the bytes sent, give or take the blocks of one window) and can be made
// to fail, so that a transfer under way ends with a TFTP ERROR packet to the module (the
// transfer's own handling of a read error) instead of running on after its upgrade was
// cancelled. The counters live in a TrFwUpProgress shared with whoever watches the upgrade;
// the transfer thread reads, any thread may watch or cancel.

#include <QIODevice>

#include <atomic>
#include <memory>

struct TrFwUpProgress
{
    std::atomic<quint64> uiBytes{0};        // taken by the transfer so far
    std::atomic<qint64> iGrantedUs{0};      // when the read request was granted (steady clock), 0: not yet
    std::atomic<bool> bCancel{false};       // the next read fails
};

class TProgressReader : public QIODevice
{
public:
    TProgressReader(std::unique_ptr<QIODevice> AInner, std::shared_ptr<TrFwUpProgress> AProgress);
    bool isSequential() const override { return FInner->isSequential(); }
    qint64 size() const override { return FInner->size(); }

protected:
    qint64 readData(char *APData, qint64 AiMax) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> FInner;
    std::shared_ptr<TrFwUpProgress> FProgress;
};
