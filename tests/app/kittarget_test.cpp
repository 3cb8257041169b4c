// Kit target selection: archive and texture name from the main window's choice.
#include "core/kittarget.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace lw;

namespace {
// Checks SelectKitTarget, which turns a choice of team, kit type and referee kit into an archive
// name and a texture name, or into a refusal. The texture name is this prefix, a type code, _0_,
// an id and .fsh; the id is the team's, or the referee kit's when the referee flag is set. The
// archive depends on the team, in places also on the kit type and the caller, and for team 30 on a
// lookup passed as the third argument.
const QString prefix = "playerkittexobj.texobj463104248046875__texture23__";
}

// The type codes are 0 home, 1 away, 2 goalkeeper, 3 third and 6 training, with 5 for a referee
// kit. The rows for teams up to 28 expect zdata_04.big and those from 31 zdata_05.big. Team 29 is
// split: its away kit is in zdata_05.big, its home, third and goalkeeper kits in zdata_04.big.
TEST(KitTarget, ArchiveAndNameFollowTheChoice) {
    struct Case {
        const char* what;
        // In order: team, kit type, referee flag, referee kit. Empty braces stand for something
        // not chosen.
        KitChoice choice;
        KitCaller caller;
        const char* bigFile;
        QString texture;
    };
    const KitCaller make = KitCaller::MakeKit, preview = KitCaller::Preview, exportKit = KitCaller::Export;
    // Outside export, a referee kit is still filed by team and type: team 29 with Away gives
    // zdata_05.big, with Home zdata_04.big, although the type no longer shows in the name. Export
    // takes zdata_05.big whatever the team, so it works with none chosen.
    const std::vector<Case> cases = {
        {"away kit of team 29", {29, KitType::Away, false, {}}, make, "zdata_05.big", prefix + "1_0_29.fsh"},
        {"home kit of team 29", {29, KitType::Home, false, {}}, make, "zdata_04.big", prefix + "0_0_29.fsh"},
        {"third kit of team 29", {29, KitType::Third, false, {}}, preview, "zdata_04.big", prefix + "3_0_29.fsh"},
        {"goalkeeper kit of team 29",
         {29, KitType::Goalkeeper, false, {}},
         exportKit,
         "zdata_04.big",
         prefix + "2_0_29.fsh"},
        {"team 28 home", {28, KitType::Home, false, {}}, make, "zdata_04.big", prefix + "0_0_28.fsh"},
        {"team 28 away", {28, KitType::Away, false, {}}, make, "zdata_04.big", prefix + "1_0_28.fsh"},
        {"team 28 third", {28, KitType::Third, false, {}}, preview, "zdata_04.big", prefix + "3_0_28.fsh"},
        {"team 28 training", {28, KitType::Training, false, {}}, exportKit, "zdata_04.big", prefix + "6_0_28.fsh"},
        {"team 28 goalkeeper", {28, KitType::Goalkeeper, false, {}}, make, "zdata_04.big", prefix + "2_0_28.fsh"},
        {"team 31 home", {31, KitType::Home, false, {}}, make, "zdata_05.big", prefix + "0_0_31.fsh"},
        {"team 31 away", {31, KitType::Away, false, {}}, preview, "zdata_05.big", prefix + "1_0_31.fsh"},
        {"team 31 third", {31, KitType::Third, false, {}}, exportKit, "zdata_05.big", prefix + "3_0_31.fsh"},
        {"team 31 training", {31, KitType::Training, false, {}}, make, "zdata_05.big", prefix + "6_0_31.fsh"},
        {"team 31 goalkeeper", {31, KitType::Goalkeeper, false, {}}, preview, "zdata_05.big", prefix + "2_0_31.fsh"},
        {"training kit of team 7", {7, KitType::Training, false, {}}, make, "zdata_04.big", prefix + "6_0_7.fsh"},
        {"referee wins over the kit type",
         {12, KitType::Goalkeeper, true, 113},
         make,
         "zdata_04.big",
         prefix + "5_0_113.fsh"},
        {"referee preview follows the team",
         {12, KitType::Home, true, 113},
         preview,
         "zdata_04.big",
         prefix + "5_0_113.fsh"},
        {"referee export always zdata_05",
         {12, KitType::Home, true, 113},
         exportKit,
         "zdata_05.big",
         prefix + "5_0_113.fsh"},
        {"referee with team 40", {40, {}, true, 7}, make, "zdata_05.big", prefix + "5_0_7.fsh"},
        {"referee with team 29 and its away kit type",
         {29, KitType::Away, true, 113},
         preview,
         "zdata_05.big",
         prefix + "5_0_113.fsh"},
        {"referee with team 29 and its home kit type",
         {29, KitType::Home, true, 113},
         make,
         "zdata_04.big",
         prefix + "5_0_113.fsh"},
        {"referee export needs no team", {{}, {}, true, 7}, exportKit, "zdata_05.big", prefix + "5_0_7.fsh"},
    };
    for (const Case& c : cases) {
        // No lookup is given: none of these rows uses team 30, whose archive needs one.
        const auto r = SelectKitTarget(c.choice, c.caller, {});
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(r->bigFile, QString(c.bigFile)) << c.what;
        EXPECT_EQ(r->textureFile, c.texture) << c.what;
    }
}

// zdata_05.big is taken just when it holds the kit and zdata_04.big does not; with both or neither
// the answer is zdata_04.big.
TEST(KitTarget, Team30TakesTheArchiveThatHoldsItsKit) {
    struct Case {
        const char* what;
        bool in04, in05;
        const char* bigFile;
    };
    for (const Case& c : std::vector<Case>{{"both", true, true, "zdata_04.big"},
                                           {"only zdata_05", false, true, "zdata_05.big"},
                                           {"only zdata_04", true, false, "zdata_04.big"},
                                           {"neither", false, false, "zdata_04.big"}}) {
        QStringList asked;
        auto holds = [&](const QString& big, const QString& texture) {
            asked << big;
            // The texture name has to be complete before the lookup, since it is what gets
            // searched for.
            EXPECT_EQ(texture, prefix + "1_0_30.fsh");
            return big == "zdata_04.big" ? c.in04 : c.in05;
        };
        const auto r = SelectKitTarget({30, KitType::Away, false, {}}, KitCaller::MakeKit, holds);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(r->bigFile, QString(c.bigFile)) << c.what;
        // value(0) gives an empty string if nothing was asked, so the check fails instead of
        // reading past the list.
        EXPECT_EQ(asked.value(0), "zdata_04.big") << c.what;
    }
}

// The refusal says what the choice lacks as a value; the jobs add their hints by it, not by its text.
TEST(KitTarget, RefusesAnIncompleteChoice) {
    struct Case {
        const char* what;
        KitChoice choice;
        KitCaller caller;
        KitChoiceLacks lacks;
        const char* message;
    };
    // The third row has no kit type either, yet the referee kit is what gets reported, as the flag
    // makes the type unnecessary. The last row still lacks a team because a preview picks its
    // archive by team, unlike an export.
    const std::vector<Case> cases = {
        {"no team", {{}, KitType::Home, false, {}}, KitCaller::MakeKit, KitChoiceLacks::Team, "Select a team first"},
        {"no kit type", {5, {}, false, {}}, KitCaller::Preview, KitChoiceLacks::KitType, "Select a kit type first"},
        {"referee without a referee kit",
         {5, {}, true, {}},
         KitCaller::Export,
         KitChoiceLacks::RefereeKit,
         "Select a referee kit first"},
        {"referee preview without a team",
         {{}, {}, true, 3},
         KitCaller::Preview,
         KitChoiceLacks::Team,
         "Select a team first"},
    };
    for (const Case& c : cases) {
        const auto r = SelectKitTarget(c.choice, c.caller, {});
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().lacks, c.lacks) << c.what;
        EXPECT_EQ(r.error().message, QLatin1String(c.message)) << c.what;
    }
}
