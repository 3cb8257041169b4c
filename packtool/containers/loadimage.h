// Image loading for extraction: one directory entry (an SHPI image record, or an image file
// stored in a pack) into the image buffer, with the palette search over the entry's directory.
// The records themselves are decoded by shpi/.
#pragma once

#include "containers/listentry.h"
#include "shpi/shpiimage.h"

namespace nardex {

// The entry point: loads the entry into `image`; false when nothing could be loaded (no data, no
// pixel type, a whole object, an image file no reader takes).
bool loadimage(ImageContext& context, listentry& entry, imagebuf& image);
bool loadsingleimage(ImageContext& context, listentry& entry, imagebuf& image);

// Reads a palette for the image entry from its directory (the five passes of choosepalette) into
// `palette`; gives readpalette's result, 0 when the directory holds no candidate.
int findpalette(listentry& entry, Palette& palette);

// A palette entry's data: an image record's attached record when it carries one (palettedata).
Buffer loadpalettedata(listentry& entry);

// An image file stored inside a pack, decoded synchronously by the image file readers (no worker
// thread: nothing reads the buffer while a decode runs). Entries get this kind only from entry
// identification, which nothing runs. Gives false when no reader takes the data; the picture's
// alpha plane is not kept. Fatal "no truecolor data found" for a picture without RGB plane.
bool loadimagefile(const Buffer& data, imagebuf& image);

// Whole-object entries (ORIP) hold no image for this tool: always false.
bool loadobjimage(const listentry& entry);

} // namespace nardex
