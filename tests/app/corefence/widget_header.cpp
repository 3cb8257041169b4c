// Must not build with the app core's settings: a widget header.
#include <QWidget>
