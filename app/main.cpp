// The entry of loomwright: creates the application and hands control to the windows.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
