// The face tool ("-face"): player faces and photos for NHL 98 to NHL 2001. Each face file is
// built from face 1's file of the game with the new picture in its place, and the files go into
// the game's face pack and its large and small photo packs.
#pragma once

#include "host/files.h"

#include <optional>
#include <string>
#include <vector>

namespace nardex {

// Game versions, by the year in their names.
enum class FaceVersion { nhl98 = 98, nhl99 = 99, nhl2000 = 2000, nhl2001 = 2001 };

// Kinds of face file; `facesecond` with `facegame` is the second in-game face of NHL 99.
enum FaceKind { facegame = 0, facelarge = 1, facesmall = 2, facesecond = 0x80 };

// scanfaces flags: which steps have pictures.
enum FaceFlags { flaggame = 1, flaglarge = 2, flagsmall = 4 };

struct FaceNamePair {
    std::string file;  // the face file, an SHPI file
    std::string entry; // its entry that holds the picture
};

// facenames: file and entry names of a face number for its kind and version; none for another
// version.
std::optional<FaceNamePair> facenames(int kind, FaceVersion version, long number);

// The game's face pack, found by the first of the four games' face packs that exists.
struct FacePack {
    FaceVersion version{};
    std::string folder; // "required" or "gamedata", as printed
    std::string file;   // "FACES.VIV" etc., as printed
    std::string path;   // the pack as found on disk
};

// Looks under the game folder (names matched without regard to case); none when no face pack
// is there.
std::optional<FacePack> findfacepack(const std::string& gamefolder);

// findimagefile: the picture file `name` with the first of ".png", ".pcx", ".jpg", ".gif",
// ".bmp" that exists.
std::optional<std::string> findimagefile(const std::string& name);

// The pictures found for one face number.
struct FacePictures {
    long number = 0;
    std::optional<std::string> game, large, small;
    bool smallwarned = false; // the scan printed the missing small photo's warning
};

struct FaceScan {
    int flags = 0;
    std::vector<FacePictures> faces;
};

// scanfaces: looks for each number's pictures ("G%04ld", "L%04ld", "S%04ld") and prints a
// warning for each that is missing; a large photo stands in for a missing small one. Fatal "too
// long filename ('%s')\n" for a number of more than four characters.
FaceScan scanfaces(const std::vector<std::string>& numbers);

// facepalette: the palette record (type 0x24, 256 entries of red, green, blue) for NHL 99's
// second in-game face: a grey ramp and seven skin-tone ramps of 32 entries each.
Buffer facepalette();

} // namespace nardex
