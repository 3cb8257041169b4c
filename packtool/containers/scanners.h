// Pack directories: recognising a container by its first bytes, reading its format's own
// directory into `listentry` records, sorting them, and opening a path that names a file or
// containers nested inside it ("outer.big\inner.big").
#pragma once

#include "containers/listentry.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace nardex {

// loaddir/openpack flag: keep the container's own directory order (no sorting).
constexpr unsigned keeporder = 2;

// Recognises the container and scans its directory; the directory becomes the container's
// children. None when the container cannot be opened, is no pack the scanners know, or its
// directory is corrupt (counts that do not fit, names or members running past its end). The
// container stays open.
ListDir* scancontainer(listentry& container, unsigned flags);

// A directory whose counts, names or extents do not fit its container. The scanners catch it; one
// that escapes reaches the command edge as any other error.
struct CorruptDirectory : std::runtime_error {
    CorruptDirectory() : std::runtime_error("corrupt pack directory") {}
};

// Sorts by name without regard to case, with the exact outcome of an exchange sort (for each
// entry, every later entry whose name compares smaller is swapped with it).
void sortentries(std::vector<listentry>& entries);

// scancontainer, then sorting unless flags hold keeporder.
ListDir* loaddir(listentry& container, unsigned flags);

// A pack opened by path: the root owns every directory scanned below it.
struct OpenedPack {
    std::unique_ptr<listentry> root; // the file on disk
    ListDir* dir = nullptr;          // the innermost directory the path names
};

// Opens "file" or "file\inner\deeper": prints "pack file '%s' opened\n"; fatal "couldn't open
// pack file '%s'\n" when no file is found after cutting every "\"; prints why and gives none when
// a level cannot be scanned or an inner name is missing. Every level is closed again on return.
std::optional<OpenedPack> openpack(const std::string& path, unsigned flags);

} // namespace nardex
