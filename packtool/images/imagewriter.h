// The image file writers: BMP, GIF (with its own LZW encoder), PCX and PNG (libpng), the choice
// of writer and file name by image format code, and the 255-colour reduction for GIF and PCX.
#pragma once

#include "host/durablesave.h"
#include "host/files.h"
#include "images/imageformat.h"
#include "images/imagebuf.h"

#include <optional>
#include <string>

namespace nardex {

// Writes the picture under `name` plus the format's extension. Gives false when the file could
// not be written (the caller reports "image '%s' write failed"), with the step that failed and
// the system's error in `failure` when it is given (none when the picture could not be encoded);
// formats that cannot be written are fatal: "No JPEG write support", "unknown format %d".
bool writeimage(imageformat format, const std::string& name, const imagebuf& image,
                durable::SaveFailure* failure = nullptr);

// `name` when it already ends in `extension` (ignoring case and longer than 3 characters),
// otherwise name + extension.
std::string addextension(const std::string& name, const std::string& extension);

// The writers: each writes the whole file or leaves any existing file as it was, and gives
// false on any failure (told in `failure` as for writeimage). A picture with an index plane is
// written indexed, else truecolour.
bool writebmp(const std::string& filename, const imagebuf& image, durable::SaveFailure* failure = nullptr);
bool writegif(const std::string& filename, const imagebuf& image, durable::SaveFailure* failure = nullptr);
bool writepcx(const std::string& filename, const imagebuf& image, durable::SaveFailure* failure = nullptr);
bool writepng(const std::string& filename, const imagebuf& image, durable::SaveFailure* failure = nullptr);

// The file contents the writers produce; none when the planes do not match the size, when a
// GIF or PCX size does not fit 16 bits, or when libpng refuses.
std::optional<Buffer> encodebmp(const imagebuf& image);
std::optional<Buffer> encodegif(const imagebuf& image);
std::optional<Buffer> encodepcx(const imagebuf& image);
std::optional<Buffer> encodepng(const imagebuf& image);

// GIF's LZW code stream for 8-bit indices (minimum code size 8), as data sub-blocks without
// the closing empty block.
Buffer lzwencode(const std::uint8_t* indices, std::size_t count);

// Reduces a truecolour picture to indices 1-255 with dithering; palette entries 1-255 receive
// the colours with alpha 255, entry 0 keeps its value. Fatal "dl1quant failed" on failure.
Buffer quantizeforwrite(const Buffer& rgb, Palette& palette, std::int32_t width, std::int32_t height);

// True when the picture has a full index plane, or else a full RGB plane, and any alpha plane
// is full too.
bool planesok(const imagebuf& image);

// The index plane to write: the picture's own, or the 255-colour reduction of its RGB plane,
// which then also fills `palette`.
Buffer indicesforwrite(const imagebuf& image, Palette& palette);

// The index with the lowest alpha below 255 (the first on ties), or -1 when every alpha is 255.
int transparentindex(const Palette& palette);

} // namespace nardex
