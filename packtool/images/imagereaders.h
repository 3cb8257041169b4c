// The image file readers behind decodeimage and the plane helpers they share. Every reader
// checks each read against the data and gives false when it refuses the data or finds them
// corrupt or truncated.
#pragma once

#include "images/decodedimage.h"

namespace nardex {

enum PlaneMask { planeindex = 1, planergb = 2 };

// Sizes the picture and makes zeroed planes; false for a size no reader accepts.
bool allocimage(decodedimage& image, int planes, long width, long height);
// Stores one truecolour pixel (and its alpha when there is an alpha plane), blending with the
// background colour first when the record asks for it.
void setpixelalpha(decodedimage& image, int x, int y, int red, int green, int blue, int alpha);
// Makes an alpha plane of 255 when there is none.
void initalpha(decodedimage& image);
// Before a reader runs: no planes and no refusal.
void startdecode(decodedimage& image);
// After it ran: a picture it made (`decoded`) gets its kind and an RGB plane (from the palette
// when it is indexed); a refused one is cleared of planes. Gives `decoded`.
bool finishdecode(decodedimage& image, bool decoded);

// The first bytes of a BMP file.
inline constexpr const char* bmpsignature = "BM";
// Palette entry i.
inline void setpalette(Palette& palette, int i, int red, int green, int blue, int alpha) {
    palette[4 * i] = static_cast<std::uint8_t>(red);
    palette[4 * i + 1] = static_cast<std::uint8_t>(green);
    palette[4 * i + 2] = static_cast<std::uint8_t>(blue);
    palette[4 * i + 3] = static_cast<std::uint8_t>(alpha);
}

bool decodegif(decodedimage& image, const std::uint8_t* data, std::size_t size);
// In the console tool's own forms; the second in the forms asked for.
bool decodebmp(decodedimage& image, const std::uint8_t* data, std::size_t size);
bool decodebmp(decodedimage& image, const std::uint8_t* data, std::size_t size, BmpForms forms);
bool decodepcx(decodedimage& image, const std::uint8_t* data, std::size_t size);
bool decodepel(decodedimage& image, const std::uint8_t* data, std::size_t size);
bool decodejpeg(decodedimage& image, const std::uint8_t* data, std::size_t size);
bool decodepng(decodedimage& image, const std::uint8_t* data, std::size_t size);
bool decodeilbm(decodedimage& image, const std::uint8_t* data, std::size_t size);

} // namespace nardex
