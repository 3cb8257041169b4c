// Making a small player photo from a large one: the face is found as the bright area on the
// photo's dark background, cropped a little wider than the target's proportions and scaled down.
#pragma once

#include "images/imagebuf.h"

#include <string>

namespace nardex {

// cropface: the crop of the picture's RGB plane, scaled to about `targetwidth` × `targetheight`
// pixels (black rows added on top when it comes out lower). A pixel is dark when its red, green
// and blue are each below 15. Fatal "original picture size totally incorrect" when no crop of
// the target's proportions fits.
imagebuf cropface(const imagebuf& picture, int targetwidth, int targetheight);

// scaleimage: box-filter reduction by `factor`: output pixels at 0, f, 2f, … while below the
// size less f in each direction, each the mean of samples 0.2 apart within its box. Sets the new
// width and height.
Buffer scaleimage(const Buffer& rgb, int& width, int& height, float factor);

// makesmallface: reads the large photo file, crops and scales it and writes the result as PNG
// under `smallname` + ".png".
void makesmallface(const std::string& smallname, const std::string& largefile, int targetwidth, int targetheight);

} // namespace nardex
