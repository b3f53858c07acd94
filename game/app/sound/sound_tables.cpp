/*
 * Builds three constant lookups at compile time and answers queries on them: effect ids to
 * sound-file base names, sample banks at a rate to data-file rows, and speaker-pair numbers to a
 * display name and left/right speaker bits. The effect and bank tables are filled by constexpr
 * builders from compact source lists, so a bad id or a wrong row count stops the build instead of
 * failing at run time. The speaker functions also find a speaker bit's place among an output's
 * channels, using the masks from speaker_mask_for_channels.
 */
#include "game/app/sound/sound_tables.h"

#include <bit>

namespace {

// One id-to-name pairing; ids are sparse, so the list holds only ids that have a file.
struct EFFECT_NAME {
    int effect;
    const char* name;
};

// Every id must lie below SOUND_EFFECT_NAME_COUNT, because build_name_table writes names[effect]
// and an out-of-range index there is an error in constant evaluation; if an id were listed twice,
// the later entry would win.
constexpr EFFECT_NAME effect_names[] = {
    {0, "sid_m2crysd1"}, {1, "sid_vkir1"}, {3, "sid_nicex1"}, {10, "sid_m2boom1"}, {15, "sid_jh1"},
    {16, "sid_m2chse2"}, {21, "sid_m2chke5"}, {22, "sid_m2clmb1"}, {25, "sid_m2crow3"}, {26, "sid_m2crwd1"},
    {27, "sid_m2crwd2"}, {29, "sid_m2cday1"}, {33, "sid_m2decp1"}, {38, "sid_m2dsdi2"}, {41, "sid_djx1"},
    {42, "sid_tjx1"}, {43, "sid_sjx1"}, {44, "sid_ujx1"}, {46, "sid_m2drex1"}, {48, "sid_nltb1"},
    {51, "sid_m2door1"}, {53, "sid_m2drop2"}, {54, "sid_m2dpsq1"}, {55, "sid_m2dpsq2"}, {58, "sid_m2flyl1"},
    {59, "sid_m2flyl2"}, {60, "sid_ttdirx1"}, {62, "sid_m2flyl4"}, {66, "sid_m2fltn1"}, {67, "sid_m2cdoi1"},
    {68, "sid_m2drop1"}, {70, "sid_m2fltn3"}, {75, "sid_m2hver1"}, {76, "sid_m2jet1"}, {78, "sid_m2jet2"},
    {91, "sid_euro1"}, {92, "sid_asia1"}, {93, "sid_na1"}, {94, "sid_sameric1"}, {95, "sid_africa1"},
    {96, "sid_aus1"}, {97, "sid_antar1"}, {98, "sid_atlanx1"}, {119, "sid_dtdx1"}, {120, "sid_csax1"},
    {124, "sid_hurryx1"}, {125, "sid_cbx1"}, {126, "sid_dcbx1"}, {127, "sid_rcbx1"}, {142, "sid_2wx1"},
    {150, "sid_shckng2"}, {151, "sid_excelx2"}, {152, "sid_superbx1"}, {153, "sid_nwx1"}, {158, "sid_2milx1"},
    {159, "sid_3milx1"}, {160, "sid_4milx1"}, {161, "sid_5milx1"}, {162, "sid_8milx1"}, {168, "sid_ssir1"},
    {171, "sid_sj3"}, {180, "sid_tcbx1"}, {181, "sid_scbx1"}, {182, "sid_ucbx1"}, {185, "sid_4wx1"},
    {197, "sid_awsomex1"}, {198, "sid_present1"}, {200, "sid_6milx1"}, {201, "sid_7milx1"}, {202, "sid_9milx1"},
    {203, "sid_10milx1"}, {209, "sid_100milx1"}, {221, "sid_w_jx1"}, {222, "sid_w_jx2"}, {224, "sid_jx1"},
    {227, "sid_jx2"}, {231, "sid_lil1"}, {242, "sfx_id_drain1"}, {253, "sfx_id_dropdn1"}, {259, "sfx_id_dropup1"},
    {262, "sfx_id_flip2"}, {264, "sfx_id_flip1"}, {265, "sid_accq1"}, {266, "sfx_id_hitball1"}, {267, "sid_cc1"},
    {272, "sid_sss1"}, {275, "sid_goco2"}, {276, "sid_umm1"}, {279, "sid_sa1"}, {280, "sfx_id_kickbak1"},
    {282, "sid_sscan1"}, {284, "sfx_id_kickout1"}, {285, "sid_uspin1"}, {287, "sid_uj1"}, {288, "sid_vm1"},
    {289, "sid_eb1"}, {290, "sfx_id_plunge1"}, {295, "sfx_id_sink1"}, {301, "sid_djx2"}, {302, "sid_tjx2"},
    {304, "sfx_id_sling2"}, {308, "sid_tdex1"}, {311, "sfx_id_kickout2"}, {320, "sfx_id_rmpdrop1"},
    {322, "sfx_id_rmpdrop2"}, {325, "sfx_id_bigdrop"}, {329, "sfx_id_metalhit"}, {338, "sfx_id_rubrhit"},
    {343, "sfx_id_flipret"}, {348, "sfx_id_replay"}, {352, "sfx_id_testroll"}, {375, "sid_7wx1"},
    {376, "sid_8wx1"}, {377, "sid_9wx1"}, {378, "sid_10wx1"}, {380, "sid_shckng1"}, {381, "sid_excelx1"},
    {382, "sid_groovyx1"}, {389, "sid_cvn1"}, {391, "sid_carex1"}, {394, "sid_future1"}, {396, "sid_arome1"},
    {398, "sid_tpha1"}, {399, "sid_tdot1"}, {400, "sid_milx1"}, {415, "sid_bs1"}, {418, "sid_go1"},
    {420, "sid_3wx1"}, {421, "sid_5wx1"}, {422, "sid_6wx1"}, {426, "sid_perfect1"}, {427, "sid_s2scb1"},
    {428, "sid_s2wlc1"}, {432, "sid_s2p11"}, {433, "sid_s2p21"}, {434, "sid_s2p31"}, {435, "sid_s2p41"},
    {436, "sid_s2mh1"}, {438, "sid_s2vmr1"}, {440, "sid_s2ospx1"}, {441, "sid_s2sspa1"}, {443, "sid_s2ebil1"},
    {444, "sid_s2gteb1"}, {447, "sid_s2sa2"}, {449, "sid_s2dm1"}, {454, "sid_s2cfl1"}, {456, "sid_s2rrx1"},
    {457, "sid_s2mmx1"}, {458, "sid_s2vkfx1"}, {459, "sid_s2twfx1"}, {462, "sid_s2qsa1"}, {464, "sid_s2svm1"},
    {465, "sid_s2ds1"}, {473, "sid_s2teot1"}, {474, "sid_s251"}, {475, "sid_s241"}, {476, "sid_s231"},
    {477, "sid_s221"}, {478, "sid_s211"}, {479, "sid_s201"}, {489, "sid_s2gvkj1"}, {492, "sid_s2gtujx1"},
    {494, "sid_s2gtf1"}, {495, "sid_s2fc1"}, {496, "sid_s2stw1"}, {516, "sid_s2outg1"}, {518, "sid_s2lky1"},
    {521, "sid_s2wabo1"}, {529, "sid_s2wp1"}, {530, "sid_s2congs1"}, {532, "sid_s2dpiyt1"}, {533, "sid_s2pri1"},
    {534, "sfx_id_dead"}, {535, "sid_s2ha1"}, {537, "sid_s2scl1"}, {538, "sid_s2trt1"}, {540, "sid_s2fw1"},
    {541, "sid_s2de1"}, {542, "sid_s2bp1"}, {543, "sid_s2bs1"}, {544, "sid_s2tt1"}, {546, "sid_s2dmk1"},
    {547, "sid_s2ps1"}, {548, "sid_s2ak1"}, {550, "sid_s2rb1"}, {551, "sid_s2hp1"}, {553, "sid_s2rk3k1"},
    {554, "sid_s2rg1"}, {555, "sid_s2amb1"}, {556, "sid_s2mp1"}, {557, "sid_s2cp1"}, {560, "sid_s2pm1"},
    {561, "sid_s2mag1"}, {562, "sid_s2pbl1"}, {570, "sid_s2as1"}, {571, "sid_s2dywc1"}, {572, "sid_s2wcsn1"},
    {576, "sid_s2sftc1"}, {577, "sid_s2fl1"}, {579, "sid_s2gdx1"}, {580, "sid_s2qsmx1"}, {581, "sid_s2rfx1"},
    {582, "sid_s2dl1"}, {583, "sid_s2unk1"}, {589, "sid_o1selt1"}, {590, "sid_o1move1"}, {591, "sfx_id_jet1"},
    {592, "sfx_id_jet2"}, {593, "sfx_id_jet3"}, {594, "sfx_id_sling1"}, {595, "sid_m2arm2"}, {596, "sid_m2crys2"},
    {606, "sid_m2crys4"}, {607, "sid_m2crys5"}, {608, "sid_m2crsk1"}, {610, "sid_m2dnrp1"}, {613, "sid_m2jvkq1"},
    {614, "sid_m2kkot1"}, {615, "sid_m2orbt1"}, {617, "sid_m2orbt3"}, {618, "sid_m2orbt4"}, {621, "sid_m2uprp2"},
    {623, "sid_m2jet13"}, {625, "sid_m2trap3"}, {631, "sid_m2lser4"}, {633, "sid_m2lser6"}, {634, "sid_m2mgun1"},
    {635, "sid_m2magn1"}, {636, "sid_m2magn2"}, {639, "sid_m2plnt1"}, {640, "sid_m2plnt2"}, {642, "sid_m2race1"},
    {645, "sid_m2reac1"}, {646, "sid_m2reac2"}, {647, "sid_m2rcwd1"}, {652, "sid_m2rpnc5"}, {654, "sid_m2rcut2"},
    {655, "sid_m2rdie1"}, {657, "sid_m2scan2"}, {658, "sid_m2scan3"}, {662, "sid_m2stdn3"}, {665, "sid_m2spin1"},
    {666, "sid_m2spin2"}, {668, "sid_m2spls1"}, {671, "sid_m2stab3"}, {672, "sid_m2stmp1"}, {673, "sid_m2stm1"},
    {676, "sid_m2stop3"}, {677, "sid_m2swng1"}, {681, "sid_m2trn2"}, {687, "sid_m2ucut2"}, {688, "sid_m2volc1"},
    {691, "sid_m2walk3"}, {692, "sid_m2walk4"}, {693, "sid_m2warp1"}, {694, "sid_m2warp2"}, {695, "sid_m2warp3"},
    {702, "sid_m2wndr2"}, {711, "sfx_id_bbang"}, {713, "sid_wjx1"}, {714, "sid_wjx2"}, {716, "sfx_id_sbang"},
    {717, "sfx_id_mbang"}, {718, "sfx_id_moo"}, {726, "sfx_id_f2sling3"}, {727, "sfx_id_f2sjet1"},
    {728, "sfx_id_f2ebl3"}, {733, "sid_m2crysp1"}, {734, "sid_m2crysc1"}, {748, "sid_e2wtf1"},
    {751, "sid_e2tbix1"}, {752, "sid_e2blx1"}, {755, "sid_e2empty1"}, {756, "sid_e2nng1"}, {757, "sid_e2iht1"},
    {763, "sid_e2npyr1"}, {766, "sid_e2nn1"}, {767, "sid_e2jom1"}, {768, "sid_e2tiixr1"}, {782, "sid_e2utga1"},
    {789, "sid_e2ttl1"}, {790, "sid_e2ehobh1"}, {799, "sid_e2mpx1"}, {801, "sid_e2rt1"}, {824, "sid_e2ttgi1"},
    {825, "sid_e2ea1"}, {826, "sid_e2snng1"}, {833, "sid_e2gfuc1"}, {844, "sid_e2wnx1"}, {847, "sid_e2tga1"},
    {851, "sid_e2ilp1"}, {852, "sid_e2wngmi1"}, {853, "sid_e2twtc1"}, {864, "sid_e2gut1"}, {866, "sid_e2gtt1"},
    {867, "sid_e2fx1"}, {869, "sid_m2tera1"}, {870, "sid_m2tera2"}, {871, "sid_m2tera3"}, {872, "sid_m2crysr1"},
    {873, "sid_m2crysl1"}, {874, "sid_m2crysm1"}, {875, "sid_m2pkupv1"}, {876, "sid_m2pkupp1"},
    {877, "sid_m2pkupl1"}, {878, "sid_m2landh2"}, {879, "sid_m2landp2"}, {880, "sid_m2landr4"},
    {881, "sid_m2landf4"}, {883, "sid_m2crysv1"}, {884, "sid_m2cryst1"}, {885, "sid_m3bigxl1"},
    {886, "sid_m3bigxr1"}, {887, "sid_m3flbyv1"}, {888, "sid_m3lp1"}, {889, "sid_m3flbyr1"}, {890, "sid_m3logol1"},
    {891, "sid_m3logor1"}, {892, "sid_m3arm1"}, {893, "sid_m3flbyp1"}, {895, "sfx_id_hitglass"},
    {896, "sid_s2meot1"},
};

// A dense array indexed by effect id, so a lookup is one bounds check and one read.
struct NAME_TABLE {
    const char* names[SOUND_EFFECT_NAME_COUNT];
};

// The value-initialised table starts all null, so every id absent from effect_names stays null;
// the largest listed id, 896, fits the 960 slots.
constexpr NAME_TABLE build_name_table() {
    NAME_TABLE table{};
    for (const EFFECT_NAME& entry : effect_names) table.names[entry.effect] = entry.name;
    return table;
}

constexpr NAME_TABLE name_table = build_name_table();

// One data-file row: the bank, its sample rate, and a flag that for banks 19 and 21 picks between
// two separate sets of rows.
struct BANK_ROW {
    int bank;
    int rate;
    bool flag;
    int row;
};

// Must equal the rows the builder writes: 4 per bank across the seven add_banks calls (26 banks,
// 104 rows) plus 32 single-rate rows for banks 36 to 67; the static_assert checks it.
constexpr int BANK_ROW_COUNT = 136;
// Each add_banks bank gets its four rows in this order, so a rate's index here is its row's offset
// within the bank's four.
constexpr int bank_rates[4] = {44100, 22050, 11025, 5512};

struct BANK_TABLE {
    BANK_ROW rows[BANK_ROW_COUNT];
    int count;
};

// Four rates per bank, rows numbered on from the first.
constexpr void add_banks(BANK_TABLE& table, const int* banks, int bank_count, bool flag, int first_row) {
    // Example: middle starts at row 78 and bank 0 is its third entry (b = 2), so bank 0 gets rows
    // 86 to 89, with 11025 at 88. table.count carries on across calls, so call order sets array
    // positions but not row numbers.
    for (int b = 0; b < bank_count; ++b)
        for (int r = 0; r < 4; ++r) table.rows[table.count++] = {banks[b], bank_rates[r], flag, first_row + 4 * b + r};
}

// Row numbers run on without a gap: bank 19 with the flag 66-69, bank 3 70-73, bank 19 without it
// 74-77, middle 78-129, bank 21 130-137, late 138-169, then banks 36-67 at 170-201.
constexpr BANK_TABLE build_bank_table() {
    BANK_TABLE table{};
    constexpr int bank3[] = {3};
    constexpr int bank19[] = {19};
    constexpr int middle[] = {11, 12, 0, 13, 14, 15, 16, 10, 4, 2, 1, 20, 22};
    constexpr int bank21[] = {21};
    constexpr int late[] = {9, 5, 6, 7, 8, 17, 18, 23};
    add_banks(table, bank3, 1, true, 70);
    add_banks(table, bank19, 1, true, 66);
    add_banks(table, bank19, 1, false, 74);
    add_banks(table, middle, 13, true, 78);
    add_banks(table, bank21, 1, true, 130);
    add_banks(table, bank21, 1, false, 134);
    add_banks(table, late, 8, true, 138);
    // Banks 36 to 67 have only a 22050 row with the flag set, numbered bank + 134 (bank 36 is row
    // 170); any other rate or a clear flag finds no row for them.
    for (int bank = 36; bank <= 67; ++bank) table.rows[table.count++] = {bank, 22050, true, bank + 134};
    return table;
}

constexpr BANK_TABLE bank_table = build_bank_table();
// Fails the build if a call is added or removed without updating BANK_ROW_COUNT.
static_assert(bank_table.count == BANK_ROW_COUNT);

struct SPEAKER_PAIR {
    const char* name;
    uint32_t left;
    uint32_t right;
};

// Indexed by the pair numbers in the header; each left and right mask has exactly one bit set.
constexpr SPEAKER_PAIR speaker_pairs[SPEAKER_PAIR_COUNT] = {
    {"Front", 0x1, 0x2},
    {"Front left/right of centre", 0x40, 0x80},
    {"Back", 0x10, 0x20},
    {"Side", 0x200, 0x400},
    {"Top front", 0x1000, 0x4000},
    {"Top back", 0x8000, 0x20000},
};
// Gives an out-of-range pair the front pair's bits, so it still plays on the front speakers rather
// than on none.
constexpr SPEAKER_PAIR unknown_pair = {"Unknown", 0x1, 0x2};

const SPEAKER_PAIR& pair_of(int pair) {
    // Both -1 and SPEAKER_PAIR_COUNT give the unknown pair, so callers need no range check of
    // their own.
    return pair >= 0 && pair < SPEAKER_PAIR_COUNT ? speaker_pairs[pair] : unknown_pair;
}

}  // namespace

const char* sound_effect_name(int effect) {
    // Ids in range but absent from effect_names return null, just as out-of-range ids do.
    return effect >= 0 && effect < SOUND_EFFECT_NAME_COUNT ? name_table.names[effect] : nullptr;
}

STRING sound_effect_file_name(int effect) {
    STRING path("sound/sfx/");
    // The name is not checked against any file; callers must test sound_effect_name to tell a
    // nameless id from a real path.
    if (const char* name = sound_effect_name(effect)) {
        path += name;
        path += ".wav";
    }
    return path;
}

int sound_bank_file_row(int bank, int sample_rate, bool flag) {
    // A linear scan over the 136 rows; no two rows share all three keys, so the first match is the
    // only one. Example: bank 3 at 5512 with the flag set returns row 73.
    for (const BANK_ROW& row : bank_table.rows)
        if (row.bank == bank && row.rate == sample_rate && row.flag == flag) return row.row;
    return -1;
}

const char* speaker_pair_name(int pair) { return pair_of(pair).name; }
uint32_t speaker_pair_left_mask(int pair) { return pair_of(pair).left; }
uint32_t speaker_pair_right_mask(int pair) { return pair_of(pair).right; }

int speaker_output_index(uint32_t output_mask, uint32_t speaker) {
    // Zero is rejected first because 0 - 1 would set every bit. For a one-bit speaker, speaker - 1
    // sets every bit below it, so the popcount counts the output's speakers ahead of it. Example:
    // mask 0x60F and speaker 0x200 leave 0xF below it, giving index 4.
    if (speaker == 0 || (output_mask & speaker) == 0) return -1;
    return std::popcount(output_mask & (speaker - 1));
}

uint32_t speaker_mask_for_channels(int channels) {
    // Counts not listed fall back: 3, 5, 7 and anything above 8 use the two front speakers, while
    // 0 and negative counts use the single front speaker.
    switch (channels) {
    case 1: return 0x1;
    case 2: return 0x3;
    case 4: return 0x33;     // front and back pairs
    case 6: return 0x60F;    // front pair, centre, LFE, side pair
    case 8: return 0x63F;    // and the back pair
    default: return channels >= 2 ? 0x3u : 0x1u;
    }
}
