// The non-picture data files shipped beside the programs: kit texture templates, DDS templates,
// the kit record template, the team list and the minikit templates. Each is built by code here.
#pragma once

#include "gameformats/byteblocks.h"

#include <string>
#include <vector>

namespace lwdata {

struct DataFile {
    std::string path; // relative to the program folder
    kittools::Bytes bytes;
};

std::vector<DataFile> gameFiles();

// The kit record template: team id 0, kit type 0 (home), then fixed colour and style fields.
kittools::Bytes adkitRecord();

} // namespace lwdata
