// The event-loop waiter for locks held by other programs.
#include "frame/lockwait.h"

#include "core/lockwaits.h"
#include "frame/launcher.h"

#include <QEventLoop>
#include <QTimer>

namespace lw {

namespace {

class EventLoopWaiter : public LockPauses {
public:
    bool pause(const QString& awaited, std::chrono::milliseconds length) override {
        if (quitPending()) return false;
        if (told_++ == 0) emit waitNotice().waiting(QStringLiteral("Waiting for %1").arg(awaited));
        // "End Program" waits for this pause like for a tool run, and ends it at once.
        const WaitScope scope;
        QEventLoop loop;
        QTimer::singleShot(length, &loop, &QEventLoop::quit);
        QObject::connect(&quitNotice(), &QuitNotice::requested, &loop, &QEventLoop::quit);
        loop.exec();
        return !quitPending();
    }

    void waited() override {
        if (told_ == 0) return;
        told_ = 0;
        emit waitNotice().over();
    }

private:
    int told_ = 0; // pauses since the notice was told
};

} // namespace

WaitNotice& waitNotice() {
    static WaitNotice notice;
    return notice;
}

void installEventLoopLockWaiter() {
    static EventLoopWaiter waiter;
    installLockPauses(waiter);
}

} // namespace lw
