// Small pieces shared by the directory scanners.
#pragma once

#include "containers/listentry.h"

#include <memory>
#include <string>

namespace nardex {

inline std::unique_ptr<ListDir> newdir(listentry& container, packkind format) {
    auto dir = std::make_unique<ListDir>();
    dir->container = &container;
    dir->format = format;
    return dir;
}

// A plain member: the container's path, type "----", no picture size.
inline listentry& addentry(ListDir& dir, std::string name, std::uint64_t offset, std::uint64_t size) {
    listentry& e = dir.entries.emplace_back();
    e.path = dir.container->path;
    e.name = std::move(name);
    e.type = "----";
    e.offset = offset;
    e.size = size;
    return e;
}

} // namespace nardex
