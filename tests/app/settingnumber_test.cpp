// Setting texts read as list indexes and box values.
#include "core/settingnumber.h"

#include <gtest/gtest.h>

#include <optional>

TEST(SettingNumber, ReadsSixteenBitNumbersRoundingHalvesToEven) {
    const std::vector<std::pair<const char*, std::optional<int>>> cases = {
        {"2", 2},
        {" 1 ", 1},
        {"2.5", 2},
        {"3.5", 4},
        {"-0.5", 0},
        {"1e2", 100},
        {"32767", 32767},
        {"32768", std::nullopt},
        {"-32768", -32768},
        {"-32769", std::nullopt},
        {"", std::nullopt},
        {"two", std::nullopt},
        {"1 2", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(lw::settingNumber(QString::fromUtf8(text)), expected) << text;
}
