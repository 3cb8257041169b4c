// Waits for a lock that another program holds on the game's files (a change of a file in its
// folder, or another program's kit job) keep the windows live: each pause of the wait runs the
// event loop, the wait notice says what is awaited, and "End Program" ends the wait.
#pragma once

#include <QObject>
#include <QString>

namespace lw {

// Told when a wait for another program begins ("Waiting for another program's change in '…'")
// and when it is over; the main window shows it in its busy notice.
class WaitNotice : public QObject {
    Q_OBJECT
signals:
    void waiting(const QString& text);
    void over();
};
WaitNotice& waitNotice();

// Makes every lock wait of this process (the change lock, the game folder's job lock) run the
// event loop while it pauses. Calls after the first do nothing.
void installEventLoopLockWaiter();

} // namespace lw
