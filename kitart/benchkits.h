// Kit pictures of three kinds that users make, for the benchmarks of `patcher` and of refpack:
// a colour gradient with lettering, a blurred plasma (smooth fields with soft detail everywhere)
// and flat areas of white, red and black.
#pragma once

#include <QImage>

namespace kittools {

enum class BenchKit { gradient, plasma, flat };

QImage drawBenchKit(BenchKit kind, int width, int height);

} // namespace kittools
