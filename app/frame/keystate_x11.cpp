// Any window's keys under X11 (apart, because Xlib's macros clash with Qt's names): raw key presses
// of the whole display through XInput 2, and the keyboard map for keys held now.
#include "frame/keystate.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <optional>
#include <set>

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

// The XInput 2 opcode of the display, once raw key presses of every device are selected on its
// root window; none where the server lacks XInput 2.
std::optional<int> listenToRawKeyPresses(Display* display) {
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) return std::nullopt;
    int major = 2, minor = 0;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2) return std::nullopt;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask;
    mask.deviceid = XIAllDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    if (XISelectEvents(display, DefaultRootWindow(display), &mask, 1) != Success) return std::nullopt;
    XSync(display, False);
    return opcode;
}

// Keys of the whole display. A key counts when it is held now (keyboard map) or was pressed since
// it was last asked for: raw key presses reach every listener whatever window has the focus, so a
// tap of a few milliseconds between two queries is seen. Without XInput 2 only taps in our own
// windows are remembered.
class X11KeyState : public KeyState {
public:
    // `own` is a connection of our own (closed with this object); otherwise `display` is Qt's.
    X11KeyState(Display* display, bool own, X11Listening listening) : display_(display), own_(own) {
        if (own_ && listening == X11Listening::RawPressesWhereAvailable) rawOpcode_ = listenToRawKeyPresses(display_);
        if (rawOpcode_) {
            // Presses are taken off the connection as they come, also while nobody asks.
            notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { takeEvents(); });
        } else {
            ownWindows_ = std::make_unique<OwnWindowsKeyState>();
        }
    }
    ~X11KeyState() override {
        notifier_.reset();
        if (own_) XCloseDisplay(display_);
    }

    bool keyDown(int virtualKey) override {
        const KeySym sym = keysymOf(virtualKey);
        const KeyCode code = sym ? XKeysymToKeycode(display_, sym) : 0;
        // The map's round trip also brings in every press the server had sent before it.
        char map[32] = {};
        XQueryKeymap(display_, map);
        takeEvents();
        bool pressed = ownWindows_ ? ownWindows_->keyDown(virtualKey) : false;
        if (code) {
            pressed = pressedSince_.erase(code) > 0 || pressed;
            pressed = pressed || ((map[code / 8] >> (code % 8)) & 1);
        }
        return pressed;
    }

private:
    void takeEvents() {
        if (!rawOpcode_) return;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != *rawOpcode_) continue;
            if (!XGetEventData(display_, cookie)) continue;
            if (cookie->evtype == XI_RawKeyPress) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                pressedSince_.insert(raw->detail);
            }
            XFreeEventData(display_, cookie);
        }
    }

    Display* display_;
    bool own_;
    std::optional<int> rawOpcode_;
    std::set<int> pressedSince_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<OwnWindowsKeyState> ownWindows_;
};

} // namespace

std::unique_ptr<KeyState> makeX11KeyState(const QByteArray& displayName, X11Listening listening) {
    Display* display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display) return nullptr;
    return std::make_unique<X11KeyState>(display, true, listening);
}

std::unique_ptr<KeyState> makeSystemKeyState() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
            if (Display* display = x11->display()) {
                // A connection of its own, so the raw presses are ours to read.
                if (auto keys = makeX11KeyState(QByteArray(DisplayString(display)))) return keys;
                return std::make_unique<X11KeyState>(display, false, X11Listening::MapAndOwnWindowsOnly);
            }
        }
    }
    return std::make_unique<OwnWindowsKeyState>();
}

} // namespace lw
