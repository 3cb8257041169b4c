// SHPI building: reading the inputs, converting each into a record modelled on an entry of the
// source, the entry loop with what it reports, and the new file's layout.
#include "containers/shpibuild.h"

#include "codecs/compression.h"
#include "containers/scanners.h"
#include "host/host.h"
#include "images/imageprobe.h"
#include "images/palmap.h"
#include "shpi/palette.h"
#include "shpi/shpifile.h"
#include "shpi/shpirecord.h"

#include <algorithm>

namespace nardex {

namespace {

// Matched exactly and for every item so named: its bytes are still written, but no directory entry
// points at them.
constexpr const char* gapname = "----";

// The first match wins when names repeat. The pointer leads into `dir.entries`, so it holds only
// while that vector isn't changed; null means no match.
listentry* findentry(ListDir& dir, const std::string& name) {
    for (listentry& e : dir.entries)
        if (samename(e.name, name)) return &e;
    return nullptr;
}

Buffer loadentry(listentry& entry) {
    std::optional<Buffer> data = loadlist(entry);
    // The dereference below relies on fatalerror not returning.
    if (!data) fatalerror("couldn't read '%s'", entry.name.c_str());
    return std::move(*data);
}

// The palette `findpalette` chooses for the model among its directory's entries; false when there
// is none or the chosen entry reads no palette entries (an unknown type, say).
bool findpalette(listentry& model, ListDir& dir, Palette& palette, int& bytesread) {
    std::vector<PaletteCandidate> candidates;
    // One candidate per entry, in the same order, so that the index choosepalette returns can be
    // used on `dir.entries` directly.
    for (const listentry& e : dir.entries) candidates.push_back({e.name, static_cast<std::int64_t>(e.size)});
    const std::optional<std::size_t> chosen = choosepalette(candidates, model.name);
    if (!chosen) return false;
    const Buffer data = loadentry(dir.entries[*chosen]);
    const std::span<const std::uint8_t> record = palettedata(data);
    bytesread = readpalette(palette, record.data(), record.size());
    return bytesread > 0;
}

// The model's own pixels as indices, for its background index.
Buffer modelindices(const Buffer& record, const shpiheader& header) {
    const std::uint8_t* pixels = record.data() + shpirec::headersize;
    // The record must be at least a header long, or this unsigned subtraction wraps. The length
    // takes in everything after the header, an attached block included.
    std::size_t length = record.size() - shpirec::headersize;
    // Declared outside the branch because `pixels` may point into it until the decoding is done.
    // When decompression gives nothing, the stored bytes are decoded as they stand.
    std::optional<Buffer> expanded;
    if (header.type & shpitype::compressedbit) {
        expanded = decompressdata(pixels, length);
        if (expanded) {
            pixels = expanded->data();
            length = expanded->size();
        }
    }
    PixelPlanes planes;
    decodepixels(header.type, pixels, length, header.width, header.height, planes);
    return planes.index;
}

} // namespace

// Both dimensions must be at least 1, since the first and last rows and columns are read without a
// test.
std::uint8_t guessbackground(const std::uint8_t* indices, int width, int height) {
    std::uint16_t counts[256] = {};
    for (int x = 0; x < width; ++x) {
        ++counts[indices[x]];
        ++counts[indices[static_cast<std::size_t>(height - 1) * width + x]];
    }
    for (int y = 0; y < height; ++y) {
        ++counts[indices[static_cast<std::size_t>(y) * width]];
        ++counts[indices[static_cast<std::size_t>(y) * width + width - 1]];
    }
    // The border gives 2 × width + 2 × height samples, so an index needs more than a third of
    // them. An 8 × 4 picture has 24 samples and a threshold of 8. Two indices can pass, and the
    // lower one is returned: 9 samples of index 3 win over 15 of index 7.
    const int threshold = (2 * height + 2 * width) / 3;
    for (int i = 0; i < 256; ++i)
        if (counts[i] > threshold) return static_cast<std::uint8_t>(i);
    return 0;
}

Buffer shpibytes(const std::vector<shpiitem>& items, const std::string& directoryid, int flags) {
    std::size_t named = 0, datasize = 0;
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Offsets count from the start of the data for now, because the directory's length depends
        // on the number of named items, known only after this loop. Items of 5 and 6 bytes get
        // offsets 0 and 8 and a data size of 14.
        offsets.push_back(datasize);
        datasize += i + 1 < items.size() ? std::size_t(round4(items[i].data.size())) : items[i].data.size();
        if (items[i].name != gapname) ++named;
    }
    const std::size_t directoryend = ShpiDirEntry::at(named);
    // The file size and the offsets are stored in 32 bits, so this test must come before the casts
    // below.
    if (directoryend + datasize > 0xFFFFFFFFu) fatalerror("new SHPI file too large");
    // The zero fill supplies the padding between items. The writer is started at 0 because by
    // default it would append after these bytes.
    Buffer out(directoryend + datasize, 0);
    ByteWriter directory(out, 0);
    ShpiFileHeader{"SHPI", static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(named), directoryid}
        .write(directory);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].name != gapname)
            ShpiDirEntry{items[i].name, static_cast<std::uint32_t>(directoryend + offsets[i])}.write(directory);
        std::copy(items[i].data.begin(), items[i].data.end(),
                  out.begin() + static_cast<long>(directoryend + offsets[i]));
    }
    // Compression comes last and covers header and directory too, so the size and offsets written
    // above are those of the uncompressed file.
    if (flags & shpicompress) return compressdata(out.data(), out.size());
    return out;
}

Buffer convertitem(listentry& model, ListDir& directory, decodedimage& input, int flags, const Buffer& extpalette,
                   ShpiBuildReport& report) {
    // A data file's bytes become the record unchanged, so its model is not loaded and need not be
    // an image.
    if (input.datafile) return input.data;
    const Buffer source = loadentry(model);
    const std::optional<shpiheader> header = readshpiheader({source.data(), source.size()});
    const PixelFormatInfo* format = header ? pixelformat(header->type) : nullptr;
    if (!format) fatalerror("SHPI entry '%s' is not an image record", model.name.c_str());
    std::size_t attached = header->attachedfield();
    // An offset at or past the record's end is reported and then treated as 0, which from here on
    // means that no block is attached.
    if (attached >= source.size()) {
        report.corruptpaletteoffset(attached, source.size());
        attached = 0;
    }
    const std::size_t blocksize = attached ? source.size() - attached : 0;
    if (input.width != header->width || input.height != header->height)
        report.sizemismatch(header->width, header->height, input.width, input.height);

    const std::size_t pixelsize = pixelbytes(*format, input.width, input.height);
    // Padding the pixels to a multiple of 4 comes before the block is placed: 10 bytes of pixels
    // take 12, and the block starts right after them.
    const std::size_t recordsize = std::size_t(round4(pixelsize)) + shpirec::headersize;
    Buffer out(recordsize + blocksize, 0);
    // The new header keeps the model's attached distance unless a block follows the new pixels,
    // and its bytes 8 to 15 as they stand.
    ByteWriter record(out, 0);
    shpiheader{std::uint8_t(header->type & shpitype::typebits), blocksize ? std::int32_t(recordsize) : header->attached,
               input.width, input.height}
        .write(record);
    // Done after the header is written, so that the model's bytes win over whatever the write put
    // there.
    std::copy_n(source.begin() + 8, 8, out.begin() + 8);
    if (blocksize)
        std::copy(source.begin() + static_cast<long>(attached), source.end(),
                  out.begin() + static_cast<long>(recordsize));

    // The palette record the colour work reads and writes, and its real size.
    std::uint8_t* palrecord = nullptr;
    // `palrecord` points into `out`, `found` or `external`, so all three must live as long as it
    // is used. Only a palette inside `out` becomes part of the returned record; changes to the
    // other two stay in local copies.
    std::size_t palrecordsize = 0;
    std::size_t palettesize = blocksize;
    Buffer found;
    Buffer external;
    // An attached block of this one type is carried over but not used as a palette, so an indexed
    // picture goes on to search the directory.
    if (blocksize && source[attached] != shpitype::indexed8bgra) {
        palrecord = out.data() + recordsize;
        palrecordsize = blocksize;
    }
    if (format->indexed && !palrecord) {
        Palette palette{};
        int bytesread = 0;
        if (findpalette(model, directory, palette, bytesread)) {
            // A full palette record (type 0xFF, count 1) holding the palette found.
            found.assign(shpirec::headersize, 0);
            ByteWriter palwriter(found, 0);
            shpiheader{shpitype::fullpalette, 0, 1, 0}.write(palwriter);
            found.insert(found.end(), palette.begin(), palette.end());
            palrecord = found.data();
            palrecordsize = found.size();
            // The record built above holds the whole palette array, while this keeps the number of
            // bytes really read.
            palettesize = static_cast<std::size_t>(bytesread);
        } else {
            report.nopalette();
        }
        // Coming after the search, an external palette takes precedence over one found in the
        // directory. An attached palette precedes both, as this branch is then not entered.
        if (!extpalette.empty()) {
            report.externalpalette();
            external = extpalette;
            palrecord = external.data();
            palrecordsize = external.size();
        }
    }

    if (format->indexed && palettesize > 0 && palrecord) {
        const Buffer oldindices = modelindices(source, *header);
        // `bs` is the background index of the model and `bn` that of the new picture. The tests
        // keep guessbackground inside the decoded plane; a short plane or an empty picture gives
        // 0.
        const std::uint8_t bs = oldindices.size() >= static_cast<std::size_t>(header->width) * header->height &&
                                        header->width > 0 && header->height > 0
                                    ? guessbackground(oldindices.data(), header->width, header->height)
                                    : 0;
        const std::uint8_t bn = guessbackground(input.index.data(), input.width, input.height);
        const bool transparency = flags & shpitransparency;
        if (flags & shpinewpalette) {
            report.newpalette();
            if (transparency && bs != bn) {
                // Indices and palette entries are swapped together, so the picture looks the same
                // while its background takes the model's index. With bs 0 and bn 5, pixels of 0
                // become 5 and those of 5 become 0, and the next line exchanges the four bytes of
                // both entries.
                for (auto& p : input.index) p = p == bs ? bn : p == bn ? bs : p;
                for (int c = 0; c < 4; ++c) std::swap(input.palette[4 * bs + c], input.palette[4 * bn + c]);
            }
            writepalette(palrecord, palrecordsize, input.palette);
        } else {
            Palette sourcepal{};
            readpalette(sourcepal, palrecord, palrecordsize);
            // Equal palettes skip the mapping, so the indices keep their exact values.
            if (sourcepal != input.palette) {
                report.remapping();
                // A 4-bit record can name only the first 16 entries.
                Palmap map(sourcepal.data(), format->bitsperpixel == 4 ? 16 : 256, 4, bs);
                std::uint8_t remap[256];
                // Each palette entry is matched once, which leaves a table lookup per pixel.
                for (int i = 0; i < 256; ++i)
                    remap[i] = static_cast<std::uint8_t>(
                        map.palmapcolor(input.palette[4 * i], input.palette[4 * i + 1], input.palette[4 * i + 2]));
                // With transparency the background goes to the model's background index whatever
                // its colour. With bn 5 and bs 0, a pixel of 5 becomes 0 and a pixel of 7 becomes
                // remap[7].
                for (auto& p : input.index) p = transparency && p == bn ? bs : remap[p];
            }
            for (int i = 0; i < 256; ++i) {
                std::uint8_t& a = sourcepal[4 * i + 3];
                // Without transparency every entry becomes opaque. With it, an alpha of 0 and the
                // alpha of entry `bs` stay as they are, and the rest become 255: 128 is kept at
                // `bs` but raised elsewhere.
                if (!transparency || (a != 0 && i != bs)) a = 255;
            }
            writepalette(palrecord, palrecordsize, sourcepal);
        }
    }
    // Must follow the colour work, which rewrites `input.index` in place.
    const Buffer pixels = encodepixels(header->type, input.width, input.height, input.index, input.rgb, input.alpha);
    // The limit keeps the pixels out of the padding and the attached block; a shorter result
    // leaves zeros behind it.
    std::copy_n(pixels.begin(), std::min(pixels.size(), pixelsize), out.begin() + shpirec::headersize);
    return out;
}

std::vector<decodedimage> readitems(const std::vector<std::string>& args, std::size_t first, ListDir& source,
                                    ShpiBuildReport& report) {
    report.readinginputs();
    std::vector<decodedimage> inputs;
    std::size_t i = first;
    while (i + 1 < args.size()) {
        decodedimage item;
        item.path = args[i];
        item.shpiname = args[i + 1];
        // The file's name alone decides between image and data. A file named as an image that
        // can't be decoded is refused, not taken as data.
        const bool image = imageformatbyname(item.path) != imageformat::unknown;
        if (item.shpiname.size() > 4) fatalerror("SHPI-name '%s' too long (>4)", item.shpiname.c_str());
        Buffer bytes;
        if (!loadfile(item.path, bytes))
            fatalerror("couldn't open %s '%s'\n", image ? "image" : "data", item.path.c_str());
        // Taken now because `bytes` may be moved from below.
        const std::size_t filesize = bytes.size();
        if (image) {
            if (!decodeimage(item, bytes.data(), bytes.size()))
                fatalerror("unsupported or corrupt image '%s'", item.path.c_str());
            fillimageplanes(item);
        } else {
            item.datafile = true;
            item.data = std::move(bytes);
        }
        // The source's entries decide how the arguments are grouped. If it holds "ab01" but not
        // "new1", then "a.bmp ab01 b.bmp new1 ab01" is read as a group of two and a group of
        // three. A name already present thus takes no third argument; one given would be read as
        // the next file.
        if (findentry(source, item.shpiname)) {
            item.origshpiname = item.shpiname;
            i += 2;
        } else {
            if (i + 2 >= args.size())
                fatalerror("expected original SHPI-name because '%s' not found", item.shpiname.c_str());
            item.origshpiname = args[i + 2];
            if (item.origshpiname.size() > 4)
                fatalerror("original SHPI name too long ('%s')\n", item.origshpiname.c_str());
            if (!findentry(source, item.origshpiname))
                fatalerror("original SHPI name '%s' not in pack file\n", item.origshpiname.c_str());
            i += 3;
        }
        report.inputread(item, filesize);
        inputs.push_back(std::move(item));
    }
    if (inputs.empty()) fatalerror("no datafiles or images found");
    return inputs;
}

std::vector<shpiitem> buildshpi(ListDir& source, std::vector<decodedimage>& inputs, const std::string& outname,
                                int& flags, const Buffer& extpalette, ShpiBuildReport& report) {
    report.buildingfile(outname);
    std::vector<shpiitem> items;
    int copied = 0, replaced = 0, added = 0;
    // The source's order sets the order of the new file, and inputs sharing a model follow their
    // argument order.
    for (listentry& entry : source.entries) {
        bool replacedentry = false;
        for (decodedimage& input : inputs) {
            if (!samename(input.origshpiname, entry.name)) continue;
            if (samename(input.shpiname, input.origshpiname)) {
                // The replacement takes the source entry's own spelling of the name.
                input.shpiname = entry.name;
                report.replacing(entry.name, input);
                replacedentry = true;
                ++replaced;
            } else {
                report.adding(input);
                ++added;
            }
            items.push_back({input.shpiname, convertitem(entry, source, input, flags, extpalette, report)});
        }
        // Only a replacement drops the original. When "new1" is merely added on the model "ab01",
        // the items are "new1" and then "ab01", counted as one added and one copied.
        if (replacedentry) continue;
        items.push_back({entry.name, loadentry(entry)});
        ++copied;
        report.copying(entry.name);
    }
    if (source.container->decompressed) flags |= shpicompress;
    report.built(copied, replaced, added, source.container->decompressed);
    return items;
}

std::optional<BuiltShpi> makeshpi(const std::vector<std::string>& args, const std::string& directory, int flags,
                                  const std::string& outname, const Buffer& extpalette, int transparency,
                                  ShpiBuildReport& report) {
    std::string path = directory;
    // A separator is added only where one is missing: "C:\packs" and "a.fsh" give
    // "C:\packs\a.fsh", while "C:" gives "C:a.fsh".
    if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
    if (!args.empty()) path += args[0];
    if (path.empty()) fatalerror("corrupt pack-file name\n");
    report.scanningsource();
    // The entries must keep their stored order, because buildshpi lays out the new file in the
    // order it finds them.
    std::optional<OpenedPack> pack = openpack(path, keeporder);
    if (!pack) return std::nullopt;
    ListDir& source = *pack->dir;
    if (source.format != packkind::shpi) fatalerror("'%s' is not an SHPI file", path.c_str());
    const Buffer container = loadentry(*source.container);
    // The source's id is carried over to the new file; a container shorter than the header gives
    // an empty one.
    const std::string directoryid =
        container.size() >= ShpiFileHeader::size ? ShpiFileHeader::read({container.data(), container.size()}).id : "";
    closedirfiles(source);
    BuiltShpi result;
    result.outname = outname.empty() ? (args.size() > 1 ? args[1] : "") : outname;
    std::vector<decodedimage> inputs = readitems(args, outname.empty() ? 2 : 1, source, report);
    closedirfiles(source);
    flags |= transparency;
    // Must run before shpibytes, since it may set `shpicompress` in `flags`, which decides whether
    // the bytes are compressed.
    std::vector<shpiitem> items = buildshpi(source, inputs, result.outname, flags, extpalette, report);
    closedirfiles(source);
    result.bytes = shpibytes(items, directoryid, flags);
    return result;
}

} // namespace nardex
