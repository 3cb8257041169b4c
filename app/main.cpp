// The entry of loomwright: creates the application and hands control to the main window.
#include "workshop/program_entry.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("loomwright"));
    return lw::ProgramEntry(app);
}
