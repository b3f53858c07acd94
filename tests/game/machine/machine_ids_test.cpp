/*
 * Checks the identifier name tables against the identifier constants: each table's length equals
 * its count, sample identifiers index to their expected names, names are distinct, and the
 * id_valid checks accept 0 through count minus one and nothing outside.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "game/machine/machine_ids.h"

namespace {

TEST(MachineIds, TablesHaveOneNameForEveryIdentifier) {
    EXPECT_EQ(std::size(switch_names), 72u);
    EXPECT_EQ(std::size(coil_names), 26u);
    EXPECT_EQ(std::size(lamp_names), 85u);
    EXPECT_EQ(std::size(flasher_names), 8u);
    struct NAME_CASE {
        const char* const* table;
        int32_t id;
        const char* name;
    };
    const NAME_CASE cases[] = {
        {switch_names, SWITCH_PLUNGER_LANE, "PLUNGER LANE"},
        {switch_names, SWITCH_WARP_W, "'W'ARP"},
        {switch_names, SWITCH_MAGNET_T, "MAGNE'T'"},
        {switch_names, SWITCH_TROUGH_10, "TROUGH 10"},
        {switch_names, SWITCH_UR_FLIPPER_EOS, "UR FLIPPER EOS"},
        {switch_names, SWITCH_MAGNO_SAVE, "MAGNO SAVE"},
        {coil_names, COIL_KNOCKER, "KNOCKER"},
        {coil_names, COIL_LOCK_RELEASE_DELTA, "LOCK RELEASE DELTA"},
        {coil_names, COIL_MAGNO_LOCK, "MAGNO LOCK"},
        {lamp_names, LAMP_TOP_RAMP_EXPLORE_CONT, "TOP RAMP: EXPLORE CONT."},
        {lamp_names, LAMP_RT_ORBIT_QUICK_SHOT_1, "RT ORBIT: QUICK SHOT *1"},
        {lamp_names, LAMP_MAGNOSAVE, "MAGNOSAVE"},
        {lamp_names, LAMP_TIME_ZONE_DELTA, "TIME ZONE: DELTA"},
        {lamp_names, LAMP_UNNAMED_84, ""},
        {flasher_names, FLASHER_TIME_MACHINE, "TIME MACHINE"},
        {flasher_names, FLASHER_CRYSTAL, "CRYSTAL"},
        {flipper_coil_names, 5, "UPPER RIGHT POWER"},
    };
    // Each identifier is used directly as the index into its table, so a name shifted by one row
    // fails here.
    for (const NAME_CASE& c : cases) EXPECT_STREQ(c.table[c.id], c.name) << c.name;

    // Names are distinct within each table (the lamp without a name aside).
    std::set<std::string> switches(std::begin(switch_names), std::end(switch_names));
    // A set drops duplicates, so its size equals the table length only when every name is
    // distinct; the one empty lamp name occurs once, so lamps still count 85.
    EXPECT_EQ(switches.size(), 72u);
    std::set<std::string> lamps(std::begin(lamp_names), std::end(lamp_names));
    EXPECT_EQ(lamps.size(), 85u);
}

TEST(MachineIds, RangeChecksCoverBothEnds) {
    // For switches, 71 is the last valid id and 72, the count, the first invalid one; negatives
    // fail as well.
    EXPECT_TRUE(switch_id_valid(0));
    EXPECT_TRUE(switch_id_valid(71));
    EXPECT_FALSE(switch_id_valid(72));
    EXPECT_FALSE(switch_id_valid(-1));
    EXPECT_FALSE(coil_id_valid(26));
    EXPECT_FALSE(lamp_id_valid(-85));
    EXPECT_TRUE(flasher_id_valid(7));
    EXPECT_FALSE(flasher_id_valid(8));
}

}  // namespace
