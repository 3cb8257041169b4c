// Numbers stored as setting texts: what a list index or a box value read from the settings is.
#pragma once

#include <QString>

#include <optional>

namespace lw {

// The number in the text (blanks around it allowed, a fraction rounded to the even neighbour),
// none when the text is no number or does not fit a 16-bit integer.
std::optional<int> settingNumber(const QString& text);

} // namespace lw
