// Commands whose handlers are not built yet answer with the tool's "not implemented yet" line.
#include "commands/handlers.h"
#include "host/host.h"

namespace nardex {

namespace {
void notyet() { printmsg("not implemented yet\n"); }
} // namespace

void makepatch(const Words&) { notyet(); }
void addfaces(const std::string&, const Words&, const CommandOptions&) { notyet(); }

} // namespace nardex
