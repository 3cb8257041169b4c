// The picture record that every image file reader fills, and the entry point that recognises an
// image file by its first bytes and runs the matching reader.
#pragma once

#include "host/files.h"
#include "images/imagebuf.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nardex {

// What a decoded picture holds: palette indices or truecolour pixels.
enum class ImageKind { none = 0, indexed = 1, truecolour = 2 };

// The BMP layouts the reader takes: the console tool's own (uncompressed 8- and 24-bit, stored
// bottom-up), or also those paint programs write (1-, 4-, 16- and 32-bit, bit field masks,
// top-down, longer information headers). Run-length compressed bitmaps are refused by both.
enum class BmpForms { packtool, every };

// One picture read from an image file (or, for SHPI building, one data file's bytes).
// Planes run top to bottom without padding; an empty plane is absent.
struct decodedimage : imagebuf {
    bool datafile = false; // holds a data file's bytes in `data` instead of a picture
    Buffer data;
    ImageKind kind = ImageKind::none;
    std::string shpiname;     // SHPI building: the entry name the input gets
    std::string origshpiname; // SHPI building: the entry it replaces or is modelled on
    std::string path;         // the input file as named on the command line
    std::string formattag;    // "GIF", "BMP", "PCX", "PEL", "JPG", "PNG" or "IFF"
    // Set by the caller before decoding; readers that know transparency blend with it.
    int bgred = 0;
    int bggreen = 0;
    int bgblue = 0;
    bool blend = false;
    std::string refusal; // why the reader refused the file, where it says (the BMP reader does)
};

// Largest picture side and area any reader accepts; bigger claims are refused before anything
// is allocated.
constexpr int maxpictureside = 32767;
constexpr long maxpicturepixels = 1L << 25;

// Decodes an image file held in memory. True when a complete picture was made: its kind is set
// and it has an RGB plane (and an index plane when indexed). False for an unknown signature and
// for every picture a reader refused or found corrupt or truncated; the record is then cleared
// of planes.
bool decodeimage(decodedimage& image, const std::uint8_t* data, std::size_t size);

// Decodes a BMP file in every form as decodeimage decodes a picture, refusing every other format.
// For a program that reads only bitmaps: it does not carry the other readers and their libraries.
bool decodebmpfile(decodedimage& image, const std::uint8_t* data, std::size_t size);

// Completes a picture for SHPI building: every picture gets an index plane and an alpha plane.
// An indexed picture takes its alphas from its palette; a truecolour one is reduced to 255
// colours (indices 1-255, entry 0 transparent black; fatal "dl1quant failed" when that fails).
// False for a record of neither kind.
bool fillimageplanes(decodedimage& image);

// Clears planes and fields.
void freedecoded(decodedimage& image);

} // namespace nardex
