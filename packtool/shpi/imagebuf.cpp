// Releasing an image buffer's planes.
#include "shpi/imagebuf.h"

namespace nardex {

void freeimage(imagebuf& image) {
    image.rgb = Buffer();
    image.index = Buffer();
    image.alpha = Buffer();
}

} // namespace nardex
