// The key watch under a real X server (Xvfb started for the test): quick taps made while another
// client's window has the focus, sent through XTest as a keyboard would send them.
#include "frame/keystate.h"

#include "virtualdisplay.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <chrono>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using lwtest::VirtualDisplay;

// Another program: a window of its own that has the keyboard focus.
class OtherClient {
public:
    explicit OtherClient(const QByteArray& display) : display_(XOpenDisplay(display.constData())) {
        if (!display_) return;
        const Window root = DefaultRootWindow(display_);
        window_ = XCreateSimpleWindow(display_, root, 10, 10, 200, 100, 0, 0, 0);
        XMapRaised(display_, window_);
        XSync(display_, False);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    ~OtherClient() {
        if (display_) XCloseDisplay(display_);
    }
    bool connected() const { return display_ != nullptr; }
    bool hasFocus() const {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus == window_;
    }
    // A key pressed and released `heldFor` later, the server done with both when this returns.
    void tap(KeySym key, std::chrono::milliseconds heldFor = std::chrono::milliseconds(3)) {
        press(key);
        std::this_thread::sleep_for(heldFor);
        release(key);
    }
    void press(KeySym key) { send(key, True); }
    void release(KeySym key) { send(key, False); }

private:
    void send(KeySym key, Bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down, CurrentTime);
        XSync(display_, False);
    }
    Display* display_;
    Window window_ = 0;
};

constexpr int vk5 = 0x35, vk6 = 0x36, vkF5 = 0x74;

} // namespace

TEST(X11KeyWatch, SeesQuickTapsInAnotherClientsWindow) {
    VirtualDisplay display;
    if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    OtherClient other(display.name());
    ASSERT_TRUE(other.connected());
    ASSERT_TRUE(other.hasFocus());
    const std::unique_ptr<lw::KeyState> keys = lw::makeX11KeyState(display.name());
    ASSERT_TRUE(keys);
    EXPECT_FALSE(lw::anyWatchedKeyDown(*keys));

    // Pressed and released between two queries: seen once, at the next query.
    other.tap(XK_5);
    EXPECT_TRUE(keys->keyDown(vk5));
    EXPECT_FALSE(keys->keyDown(vk5));
    EXPECT_FALSE(keys->keyDown(vk6));

    // The watch over all its keys, as every tick asks it.
    const struct {
        KeySym key;
        bool watched;
    } taps[] = {{XK_F5, true}, {XK_Escape, true}, {XK_Tab, true},     {XK_y, true},
                {XK_9, true},  {XK_a, false},     {XK_Return, false}, {XK_space, false}};
    for (const auto& row : taps) {
        other.tap(row.key);
        EXPECT_EQ(lw::anyWatchedKeyDown(*keys), row.watched) << XKeysymToString(row.key);
        EXPECT_FALSE(lw::anyWatchedKeyDown(*keys)) << XKeysymToString(row.key) << " is seen once";
    }

    // A held key counts at every query until it is released.
    other.press(XK_F5);
    EXPECT_TRUE(keys->keyDown(vkF5));
    EXPECT_TRUE(keys->keyDown(vkF5));
    other.release(XK_F5);
    EXPECT_FALSE(keys->keyDown(vkF5));
}

// Where the server has no XInput 2 the watch has the keyboard map and the keys of our own windows;
// a keypad digit, held in another program's window or tapped in ours, is no digit key there either.
TEST(X11KeyWatch, WithoutRawPressesKeypadDigitsAreNotDigits) {
    VirtualDisplay display;
    if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    OtherClient other(display.name());
    ASSERT_TRUE(other.connected());
    const std::unique_ptr<lw::KeyState> keys =
        lw::makeX11KeyState(display.name(), lw::X11Listening::MapAndOwnWindowsOnly);
    ASSERT_TRUE(keys);
    QWidget ours;
    ours.show();

    for (const KeySym keypad : {XK_KP_0, XK_KP_5, XK_KP_9}) {
        other.press(keypad);
        EXPECT_FALSE(lw::anyWatchedKeyDown(*keys)) << XKeysymToString(keypad) << " held";
        other.release(keypad);
    }
    for (const Qt::Key digit : {Qt::Key_0, Qt::Key_5, Qt::Key_9}) {
        QTest::keyClick(&ours, digit, Qt::KeypadModifier);
        EXPECT_FALSE(lw::anyWatchedKeyDown(*keys)) << "keypad " << digit - Qt::Key_0 << " in our window";
    }

    // The digit keys themselves still count, held anywhere or tapped in our window.
    other.press(XK_5);
    EXPECT_TRUE(keys->keyDown(vk5));
    other.release(XK_5);
    EXPECT_FALSE(keys->keyDown(vk5));
    QTest::keyClick(&ours, Qt::Key_6);
    EXPECT_TRUE(keys->keyDown(vk6));
}

TEST(X11KeyWatch, NoServerNoKeyState) {
    EXPECT_EQ(lw::makeX11KeyState(QByteArrayLiteral(":2147483")), nullptr);
}
