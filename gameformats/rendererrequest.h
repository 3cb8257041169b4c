// What the renderer stand-in is asked to show: read from the preview command line the main program
// builds, and from the two renderer script files it writes its view and kit class into.
#pragma once

#include "gameformats/byteblocks.h"

#include <optional>
#include <string>
#include <vector>

namespace kittools {

struct RendererRequest {
    std::optional<int> hometeam;   // "home_team="
    std::optional<int> homekit;    // "Home_kit=": a kit code, none when empty
    std::optional<int> refereekit; // "REF_KIT_OVERRIDE="
    int width = 800;               // "RESOLUTION=WxHxBITS"
    int height = 600;
    bool windowed = false; // the word "windowed"
};

// Reads the words it knows (keys without regard to case) and ignores every other word.
RendererRequest parseRendererArgs(const std::vector<std::string>& words);

// The renderer's script files: the view is the byte at each of `viewoffsets` in cmn/be/drcscr.bin,
// the kit class the byte at each of `kitclassoffsets` in cmn/be/drcscr.big; the renderer reads
// the first of each.
namespace drcscript {
constexpr std::size_t viewoffsets[] = {5056, 5076};
constexpr std::size_t kitclassoffsets[] = {1549, 3173, 4797, 6421};
constexpr std::size_t viewat = viewoffsets[0];
constexpr std::size_t kitclassat = kitclassoffsets[0];
constexpr int front = 143, back = 144, side = 159, closeup = 145;
constexpr int normalkit = 1, goalkeeperkit = 2, refereekit = 3;
} // namespace drcscript

// The byte at `at`, or none when the file is too short.
std::optional<int> scriptByte(const Bytes& file, std::size_t at);

// Which texture the request names: code 5 and the referee kit id for the referee class, else the
// home kit's code (home when none) and the home team. None when the ids it needs are missing.
std::optional<std::string> requestedTexture(const RendererRequest& request, int kitclass);

const char* viewName(int view);

} // namespace kittools
