// The command line of nardex: option words, the command table and the exit status.
#pragma once

#include <string>
#include <vector>

namespace nardex {

// Exit statuses: success; a command that did not do what it was asked (a fatal error, an input
// that could not be opened or scanned, nothing matched, a command not built); an unknown command
// or missing words.
enum class ExitStatus { ok = 0, failed = 1, usage = 2 };

// Runs one command line (words[0] is the program name) against the installed host table.
int runcommandline(const std::vector<std::string>& words);

} // namespace nardex
