// Must not build with the app core's settings: a Qt Gui header through the common Qt folder.
#include <QtGui/QImage>
