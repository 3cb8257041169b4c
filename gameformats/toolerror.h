// The failure the game-format code throws and the stand-in programs report as it stands.
#pragma once

#include <string>

namespace kittools {

// A failure the program reports as it stands.
struct ToolError {
    std::string message;
};

} // namespace kittools
