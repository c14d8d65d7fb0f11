// jackprobe: tells which switch, switch port and VLAN this computer is plugged into,
// from the LLDP and CDP frames of the link.

#include <string>
#include <vector>

#include "jackprobe/run.h"
#include "jackprobe/standard_streams.h"

int main(int argc, char** argv) {
    jackprobe::useBinaryStandardStreams();
    jackprobe::letClosedPipesFailWrites();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return jackprobe::run(args);
}
