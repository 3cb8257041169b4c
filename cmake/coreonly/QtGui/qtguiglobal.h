// Stands first on the include path of code that must build on Qt Core alone (app/core): every
// Qt Gui and Qt Widgets header includes this one first, so any of them stops the build here.
#error "app/core builds on Qt Core alone: a Qt Gui or Qt Widgets header was included"
