// The demo game: a game folder (its name has a blank) with a four-letter data folder holding the
// game files the main program reads and patches, kit archives and minikit packs. Also the fixture
// factory of end-to-end tests.
#pragma once

#include <cstdint>
#include <string>

namespace demogame {

constexpr const char* gamefoldername = "Demo Game";
constexpr const char* datafoldername = "data";

constexpr std::size_t fattableat = 51020; // fifa.fat: 20-byte records from here
constexpr std::size_t fatrecords = 600;
constexpr std::size_t drcscrbigsize = 6432;
constexpr std::size_t drcscrbinsize = 5088;

struct Options {
    std::uint64_t archivemib = 4; // filler in each kit archive, in MiB
    bool kittablelast = false;    // fifa.db with its kit table at the end (else followed by another table)
};

// Writes the demo game under `parent`; gives the data folder's path.
std::string writeDemoGame(const std::string& parent, const Options& options);

} // namespace demogame
