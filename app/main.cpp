// The entry of loomwright: creates the application and hands control to the main window.
#include "sharing/page_engine.h"
#include "workshop/program_entry.h"

#include <QApplication>

int main(int argc, char** argv) {
    lw::preparePageEngine();
    // The sharing window's page view shares its GL contexts with the windows.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("loomwright"));
    return lw::ProgramEntry(app);
}
