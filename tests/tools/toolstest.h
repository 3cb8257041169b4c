// Helpers of the stand-in program tests: files, scratch folders and running a program as a child.
#pragma once

#include "gameformats/byteblocks.h"

#include <string>
#include <vector>

kittools::Bytes readfile(const std::string& path);
void writefile(const std::string& path, const kittools::Bytes& bytes);
bool exists(const std::string& path);

struct RunResult {
    int status = -1;    // exit status, or -1 when the program did not exit normally
    std::string output; // standard output and error together
};

// Runs the program with these words in `folder` and waits for it.
RunResult runprogram(const std::string& program, const std::vector<std::string>& args, const std::string& folder);

// The demo game, generated once per test run (1 MiB of filler per archive); gives its data folder.
// Tests that change its files copy them first.
const std::string& demodatafolder();
