// The leagues' referee kits.
#include "core/refereekits.h"

namespace lw {

// The rows run in ascending id order, so one league's kits stand apart; the size 15 is repeated in
// the header's declaration and has to change with it.
const RefereeKit refereeKits[15] = {
    {"Calcio 1", 6000},        {"LNF France 1", 6001},    {"Premier League 1", 6003}, {"Internacional 1", 6004},
    {"LFP Spain 1", 6006},     {"LNF France 2", 6007},    {"Bundesliga", 6008},       {"Premier League 2", 6069},
    {"Internacional 2", 6077}, {"Internacional 3", 6078}, {"LFP Spain 2", 6100},      {"Internacional 4", 6444},
    {"Internacional 5", 6445}, {"Calcio 2", 6700},        {"Internacional 6", 6701},
};

} // namespace lw
