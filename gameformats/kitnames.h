// Names and places of kit textures in a game folder, as the main program derives them: the texture
// name of a kit code and id, and the two archives of the data folder that hold the game's kits.
#pragma once

#include <string>

namespace kittools {

// "playerkittexobj.texobj463104248046875__texture23__" + code + "_0_" + id + ".fsh"
std::string kitTextureName(int code, int id);

// The kit archives of the data folder, in the order they are searched.
constexpr const char* kitarchives[] = {"zdata_04.big", "zdata_05.big"};

// Kit codes by kit type: home 0, away 1, goalkeeper 2, third 3, referee 5, training 6.
constexpr int refereecode = 5;

} // namespace kittools
