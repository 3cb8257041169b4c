// Start-up probe for the start-up benchmark (bench/startup.sh): starts either loomwright's main
// window on a program folder or an empty Qt Widgets window, and exits as soon as it is shown
// on the screen, so a process's run time is its start-up time.
#include "workshop/main_window.h"
#include "workshop/program_entry.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstring>

namespace {
// Quits once `window` is exposed (checked on every turn of the event loop).
void quitWhenExposed(QWidget* window) {
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window] {
        if (window->windowHandle() && window->windowHandle()->isExposed()) QCoreApplication::exit(0);
    });
    poll->start(0);
}
} // namespace

int main(int argc, char** argv) {
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    QApplication app(argc, argv);
    if (empty) {
        QWidget window;
        window.resize(496, 390);
        window.show();
        quitWhenExposed(&window);
        return app.exec();
    }
    return lw::ProgramEntry(app, [](lw::Form5& form) { quitWhenExposed(&form); });
}
