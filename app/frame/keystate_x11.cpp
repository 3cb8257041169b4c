// The X11 keyboard map as a key state (apart, because Xlib's macros clash with Qt's names).
#include "frame/keystate.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace lw {

namespace {
// Virtual-key code to X keysym for the keys we look at; 0 when unknown.
KeySym keysymOf(int virtualKey) {
    if (virtualKey >= 0x70 && virtualKey <= 0x7B) return XK_F1 + (virtualKey - 0x70);
    if (virtualKey >= 0x30 && virtualKey <= 0x39) return XK_0 + (virtualKey - 0x30);
    if (virtualKey >= 0x41 && virtualKey <= 0x5A) return XK_a + (virtualKey - 0x41);
    if (virtualKey == 0x09) return XK_Tab;
    if (virtualKey == 0x1B) return XK_Escape;
    return 0;
}

// Any window's keys, from the X server's keyboard map. The map shows only keys held now, so a
// quick tap in one of our own windows between two queries is taken from those windows.
class X11KeyState : public KeyState {
public:
    explicit X11KeyState(Display* display) : display_(display) {}
    bool keyDown(int virtualKey) override {
        const bool tapped = own_.keyDown(virtualKey);
        const KeySym sym = keysymOf(virtualKey);
        if (!sym) return tapped;
        const KeyCode code = XKeysymToKeycode(display_, sym);
        if (!code) return tapped;
        char map[32] = {};
        XQueryKeymap(display_, map);
        return tapped || ((map[code / 8] >> (code % 8)) & 1);
    }

private:
    Display* display_;
    OwnWindowsKeyState own_;
};

} // namespace

std::unique_ptr<KeyState> makeSystemKeyState() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
            if (Display* display = x11->display()) return std::make_unique<X11KeyState>(display);
        }
    }
    return std::make_unique<OwnWindowsKeyState>();
}

} // namespace lw
