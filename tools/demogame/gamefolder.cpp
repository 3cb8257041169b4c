// Builds every file of the demo game. Archives are written member by member through the pack
// library's BIG writer; filler members are generated while they are written, never held whole.
#include "gamefolder.h"

#include "gameformats/bigfiles.h"
#include "gameformats/demoteams.h"
#include "gameformats/fifadb.h"
#include "gameformats/fshlayout.h"
#include "gameformats/kitnames.h"
#include "gameformats/rendererrequest.h"
#include "host/host.h"
#include "kitart/kitart.h"
#include "tools/toolmain.h"

#include <filesystem>
#include <span>

namespace demogame {

using kittools::Bytes;
namespace fs = std::filesystem;

namespace {

// Deterministic bytes for filler and opaque game data.
struct Noise {
    std::uint64_t state;
    std::uint8_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint8_t>(state);
    }
};

Bytes noise(std::size_t size, std::uint64_t seed) {
    Noise n{seed * 0x9E3779B97F4A7C15ull + 1};
    Bytes out(size);
    for (auto& b : out) b = n.next();
    return out;
}

// A member without data: its bytes are generated from its name when written.
nardex::packentry filler(std::string name, std::uint64_t size) {
    nardex::packentry e;
    e.name = std::move(name);
    e.size = size;
    return e;
}

bool writeMember(const nardex::packentry& e, nardex::PackSink& out) {
    if (e.data) return kittools::memberData(e, out);
    Noise n{std::hash<std::string>{}(e.name) | 1};
    Bytes chunk(1 << 16);
    for (std::uint64_t left = e.size; left > 0;) {
        const std::size_t count = std::size_t(std::min<std::uint64_t>(left, chunk.size()));
        for (std::size_t i = 0; i < count; ++i) chunk[i] = n.next();
        out.write(chunk.data(), count);
        left -= count;
    }
    return true;
}

// fifa.fat: opaque bytes, then 20-byte records; every third starts 50 57 01 (patched at start-up),
// the others carry near misses the patch must leave alone.
Bytes fifaFat() {
    Bytes fat = noise(fattableat + fatrecords * 20, 1);
    for (std::size_t r = 0; r < fatrecords; ++r) {
        std::uint8_t* rec = &fat[fattableat + r * 20];
        static const std::uint8_t heads[3][3] = {{0x50, 0x57, 0x01}, {0x50, 0x57, 0x02}, {0x51, 0x57, 0x01}};
        std::copy(heads[r % 3], heads[r % 3] + 3, rec);
    }
    return fat;
}

// cmn/fifa.db: a 64-byte header with the kit table offset at 44 and the next table's at 48, a
// first table, the kit table (count, 6 bytes, 32-byte records) and, in the inner layout, a
// following table.
Bytes fifaDb(bool kittablelast) {
    Bytes kittable(kittools::KitTableHeader::size, 0);
    std::uint32_t count = 0;
    for (const auto& team : kittools::demoTeams()) {
        if (team.name == "Referee Kit") continue;
        std::vector<int> codes = {0, 1};
        if (team.id % 2 == 1) codes.push_back(3);
        if (team.id > 20) codes.push_back(2);
        std::sort(codes.begin(), codes.end());
        for (int code : codes) {
            Bytes rec = noise(kittools::KitRecord::size, std::uint64_t(team.id) * 16 + code);
            kittools::ByteWriter w(rec, 0);
            kittools::KitRecord{std::uint32_t(team.id), std::uint32_t(code)}.write(w);
            kittable.insert(kittable.end(), rec.begin(), rec.end());
            ++count;
        }
    }
    kittools::ByteWriter table(kittable, 0);
    kittools::KitTableHeader{count}.write(table);
    table.at(kittools::KitTableHeader::countat + 2).field("KITS", 6);
    const Bytes first = noise(400, 2);
    const Bytes next = noise(300, 3);
    Bytes db = noise(64, 4);
    kittools::ByteWriter(db, 0).bytes("LWDEMODB");
    db.insert(db.end(), first.begin(), first.end());
    std::size_t kitat, nextat;
    if (kittablelast) {
        nextat = db.size();
        db.insert(db.end(), next.begin(), next.end());
        kitat = db.size();
        db.insert(db.end(), kittable.begin(), kittable.end());
    } else {
        kitat = db.size();
        db.insert(db.end(), kittable.begin(), kittable.end());
        nextat = db.size();
        db.insert(db.end(), next.begin(), next.end());
    }
    kittools::ByteWriter header(db, 0);
    kittools::FifaDbHeader{std::uint32_t(kitat), std::uint32_t(nextat)}.write(header);
    db[kittools::FifaDbHeader::kittableat + 3] = 0x11;
    db[kittools::FifaDbHeader::nexttableat + 3] = 0x22;
    return db;
}

Bytes script(std::size_t size, std::uint64_t seed, std::span<const std::size_t> offsets, std::uint8_t value) {
    Bytes bytes = noise(size, seed);
    for (std::size_t at : offsets) bytes[at] = value;
    return bytes;
}

Bytes kitTexture(const kittools::DemoTeam& team, int code, bool big) {
    const auto layout = kittools::gameKitLayout(big);
    const int variant = code == 1 ? 1 : code == 2 ? 2 : code == 3 ? 3 : 0;
    const auto picture = kittools::toRgba(kittools::drawKitTexture(team, variant, layout.width, layout.height));
    return kittools::buildKitTexture(layout, kittools::compressDxt1Chain(picture),
                                     std::to_string(10000000 + team.id * 10 + code));
}

void writeKitArchives(const std::string& data, std::uint64_t fillermib) {
    std::vector<nardex::packentry> archives[2];
    const auto slot = [](const char* name) { return std::string(name) == kittools::kitarchives[0] ? 0 : 1; };
    for (const auto& team : kittools::demoTeams())
        for (const auto& kit : team.archived)
            archives[slot(kittools::demoArchiveFor(kit.code, team.id))].push_back(
                kittools::bigMember(kittools::kitTextureName(kit.code, team.id), kitTexture(team, kit.code, kit.big)));
    const kittools::DemoTeam referee = kittools::demoTeams().back();
    for (int id : kittools::demoRefereeKits())
        archives[1].push_back(
            kittools::bigMember(kittools::kitTextureName(kittools::refereecode, id), kitTexture(referee, 0, false)));
    for (int a = 0; a < 2; ++a) {
        // Filler in members of 1 MiB at most, named like the game's other assets.
        const std::uint64_t total = fillermib << 20;
        for (std::uint64_t at = 0, i = 0; at < total; ++i) {
            const std::uint64_t size = std::min<std::uint64_t>(total - at, (1 << 20) - 4096 + (i * 977) % 4096);
            archives[a].push_back(filler("data/sceneassets/stadium/asset" + std::to_string(i) + ".bin", size));
            at += size;
        }
        kittools::writeBigFile(data + "/" + kittools::kitarchives[a], archives[a], writeMember);
    }
}

// kits.big: one pack per team, "data/gui/kits/k<id>.big", each holding k<id>.fsh (two or three
// 32-bit minikit records 131200 apart) and the layout members .o, .apt, .const.
void writeMinikits(const std::string& data) {
    std::vector<nardex::packentry> packs;
    for (const auto& team : kittools::demoTeams()) {
        if (team.minikits == 0) continue;
        static const char* names[] = {"1   ", "4   ", "7   "};
        std::vector<kittools::CollectionImage> images;
        for (int n = 0; n < team.minikits; ++n)
            images.push_back({names[n], kittools::toRgba(kittools::drawMinikit(team, n == 2 ? 3 : n))});
        const std::string k = "k" + std::to_string(team.id);
        const std::vector<nardex::packentry> members = {
            kittools::bigMember(k + ".fsh", kittools::buildBgraCollection(images, 48, kittools::fsh::minikitstride)),
            kittools::bigMember(k + ".o", noise(600 + team.id, 10 + team.id)),
            kittools::bigMember(k + ".apt", noise(1200, 20 + team.id)),
            kittools::bigMember(k + ".const", noise(96, 30 + team.id)),
        };
        packs.push_back(kittools::bigMember("data/gui/kits/" + k + ".big", kittools::bigBytes(members)));
    }
    kittools::writeBigFile(data + "/gui/kits/kits.big", packs);
}

} // namespace

std::string writeDemoGame(const std::string& parent, const Options& options) {
    const std::string data = parent + "/" + gamefoldername + "/" + datafoldername;
    fs::create_directories(data + "/cmn/be");
    fs::create_directories(data + "/gui/kits");
    kittools::saveWholeFile(data + "/fifa.fat", fifaFat());
    kittools::saveWholeFile(data + "/cmn/fifa.db", fifaDb(options.kittablelast));
    namespace script = kittools::drcscript;
    kittools::saveWholeFile(data + "/cmn/be/drcscr.big",
                            demogame::script(drcscrbigsize, 5, script::kitclassoffsets, script::normalkit));
    kittools::saveWholeFile(data + "/cmn/be/drcscr.bin",
                            demogame::script(drcscrbinsize, 6, script::viewoffsets, script::front));
    writeKitArchives(data, options.archivemib);
    writeMinikits(data);
    return data;
}

} // namespace demogame
