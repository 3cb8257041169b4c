// Commands whose handlers are not built yet answer with the tool's "not implemented yet" line.
#include "commands/handlers.h"
#include "host/host.h"

namespace nardex {

namespace {
bool notyet() {
    printmsg("not implemented yet\n");
    return false;
}
} // namespace

bool addfaces(const std::string&, const Words&, const CommandOptions&) { return notyet(); }

} // namespace nardex
