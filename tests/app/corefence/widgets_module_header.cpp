// Must not build with the app core's settings: a widget header through the common Qt folder.
#include <QtWidgets/QWidget>
