#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/machine/data_file_table.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "tests/game/rules/dmd_test_support.h"
#include "tools/dmdanim/dms_encoder.h"

namespace {

// A frame filled with one level, with column 0 of row 0 marked brighter so mirroring shows.
DMS_FRAME solid(int level) {
    DMS_FRAME frame;
    frame.fill(static_cast<uint8_t>(level));
    frame[0] = 15;
    return frame;
}

DMS_ANIMATION solid_animation(std::initializer_list<int> levels) {
    DMS_ANIMATION animation;
    for (int level : levels) animation.frames.push_back(solid(level));
    return animation;
}

// Bank bytes by hand: a full table pointing every entry at one animation with these frames.
std::string hand_bank(int16_t count, const std::vector<std::vector<uint8_t>>& frames, bool end = true) {
    std::string bank(DMD_ANIM_TABLE_SIZE, '\0');
    for (int entry = 0; entry < DMD_ANIM_PER_BANK; ++entry) bank[static_cast<size_t>(entry * 4 + 1)] = 4;  // 1024
    bank += static_cast<char>(count & 255);
    bank += static_cast<char>((count >> 8) & 255);
    bank += std::string(2, '\0');
    for (const std::vector<uint8_t>& frame : frames) bank.append(frame.begin(), frame.end());
    if (end) bank += static_cast<char>(DMD_FRAME_END);
    return bank;
}

// Tokens of one compressed frame, counting the pairs they write.
class TOKENS {
public:
    static constexpr uint8_t E1 = 0xF1, E2 = 0xF2, E3 = 0xF3, E4 = 0xF4;
    TOKENS(uint8_t e1 = E1, uint8_t e2 = E2, uint8_t e3 = E3, uint8_t e4 = E4) : bytes{2, e1, e2, e3, e4} {}
    TOKENS& literal(int v) { return add({static_cast<uint8_t>(v)}, 1); }
    TOKENS& repeat(int n) { return add({bytes[1], static_cast<uint8_t>(128 | (n - 3))}, n); }
    TOKENS& skip(int n) { return add({bytes[1], static_cast<uint8_t>(n - 3)}, n); }
    TOKENS& step(int n, int d) { return add({bytes[2], static_cast<uint8_t>(128 | (n - 4)), static_cast<uint8_t>(d)}, n); }
    TOKENS& darken(int n, int d) { return add({bytes[2], static_cast<uint8_t>(n - 4), static_cast<uint8_t>(d)}, n); }
    TOKENS& copy(int distance, int n) {
        return add({bytes[3], static_cast<uint8_t>(distance & 255), static_cast<uint8_t>(((distance >> 8) << 5) | (n - 4))}, n);
    }
    TOKENS& copy_minus(int distance, int n, int d) {
        return add({bytes[4], static_cast<uint8_t>(distance & 255),
                    static_cast<uint8_t>(((distance >> 8) << 5) | (n - 5)), static_cast<uint8_t>(d)},
                   n);
    }
    // Literal v and repeats of it up to the frame's last pair.
    TOKENS& fill_rest(int v) {
        literal(v);
        while (pairs < DMS_FRAME_PAIRS) {
            const int left = DMS_FRAME_PAIRS - pairs;
            if (left < 3) {
                literal(v);
                continue;
            }
            repeat(std::min(130, left > 132 ? 130 : left));
        }
        return *this;
    }
    std::vector<uint8_t> bytes;
    int pairs = 0;

private:
    TOKENS& add(std::initializer_list<uint8_t> token, int n) {
        bytes.insert(bytes.end(), token);
        pairs += n;
        return *this;
    }
};

std::vector<uint8_t> packed_frame(const DMS_FRAME& frame) {
    std::vector<uint8_t> out;
    dms_encode_packed(frame, out);
    return out;
}

class AnimationTest : public dmd_test::DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        for (int bank = 0; bank <= 16; ++bank) write_bank(bank, dms_write_bank({}));
    }
    void write_bank(int bank, const std::vector<uint8_t>& bytes) {
        write_bank(bank, std::string(bytes.begin(), bytes.end()));
    }
    void write_bank(int bank, const std::string& bytes) {
        data_file_set_variant(static_cast<uint8_t>(bank), 0);
        write_row(DMD_ANIM_ROW_BANK, bytes);
        data_file_set_variant(0, 0);
    }
    void start_display() {
        dmd_anim_banks_create();
        dmd_pages_init();
        dmd_anim_init();
    }
    // One display page: the animation number the first quarter reported is not kept; the page is.
    void page() { complete_page(); }
    bool front_is(const DMS_FRAME& frame) const {
        return std::memcmp(dmd_front_page(), frame.data(), DMD_PAGE_SIZE) == 0;
    }
    int32_t front_level() const { return front_dot(64, 16); }
};

TEST_F(AnimationTest, DecodesWhatTheEncoderWritesOverManyRandomSequences) {
    std::mt19937 random(12345);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Frames made of the structures the tokens are for: runs, gradients, copies of earlier rows,
    // the previous frame kept or darkened, and noise.
    auto next_frame = [&](const DMS_FRAME& previous, bool first) {
        DMS_FRAME frame{};
        const int style = pick(first ? 4 : 7);
        for (int i = 0; i < DMS_FRAME_DOTS; ++i) {
            const int x = i % 128;
            const int y = i / 128;
            switch (style) {
            case 0: frame[i] = static_cast<uint8_t>(pick(16)); break;
            case 1: frame[i] = static_cast<uint8_t>((x / 8 + y) % 16); break;
            case 2: frame[i] = static_cast<uint8_t>(y < 16 ? pick(3) : frame[i - 16 * 128]); break;
            case 3: frame[i] = static_cast<uint8_t>(15 - (x + 3 * y) % 16); break;
            case 4: frame[i] = previous[i]; break;
            case 5: frame[i] = static_cast<uint8_t>(previous[i] > 2 ? previous[i] - 2 : previous[i]); break;
            default: frame[i] = static_cast<uint8_t>(pick(40) == 0 ? pick(16) : previous[i]); break;
            }
        }
        return frame;
    };
    std::map<int, DMS_ANIMATION> bank0;
    std::map<int, DMS_ANIMATION> bank3;
    for (int a = 0; a < 12; ++a) {
        DMS_ANIMATION animation;
        DMS_FRAME previous{};
        const int frames = 1 + pick(9);
        for (int f = 0; f < frames; ++f) {
            previous = next_frame(previous, f == 0);
            animation.frames.push_back(previous);
        }
        (a % 2 ? bank3 : bank0)[pick(256)] = animation;
    }
    const std::vector<uint8_t> written0 = dms_write_bank(bank0);
    write_bank(0, written0);
    write_bank(3, dms_write_bank(bank3));
    start_display();

    size_t frames_checked = 0;
    size_t packed_size = 0;
    for (const auto* bank : {&bank0, &bank3}) {
        for (const auto& [index, animation] : *bank) {
            const int number = (bank == &bank0 ? 0 : 3 * 256) + index;
            dmd_anim_start(number, 0);
            for (size_t f = 0; f < animation.frames.size(); ++f) {
                page();
                ASSERT_TRUE(front_is(animation.frames[f])) << "animation " << number << " frame " << f;
                ++frames_checked;
                packed_size += 1 + DMS_FRAME_PAIRS;
            }
            page();
            EXPECT_EQ(dmd_anim_current(), -1) << number;
            for (int i = 0; i < DMD_PAGE_SIZE; ++i) ASSERT_EQ(dmd_front_page()[i], 0) << number;
        }
    }
    EXPECT_GT(frames_checked, 40u);
    EXPECT_EQ(machine_world.rules.anim.damaged_animations, 0);
    EXPECT_TRUE(headless.host.lines.empty()) << headless.host.lines.front();
    // The tokens earn their keep: the bank is well under packed frames' size.
    EXPECT_LT(written0.size(), packed_size / 2);
}

TEST_F(AnimationTest, HandMadeTokensDecodeAsTheFormatSays) {
    struct FIXTURE {
        const char* what;
        std::vector<std::vector<uint8_t>> frames;  // frame 1 sets the scene, the last is checked
        std::vector<std::pair<int, int>> dots;     // (dot index, level) of the last frame
    };
    DMS_FRAME ramp{};
    for (int i = 0; i < DMS_FRAME_DOTS; ++i) ramp[i] = static_cast<uint8_t>(i % 16);
    const std::vector<uint8_t> ramp_frame = packed_frame(ramp);

    std::vector<FIXTURE> fixtures;
    // Literal pairs: the high nibble is the first dot.
    fixtures.push_back({"literal", {TOKENS().literal(0x5A).fill_rest(0x11).bytes}, {{0, 5}, {1, 10}, {2, 1}, {4095, 1}}});
    // A repeat runs across the end of the first quarter (pair 512) and the next call carries on.
    fixtures.push_back({"repeat across a quarter",
                        {[] {
                            TOKENS t;
                            t.literal(0x22);
                            t.repeat(130).repeat(130).repeat(130).repeat(115);  // pairs 1..505
                            t.literal(0x37).repeat(20);                        // 506..526
                            return t.fill_rest(0x44).bytes;
                        }()},
                        {{1010, 2}, {1012, 3}, {1013, 7}, {1023, 7}, {1024, 3}, {1053, 7}, {1054, 4}}});
    // A copy whose source overlaps its destination repeats the pattern.
    fixtures.push_back({"overlapping copy",
                        {TOKENS().literal(0x12).literal(0x34).copy(2, 10).fill_rest(0).bytes},
                        {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 2}, {22, 3}, {23, 4}, {24, 0}}});
    // A step-down run: each pair the one before minus d.
    fixtures.push_back({"step down",
                        {TOKENS().literal(0xFF).step(4, 0x11).fill_rest(0).bytes},
                        {{0, 15}, {1, 15}, {2, 14}, {3, 14}, {8, 11}, {9, 11}, {10, 0}}});
    // A copy minus d, from a row above.
    fixtures.push_back({"copy minus",
                        {TOKENS().literal(0x99).repeat(63).copy_minus(64, 5, 0x22).fill_rest(0).bytes},
                        {{128, 7}, {129, 7}, {137, 7}, {138, 0}}});
    // Skips keep the previous frame; a darkening keep subtracts d from it.
    fixtures.push_back({"skip and darken",
                        {ramp_frame, TOKENS().skip(10).darken(4, 0x11).fill_rest(0x0F).bytes},
                        {{0, 0}, {19, 3}, {20, 3}, {21, 4}, {27, 10}, {28, 0}, {29, 15}}});
    // A token byte equal to two escapes takes the first one's meaning (E1 before E3).
    fixtures.push_back({"shared escape",
                        {TOKENS(0xE0, 0xE2, 0xE0, 0xE4).literal(0x21).repeat(5).fill_rest(0).bytes},
                        {{0, 2}, {1, 1}, {10, 2}, {11, 1}, {12, 0}}});
    // Bytes that are no opcode are skipped where an opcode is expected.
    fixtures.push_back({"junk before the opcode", {[&] {
                            std::vector<uint8_t> bytes = {7, 0, 200};
                            const std::vector<uint8_t> rest = TOKENS().fill_rest(0x66).bytes;
                            bytes.insert(bytes.end(), rest.begin(), rest.end());
                            return bytes;
                        }()},
                        {{0, 6}, {4095, 6}}});

    for (const FIXTURE& f : fixtures) {
        SCOPED_TRACE(f.what);
        ASSERT_FALSE(f.frames.empty());
        machine_power_up_reset();
        resource_cache_init();
        write_bank(0, hand_bank(static_cast<int16_t>(f.frames.size()), f.frames));
        start_display();
        dmd_anim_start(0, 0);
        for (size_t i = 0; i < f.frames.size(); ++i) page();
        for (const auto& [dot, level] : f.dots) EXPECT_EQ(dmd_front_page()[dot], level) << "dot " << dot;
        EXPECT_EQ(machine_world.rules.anim.damaged_animations, 0);
    }
}

TEST_F(AnimationTest, APackedFrameDecodesAQuarterPerCall) {
    DMS_FRAME frame{};
    for (int i = 0; i < DMS_FRAME_DOTS; ++i) frame[i] = static_cast<uint8_t>((i / 1024) * 4 + 1);
    write_bank(0, hand_bank(1, {packed_frame(frame)}));
    start_display();
    dmd_anim_start(0, 0);
    const int32_t header_end = DMD_ANIM_TABLE_SIZE + DMD_ANIM_HEADER_SIZE;
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(dmd_anim_decode(q), 0);
        EXPECT_EQ(machine_world.rules.anim.read_position, header_end + 1 + 512 * (q + 1));
        EXPECT_EQ(machine_world.rules.anim.write_position, 1024 * (q + 1));
        EXPECT_EQ(dmd_work_frame[1024 * q], 4 * q + 1);
    }
}

TEST_F(AnimationTest, DamagedBanksAreRefusedWithALogLine) {
    struct DAMAGE {
        const char* what;
        std::string bank;
    };
    const std::vector<uint8_t> good = TOKENS().fill_rest(3).bytes;
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 9);
    std::vector<uint8_t> over_end = TOKENS().literal(1).repeat(130).bytes;
    for (int i = 0; i < 16; ++i) over_end.insert(over_end.end(), {TOKENS::E1, 128 | 127});  // runs past pair 2047
    TOKENS copy_over_end;
    copy_over_end.literal(1);
    while (copy_over_end.pairs + 130 <= 2040) copy_over_end.repeat(130);
    copy_over_end.repeat(2040 - copy_over_end.pairs).copy(1, 20);  // pairs 2040..2059
    std::string bad_offset = hand_bank(1, {good});
    bad_offset[5 * 4] = static_cast<char>(0xFF);  // entry 5 points far past the file
    bad_offset[5 * 4 + 1] = static_cast<char>(0xFF);
    const DAMAGE cases[] = {
        {"repeat before the first pair", hand_bank(1, {TOKENS().repeat(5).fill_rest(0).bytes})},
        {"step-down before the first pair", hand_bank(1, {TOKENS().step(5, 1).fill_rest(0).bytes})},
        {"copy from before the frame", hand_bank(1, {TOKENS().literal(1).copy(5, 4).fill_rest(0).bytes})},
        {"copy past the frame's end", hand_bank(1, {copy_over_end.bytes})},
        {"runs past the frame's end", hand_bank(1, {over_end})},
        {"frame runs past the bank", hand_bank(1, {truncated}, false)},
        {"packed frame runs past the bank", hand_bank(1, {{1, 0x11, 0x22}}, false)},
        {"no opcode before the end of the bank", hand_bank(3, {{7, 7, 7}}, false)},
        {"offset past the bank", bad_offset},
        {"table cut short", std::string(10, '\0')},
    };
    for (const DAMAGE& c : cases) {
        SCOPED_TRACE(c.what);
        machine_power_up_reset();
        resource_cache_init();
        headless.host.lines.clear();
        write_bank(0, c.bank);
        start_display();
        dmd_anim_start(5, 0);
        for (int i = 0; i < 4; ++i) page();
        EXPECT_EQ(dmd_anim_current(), -1);
        EXPECT_EQ(machine_world.rules.anim.current, -1);
        EXPECT_EQ(machine_world.rules.anim.damaged_animations, 1);
        ASSERT_EQ(headless.host.lines.size(), 1u);
        EXPECT_NE(headless.host.lines[0].find("Display animation 5 refused"), std::string::npos) << headless.host.lines[0];
        for (int i = 0; i < DMD_PAGE_SIZE; ++i) ASSERT_EQ(dmd_front_page()[i], 0);
    }
}

// The sequencer, page by page: what each page shows and what dmd_anim_current reports after it.
TEST_F(AnimationTest, SequencerTable) {
    std::map<int, DMS_ANIMATION> bank0;
    bank0[1] = solid_animation({1, 2, 3});
    bank0[2] = solid_animation({7, 8});
    write_bank(0, dms_write_bank(bank0));
    std::map<int, DMS_ANIMATION> bank1;
    bank1[0] = solid_animation({11, 12, 13, 14});
    write_bank(1, dms_write_bank(bank1));
    std::map<int, DMS_ANIMATION> bank4;
    bank4[9] = solid_animation({5, 6});
    write_bank(4, dms_write_bank(bank4));
    start_display();
    EXPECT_EQ(headless.presentation.loading_progress, 15);
    EXPECT_EQ(dmd_anim_buffer_bank(0), 0);

    enum ACTION { NONE, START, HOLD, MIRROR, STOP, LOAD_BANK };
    struct STEP {
        ACTION action;
        int argument;
        int level;     // the page's level (middle dot)
        int current;   // dmd_anim_current after the page
        bool mirrored; // the marker dot is at the right end of row 0
    };
    const STEP steps[] = {
        {NONE, 0, 0, -1, false},
        {START, 1, 1, 1, false},  // a request shows from the next page
        {NONE, 0, 2, 1, false},
        {START, 2, 7, 2, false},  // replaces the running one at the frame boundary
        {NONE, 0, 8, -1, false},  // the last frame: dmd_anim_current already reads -1
        {NONE, 0, 0, -1, false},  // not held: the page is cleared after the end
        {HOLD, 1, 1, 1, false},
        {NONE, 0, 2, 1, false},
        {NONE, 0, 3, -1, false},
        {NONE, 0, 3, -1, false},  // held on the last frame
        {NONE, 0, 3, -1, false},
        {MIRROR, 2, 7, 2, true},  // a new request replaces a held one; mirrored rows
        {STOP, 0, 0, -1, false},  // a stop clears from the next frame start
        {START, 256, 11, 256, false},   // bank 1 in the second buffer
        {NONE, 0, 12, 256, false},
        {LOAD_BANK, 4, 0, -1, false},   // loading bank 4 there drops it at once
        {START, 256 * 4 + 9, 5, 256 * 4 + 9, false},
        {START, 256, 11, 256, false},   // bank 1 is loaded again on demand
        {NONE, 0, 12, 256, false},
    };
    int index = 0;
    for (const STEP& s : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        switch (s.action) {
        case START: dmd_anim_start(s.argument, 0); break;
        case HOLD: dmd_anim_start_hold(s.argument, 0); break;
        case MIRROR: dmd_anim_start_mirrored(s.argument, 0); break;
        case STOP: dmd_anim_stop(); break;
        case LOAD_BANK: dmd_anim_bank_load(s.argument); break;
        case NONE: break;
        }
        // A pending request reads as the requested number, a pending stop as -2.
        if (s.action == START || s.action == HOLD || s.action == MIRROR) {
            EXPECT_EQ(dmd_anim_current(), s.argument);
        } else if (s.action == STOP) {
            EXPECT_EQ(dmd_anim_current(), DMD_ANIM_STOP);
        }
        page();
        EXPECT_EQ(front_level(), s.level);
        EXPECT_EQ(dmd_anim_current(), s.current);
        if (s.level > 0) {
            EXPECT_EQ(front_dot(s.mirrored ? 127 : 0, 0), 15);
            EXPECT_EQ(front_dot(s.mirrored ? 0 : 127, 0), s.level);
        }
    }
    EXPECT_EQ(dmd_anim_buffer_bank(1), 1);
    EXPECT_EQ(machine_world.rules.anim.damaged_animations, 0);
}

TEST_F(AnimationTest, BuffersAreSizedForTheLargestBankOfTheirGroup) {
    std::map<int, DMS_ANIMATION> big;
    big[0] = solid_animation({1, 2, 3, 4, 5, 6});
    write_bank(7, dms_write_bank(big));
    write_bank(5, std::string(5000, '\0'));
    start_display();
    const DMD_ANIM_STATE& a = machine_world.rules.anim;
    EXPECT_EQ(resource_slots[a.buffer_slots[0]].size, static_cast<int32_t>(dms_write_bank({}).size()));
    EXPECT_EQ(resource_slots[a.buffer_slots[1]].size, static_cast<int32_t>(dms_write_bank(big).size()));
    EXPECT_EQ(resource_slots[a.buffer_slots[2]].size, 5000);
    EXPECT_EQ(resource_slots[a.buffer_slots[0]].id, 0 * 256 + DMD_ANIM_BUFFER_LOADED);
    EXPECT_EQ(resource_slots[a.buffer_slots[1]].id, DMD_ANIM_BUFFER_EMPTY);
    dmd_anim_bank_load(14);
    EXPECT_EQ(dmd_anim_buffer_bank(2), 14);
    dmd_anim_bank_load(18);  // no such bank: refused with a log line
    EXPECT_EQ(headless.host.lines.size(), 1u);
    dmd_anim_banks_destroy();
    EXPECT_EQ(a.buffer_slots[2], -1);
    dmd_anim_bank_load(14);  // without buffers there is nothing to load into
}

}  // namespace
