// Setting texts read as 16-bit numbers.
#include "core/settingnumber.h"

#include <cmath>

namespace lw {

std::optional<int> settingNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
    return static_cast<int>(rounded);
}

} // namespace lw
