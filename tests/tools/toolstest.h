// Helpers of the stand-in program tests: files, scratch folders and running a program as a child.
#pragma once

#include "bytes.h"

#include <string>
#include <vector>

kittools::Bytes readfile(const std::string& path);
void writefile(const std::string& path, const kittools::Bytes& bytes);
bool exists(const std::string& path);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct RunResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string output;  // standard output and error together
};

// Runs the program with these words in `folder` and waits for it.
RunResult runprogram(const std::string& program, const std::vector<std::string>& args, const std::string& folder);
