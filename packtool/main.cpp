// Console entry of nardex, the EA pack and image tool.
#include "commands/commandline.h"
#include "host/host.h"

int main(int argc, char** argv) {
    nardex::installsys();
    return nardex::runcommandline(std::vector<std::string>(argv, argv + argc));
}
