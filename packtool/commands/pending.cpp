// Commands whose handlers are not built yet answer with the tool's "not implemented yet" line.
#include "commands/handlers.h"
#include "host/host.h"

namespace nardex {

namespace {
void notyet() { printmsg("not implemented yet\n"); }
} // namespace

void listpack(const std::string&) { notyet(); }
void extractentries(const std::string&, const Words&, bool, int) { notyet(); }
void updatepack(const std::string&, const Words&, bool) { notyet(); }
void deletefiles(const std::string&, const Words&) { notyet(); }
void replaceimages(const Words&, bool, const CommandOptions&) { notyet(); }
void createshpi(const Words&, int, const CommandOptions&) { notyet(); }
void makepatch(const Words&) { notyet(); }
void addfaces(const std::string&, const Words&, const CommandOptions&) { notyet(); }

} // namespace nardex
