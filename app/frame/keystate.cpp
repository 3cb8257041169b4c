// Key state sources: the keys our own windows see, and the watched keys.
#include "frame/keystate.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace lw {

namespace {
KeyState*& installedKeys() {
    static KeyState* keys = nullptr;
    return keys;
}
} // namespace

const std::vector<int>& watchedKeys() {
    static const std::vector<int> keys = [] {
        std::vector<int> list;
        for (int key = 0x70; key <= 0x7B; ++key) list.push_back(key); // F1-F12
        list.push_back(0x09);                                         // Tab
        list.push_back(0x1B);                                         // Esc
        list.push_back(0x59);                                         // Y
        for (int key = 0x30; key <= 0x39; ++key) list.push_back(key); // 0-9
        return list;
    }();
    return keys;
}

bool anyWatchedKeyDown(KeyState& keys) {
    bool any = false;
    for (int key : watchedKeys()) any = keys.keyDown(key) || any; // every key is queried
    return any;
}

OwnWindowsKeyState::OwnWindowsKeyState() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

OwnWindowsKeyState::~OwnWindowsKeyState() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

int OwnWindowsKeyState::virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::KeypadModifier) return 0;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 0x70 + (qtKey - Qt::Key_F1);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab) return 0x09;
    if (qtKey == Qt::Key_Escape) return 0x1B;
    return 0;
}

bool OwnWindowsKeyState::keyDown(int virtualKey) {
    const bool pressed = down_.contains(virtualKey) || pressedSince_.contains(virtualKey);
    pressedSince_.remove(virtualKey);
    return pressed;
}

bool OwnWindowsKeyState::eventFilter(QObject* watched, QEvent* event) {
    // Key events reach the application's filter once per widget they pass; the window's copy is
    // enough, the rest change nothing.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int virtualKey = virtualKeyOf(key->key(), key->modifiers());
        if (virtualKey && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress) {
                down_.insert(virtualKey);
                pressedSince_.insert(virtualKey);
            } else {
                down_.remove(virtualKey);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void setKeyState(KeyState* keys) {
    installedKeys() = keys;
}

KeyState& keyState() {
    if (!installedKeys()) {
        // None installed: the keys of the system the application runs on, so a window made
        // without the program's start still hears the user.
        static std::unique_ptr<KeyState> system;
        if (!system) {
            if (QCoreApplication::instance())
                system = makeSystemKeyState();
            else
                system = std::make_unique<FakeKeyState>();
        }
        installedKeys() = system.get();
    }
    return *installedKeys();
}

} // namespace lw
