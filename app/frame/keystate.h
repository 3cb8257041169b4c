// Keyboard state for the key watch that ends the renderer: under X11 the keys pressed in any
// window of the display, otherwise the keys our own windows receive.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <memory>
#include <vector>

namespace lw {

// Keys are Windows virtual-key codes (0x70 F1, 0x09 Tab, 0x1B Esc, 0x30-0x39 digits, 0x41-0x5A
// letters).
class KeyState {
public:
    virtual ~KeyState() = default;
    // True when the key is down now or was pressed since the previous query of that key.
    virtual bool keyDown(int virtualKey) = 0;
};

// The keys the main window's watch looks at: F1-F12, Tab, Esc, Y, 0-9.
const std::vector<int>& watchedKeys();
// Queries every watched key (each query clears its "pressed since" memory) and tells whether
// any was down.
bool anyWatchedKeyDown(KeyState& keys);

// Tests set keys by hand.
class FakeKeyState : public KeyState {
public:
    void press(int virtualKey) { down_.insert(virtualKey); }
    void release(int virtualKey) { down_.remove(virtualKey); }
    bool keyDown(int virtualKey) override { return down_.contains(virtualKey); }

private:
    QSet<int> down_;
};

// Keys seen by the application's own windows (an application-wide event filter).
class OwnWindowsKeyState : public QObject, public KeyState {
public:
    OwnWindowsKeyState();
    ~OwnWindowsKeyState() override;
    bool keyDown(int virtualKey) override;
    // Qt key code to virtual-key code; 0 when the key has none we use. A key of the keypad has
    // virtual-key codes of its own, so a keypad digit is not the digit key of that number.
    static int virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<int> down_;
    QSet<int> pressedSince_;
};

// What an X11 key state listens to: raw key presses where the server has XInput 2, or only the
// keyboard map and our own windows' keys (what is left where XInput 2 is missing).
enum class X11Listening { RawPressesWhereAvailable, MapAndOwnWindowsOnly };
// Any window's keys through the X server `displayName` (empty: $DISPLAY) on a connection of its
// own: raw key presses of the whole display (XInput 2), remembered per key until asked, and the
// keyboard map; only the map and our own windows' keys where XInput 2 is missing. Null when the
// display cannot be opened.
std::unique_ptr<KeyState> makeX11KeyState(const QByteArray& displayName,
                                          X11Listening listening = X11Listening::RawPressesWhereAvailable);
// X11 when the application runs on the xcb platform, otherwise OwnWindowsKeyState.
std::unique_ptr<KeyState> makeSystemKeyState();

// The key state the program uses (installed by main or a test; not owned). With none installed,
// the system's (makeSystemKeyState) once an application exists.
void setKeyState(KeyState* keys);
KeyState& keyState();

} // namespace lw
