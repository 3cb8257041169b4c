// The common edge of the stand-in programs: runs a program's body, turning any failure into one
// line on standard error and a non-zero exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kittools {

// A failure the program reports as it stands.
struct ToolError {
    std::string message;
};

// Runs `body` with the operating system's file services installed; prints "NAME: message" and
// gives 1 for a ToolError, a fatal error of the pack library or any other exception.
int runToolBody(const char* name, const std::function<int()>& body);

} // namespace kittools

namespace kittools {

// The words after the program name. Empty words, which a launcher gives for a doubled blank in
// its command text ("patcher.exe  -file"), are dropped, so every stand-in reads them alike.
std::vector<std::string> toolWords(int argc, char** argv);

// Writes a whole file through a temporary file beside it, so a failed write leaves no half file
// and no changed original.
void saveWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Reads a whole file; a ToolError naming it when it cannot be read.
std::vector<std::uint8_t> loadWholeFile(const std::string& path);

} // namespace kittools
