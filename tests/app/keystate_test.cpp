// The watched keys and the key state of our own windows.
#include "frame/keystate.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace {
// Counts the queries so a test sees that every watched key was asked each time.
class CountingKeys : public lw::FakeKeyState {
public:
    bool keyDown(int key) override {
        ++queries;
        return FakeKeyState::keyDown(key);
    }
    int queries = 0;
};
} // namespace

TEST(KeyWatch, WatchesFunctionKeysTabEscYAndDigits) {
    const std::vector<std::pair<int, bool>> cases = {{0x70, true}, {0x7B, true},  {0x7C, false}, {0x09, true},
                                                     {0x1B, true}, {0x59, true},  {0x30, true},  {0x35, true},
                                                     {0x39, true}, {0x41, false}, {0x0D, false}, {0x20, false}};
    for (const auto& [key, watched] : cases) {
        CountingKeys keys;
        keys.press(key);
        EXPECT_EQ(lw::anyWatchedKeyDown(keys), watched) << std::hex << key;
        EXPECT_EQ(keys.queries, 25);
    }
}

TEST(KeyWatch, OwnWindowsRememberAPressUntilItIsAskedFor) {
    lw::OwnWindowsKeyState keys;
    QWidget window;
    window.show();
    QTest::keyPress(&window, Qt::Key_5);
    QTest::keyRelease(&window, Qt::Key_5);
    EXPECT_TRUE(keys.keyDown(0x35));  // released, but pressed since the last query
    EXPECT_FALSE(keys.keyDown(0x35)); // asked once already
    QTest::keyPress(&window, Qt::Key_F3);
    EXPECT_TRUE(keys.keyDown(0x72));
    EXPECT_TRUE(keys.keyDown(0x72)); // still held
    QTest::keyRelease(&window, Qt::Key_F3);
    EXPECT_FALSE(keys.keyDown(0x72));
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(lw::anyWatchedKeyDown(keys));
}

// Keypad keys have virtual-key codes of their own: a keypad digit, tapped or held, is no digit key.
TEST(KeyWatch, OwnWindowsTellKeypadDigitsFromDigitKeys) {
    lw::OwnWindowsKeyState keys;
    QWidget window;
    window.show();
    for (const Qt::Key digit : {Qt::Key_0, Qt::Key_5, Qt::Key_9}) {
        QTest::keyClick(&window, digit, Qt::KeypadModifier);
        EXPECT_FALSE(lw::anyWatchedKeyDown(keys)) << "keypad " << digit - Qt::Key_0;
    }
    QTest::keyPress(&window, Qt::Key_7, Qt::KeypadModifier);
    EXPECT_FALSE(lw::anyWatchedKeyDown(keys)) << "keypad 7 held";
    QTest::keyRelease(&window, Qt::Key_7, Qt::KeypadModifier);
    QTest::keyClick(&window, Qt::Key_7);
    EXPECT_TRUE(keys.keyDown(0x37));
}

TEST(KeyWatch, OffscreenUsesOurOwnWindows) {
    const auto keys = lw::makeSystemKeyState();
    EXPECT_NE(dynamic_cast<lw::OwnWindowsKeyState*>(keys.get()), nullptr);
}
