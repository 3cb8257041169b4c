// Kit texture names.
#include "gameformats/kitnames.h"

namespace kittools {

// Joins code and id into a file name: 5 and 12 make it end in 5_0_12.fsh.
std::string kitTextureName(int code, int id) {
    return "playerkittexobj.texobj463104248046875__texture23__" + std::to_string(code) + "_0_" + std::to_string(id) +
           ".fsh";
}

} // namespace kittools
