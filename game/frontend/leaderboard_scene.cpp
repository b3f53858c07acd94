/*
 * Shows an online leaderboard, with board and mode chosen by two buttons, and fetches ranks a page
 * at a time from the server's getdata script into a cache keyed by rank. refresh clears the cache
 * and asks for the first page, and on_page fills the cache and tracks its lowest and highest
 * ranks. Each frame, update turns the drag speed into a scroll offset, clamps it to the cached and
 * existing ranks, and asks for the neighbouring page when a drag runs past the cache. place_rows
 * then shows the ranks under that offset on a fixed set of reused row widgets.
 */
#include "game/frontend/leaderboard_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/input/CCTouch.h"
#include "engine/network/CCHttpRequest.h"
#include "engine/network/CCHttpResponse.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "game/app/settings/display_object.h"
#include "game/frontend/online_client.h"
#include "game/frontend/online_requests.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/frontend/ui_layout.h"

using namespace q2d;
using q2d::extension::CCHttpClient;
using q2d::extension::CCHttpResponse;

namespace {

constexpr float W = UI_DESIGN_WIDTH;
constexpr float H = UI_DESIGN_HEIGHT;
// Text ids indexed by board in BOARD_WORDS order; the mode tables below follow MODE_WORDS order.
constexpr int BOARD_NAME_TEXT[LEADERBOARD_SCENE::BOARDS] = {119, 121, 122, 124, 123, 120};
constexpr int BOARD_SCORE_TEXT[LEADERBOARD_SCENE::BOARDS] = {131, 132, 133, 131, 131, 131};
constexpr int MODE_TITLE_TEXT[LEADERBOARD_SCENE::MODES] = {126, 128, 129};
constexpr int MODE_BUTTON_TEXT[LEADERBOARD_SCENE::MODES] = {126, 127, 129};
constexpr int MODE_MY_SCORE = 1;
constexpr int MASTER_OF_TIME_BOARD = 1;
constexpr int PAGE = 100;

const ccColor3B WHITE{255, 255, 255};
const ccColor3B BLACK{0, 0, 0};

STRING with_thousands(STRING text) {
    text.insert_thousands_separators(ui_text(135));
    return text;
}

// A number member of a reply row; a missing or mistyped one reads as 0.
std::int64_t row_int(const rapidjson::Value& row, const char* name) {
    auto member = row.FindMember(name);
    if (member == row.MemberEnd()) return 0;
    // Only an integer that fits in 64 bits counts, so a reply sending 5.0 or "5" also reads as 0.
    if (member->value.IsInt64()) return member->value.GetInt64();
    return 0;
}

}  // namespace

const char* const LEADERBOARD_SCENE::BOARD_WORDS[BOARDS] = {"regular", "master_of_time", "ramps",
                                                            "tournament", "challenge", "buyin"};
const char* const LEADERBOARD_SCENE::MODE_WORDS[MODES] = {"overall", "my_score", "friends"};

STRING leaderboard_score_text(std::uint64_t score, int board) {
    STRING text(static_cast<unsigned long long>(score));
    // For example, 12345 becomes 123, then the text-table separator, then 45. A score of two
    // digits or fewer, such as 7, is left bare.
    if (board == MASTER_OF_TIME_BOARD) {
        // Hundredths of a second.
        if (text.size() > 2) text.insert(text.size() - 2, ui_text(134));
        return text;
    }
    return with_thousands(text);
}

// --- one row -------------------------------------------------------------------------------------

LEADERBOARD_SCORE* LEADERBOARD_SCORE::create(CCNode* list, float s) {
    // Held in a unique_ptr so each failed step below deletes the half-made row; its destructor
    // then removes and releases any node already retained.
    auto row = std::unique_ptr<LEADERBOARD_SCORE>(new LEADERBOARD_SCORE());
    row->node = CCNode::create();
    if (row->node == nullptr) return nullptr;
    row->node->retain();
    row->background = CCSprite::create("lb_list_item_bg.png");
    row->highlight = CCSprite::create("lb_list_item_bg_high.png");
    if (row->background == nullptr || row->highlight == nullptr) return nullptr;
    row->background->setScale(s);
    row->highlight->setScale(s);
    row->highlight->setVisible(false);
    row->node->addChild(row->background);
    row->node->addChild(row->highlight);
    // The background's scaled size. Labels are placed from its left edge at -bw/2 and are as tall
    // as it.
    const float bw = row->background->getContentSize().width * s;
    const float bh = row->background->getContentSize().height * s;
    auto label = [&](float left, float width, CCTextAlignment alignment) -> CCLabelTTF* {
        CCLabelTTF* l = CCLabelTTF::create("", UI_FONT_NAME, 60, CCSize(width, bh), alignment,
                                           kCCVerticalTextAlignmentCenter);
        if (l == nullptr) return nullptr;
        l->setAnchorPoint(CCPoint(0, 0.5f));
        l->setPosition(CCPoint(left - bw / 2, 0));
        row->node->addChild(l);
        return l;
    };
    row->rank_label = label(40, 350, kCCTextAlignmentLeft);
    row->name_label = label(300, 480, kCCTextAlignmentLeft);
    row->score_label = label(730, 440, kCCTextAlignmentRight);
    if (row->rank_label == nullptr || row->name_label == nullptr || row->score_label == nullptr) return nullptr;
    list->addChild(row->node);
    return row.release();
}

// A null node means creation stopped at its first step, before anything was retained.
LEADERBOARD_SCORE::~LEADERBOARD_SCORE() {
    if (node == nullptr) return;
    node->removeFromParentAndCleanup(true);
    node->release();
}

void LEADERBOARD_SCORE::show(int rank, const STRING& name, std::uint64_t score, int board, bool is_player) {
    // Each label is set only when its value differs from what it shows, so a widget showing the
    // same rank again skips the text work. The score is also redone when the board changes, since
    // its format depends on the board.
    if (rank != rank_shown) {
        rank_shown = rank;
        rank_label->setString(with_thousands(STRING(static_cast<unsigned int>(rank))).c_str());
    }
    if (name != name_shown) {
        name_shown = name;
        name_label->setString(name.c_str());
    }
    if (static_cast<std::int64_t>(score) != score_shown || board != board_shown) {
        score_shown = static_cast<std::int64_t>(score);
        board_shown = board;
        score_label->setString(leaderboard_score_text(score, board).c_str());
    }
    // The player's own row swaps to the highlight background with black text; every other row is
    // white text on the plain background.
    highlight->setVisible(is_player);
    background->setVisible(!is_player);
    const ccColor3B colour = is_player ? BLACK : WHITE;
    rank_label->setColor(colour);
    name_label->setColor(colour);
    score_label->setColor(colour);
}

void LEADERBOARD_SCORE::set_opacity(std::uint8_t opacity) {
    background->setOpacity(opacity);
    highlight->setOpacity(opacity);
    rank_label->setOpacity(opacity);
    name_label->setOpacity(opacity);
    score_label->setOpacity(opacity);
}

// --- the scene -----------------------------------------------------------------------------------

CCScene* LEADERBOARD_SCENE::create_scene() { return ui_scene_with(ui_create_layer<LEADERBOARD_SCENE>()); }

LEADERBOARD_SCENE::~LEADERBOARD_SCENE() {
    // Forgetting the receiver keeps a late reply from reaching this scene. Rows go before the
    // list, because each row removes its node from the list.
    http_forget_receiver(this);
    m_rows.delete_all();
    if (m_list.get() != nullptr) m_list.get()->release();
}

bool LEADERBOARD_SCENE::init() {
    if (!init_account_scene()) return false;
    m_board_button.set(add_text_button("btn_rect_02.png", UI_LAYOUT_BOTTOM, 0.25f * W - 463, H - 236, 926, 216, this,
                                       menu_selector(LEADERBOARD_SCENE::on_board_pressed), ui_text_upper(119).c_str(), 80));
    m_mode_button.set(add_text_button("btn_rect_02.png", UI_LAYOUT_BOTTOM, 0.75f * W - 463, H - 236, 926, 216, this,
                                      menu_selector(LEADERBOARD_SCENE::on_mode_pressed), ui_text_upper(126).c_str(), 80));
    // Between the buttons, its top 40 above their centre line.
    add_loading_icon(H - 236 + 108 - 40, UI_LAYOUT_BOTTOM);
    m_title.set(add_title(ui_text(119)));
    // Under the column headings and the rows, which would otherwise stand on the picture behind.
    add_panel(UI_LAYOUT_TOP, 440, 268, 1680, 1407);
    m_empty.set(add_label(0, W / 2, H / 2, 0, 0, ui_text(137), 80, ccColor3B{192, 192, 192}));
    if (m_empty.get() != nullptr) m_empty.get()->setVisible(false);
    const ccColor3B column{240, 240, 240};
    const int flags = UI_LAYOUT_TOP | UI_LAYOUT_COLUMN;
    m_rank_column.set(add_aligned_label(flags, -710, 260, 0, 0, ui_text(130), 80, column, kCCTextAlignmentLeft,
                                        kCCVerticalTextAlignmentTop));
    m_user_column.set(add_aligned_label(flags, -375, 260, 0, 0, ui_text(85), 80, column, kCCTextAlignmentLeft,
                                        kCCVerticalTextAlignmentTop));
    m_score_column.set(add_aligned_label(flags, 700, 260, 0, 0, ui_text(131), 80, column, kCCTextAlignmentRight,
                                         kCCVerticalTextAlignmentTop));

    CCNode* list = CCNode::create();
    if (list == nullptr) return false;
    list->retain();
    m_list.set(list);
    list->setAnchorPoint(CCPoint(0.5f, 1.0f));
    addChild(list, 1);
    const float s = CCDirector::sharedDirector()->getContentScaleFactor();
    for (int i = 0; i < ROWS; ++i) {
        LEADERBOARD_SCORE* row = LEADERBOARD_SCORE::create(list, s);
        if (row == nullptr) return false;
        m_rows.pointers.push_back(row);
    }
    // One row's height plus a gap of 10, in the list's own units; the list is later scaled so that
    // six of these fill the band.
    m_pitch = row(0)->background->getContentSize().height * s + 10;
    on_window_size_changed(CCSize(float(get_display_width()), float(get_display_height())));
    for (int i = 0; i < ROWS; ++i) row(i)->node->setVisible(false);
    // The rank and user headings are not required for success.
    return m_board_button.get() != nullptr && m_mode_button.get() != nullptr && m_title.get() != nullptr &&
           m_empty.get() != nullptr && m_score_column.get() != nullptr;
}

void LEADERBOARD_SCENE::onEnterTransitionDidFinish() {
    ACCOUNT_SCENE::onEnterTransitionDidFinish();
    refresh();
}

void LEADERBOARD_SCENE::on_window_size_changed(const CCSize&) {
    CCNode* list = m_list.get();
    if (list == nullptr) return;
    // The list's origin goes to the band's top edge and rows hang below it. With a band 1270 high
    // and a pitch of 200, the scale is 1270 / 1200, about 1.06. m_band_top and m_band_bottom bound
    // where a drag may start.
    const CCRect r = layout_rect(UI_LAYOUT_TOP, 0, 400, W, 1270);
    list->setPosition(CCPoint(r.origin.x, r.origin.y + r.size.height / 2));
    list->setScale(r.size.height / (6 * m_pitch));
    m_band_top = static_cast<int>(r.origin.y + r.size.height / 2);
    m_band_bottom = static_cast<int>(r.origin.y - r.size.height / 2);
}

// A reply that arrives after leaving is not delivered.
void LEADERBOARD_SCENE::on_back() { http_forget_receiver(this); }

void LEADERBOARD_SCENE::set_buttons_enabled(bool on) {
    if (m_board_button.get() != nullptr) m_board_button.get()->setEnabled(on);
    if (m_mode_button.get() != nullptr) m_mode_button.get()->setEnabled(on);
}

void LEADERBOARD_SCENE::clear_cache() {
    m_cache.entries.clear();
    m_cache_count = 0;
    // Sentinels, so the first cached rank becomes both the lowest and the highest.
    m_lowest = INT32_MAX;
    m_highest = -1;
}

void LEADERBOARD_SCENE::request_page(int mode, int first_rank, int last_rank) {
    // Only the my-score mode may ask for ranks below 1, as refresh does with -50 to 50. The mode
    // word also tags the request, and on_page reads the tag to decide whether to scroll to the
    // player.
    mode = std::clamp(mode, 0, MODES - 1);
    if (mode != MODE_MY_SCORE) first_rank = std::max(first_rank, 1);
    const STRING body = http_form_body({{"id", app_user_id_text()},
                                        {"board", BOARD_WORDS[m_board]},
                                        {"mode", MODE_WORDS[mode]},
                                        {"first_rank", STRING(first_rank)},
                                        {"last_rank", STRING(last_rank)}});
    http_send_request(app_server_url("getdata.php"), body, this, httpresponse_selector(LEADERBOARD_SCENE::on_page),
                      MODE_WORDS[mode], HTTP_POST);
    // While a request is out, update asks for no further page and the board and mode buttons stay
    // disabled.
    m_in_flight = true;
    set_buttons_enabled(false);
    show_loading_icon();
}

void LEADERBOARD_SCENE::refresh() {
    // The buttons name what pressing them leads to: the next board and mode, wrapping round, so on
    // the last board the button names board 0.
    set_title(ui_text_format2(125, ui_text(MODE_TITLE_TEXT[m_mode]), ui_text(BOARD_NAME_TEXT[m_board])).c_str());
    if (m_board_button.get() != nullptr)
        m_board_button.get()->set_label_string(
            ui_upper(ui_text_format(73, ui_text(BOARD_NAME_TEXT[(m_board + 1) % BOARDS])).c_str()).c_str());
    if (m_mode_button.get() != nullptr)
        m_mode_button.get()->set_label_string(
            ui_upper(ui_text_format(73, ui_text(MODE_BUTTON_TEXT[(m_mode + 1) % MODES])).c_str()).c_str());
    if (m_score_column.get() != nullptr) m_score_column.get()->setString(ui_text(BOARD_SCORE_TEXT[m_board]));
    clear_cache();
    m_offset = 0;
    m_max_rank = 0;
    m_last_updated = -1;
    if (m_mode == MODE_MY_SCORE) request_page(m_mode, -PAGE / 2, PAGE / 2);
    else request_page(m_mode, 1, PAGE);
}

void LEADERBOARD_SCENE::on_board_pressed(CCObject*) {
    m_board = (m_board + 1) % BOARDS;
    refresh();
}

void LEADERBOARD_SCENE::on_mode_pressed(CCObject*) {
    m_mode = (m_mode + 1) % MODES;
    refresh();
}

void LEADERBOARD_SCENE::on_page(CCHttpClient*, CCHttpResponse* response) {
    APP_REPLY reply;
    // A reply counts only when it reads as a getdata answer with result 0.
    const bool ok = reply.read(response, APP_SCRIPT_GETDATA) && reply.result == 0;
    if (ok) {
        const rapidjson::Value& d = reply.document;
        const double max_rank = d["max_rank"].GetDouble();
        // Kept between 0 and two pages short of the int maximum, with NaN or infinity read as 0,
        // so the scroll limits and page ranks built from it stay in range.
        m_max_rank = std::isfinite(max_rank) ? static_cast<int>(std::clamp(max_rank, 0.0, double(INT32_MAX - 2 * PAGE))) : 0;
        const double last_updated = d["last_updated"].GetDouble();
        if (last_updated != m_last_updated) {
            // Ranks may have moved since the cached pages.
            m_last_updated = last_updated;
            clear_cache();
        }
        const STRING me = login_stored_username();
        // INT32_MIN means the player is not on this page; clamped ranks never reach it.
        int player_rank = INT32_MIN;
        for (const rapidjson::Value& row : d["data"].GetArray()) {
            if (!row.IsObject()) continue;
            LEADERBOARD_SCORE_DATA entry;
            // Kept two pages clear of the int range's ends, so the pages around it stay countable.
            entry.rank = static_cast<int>(
                std::clamp<std::int64_t>(row_int(row, "rank"), INT32_MIN + 2 * PAGE, INT32_MAX - 2 * PAGE));
            auto name = row.FindMember("username");
            if (name != row.MemberEnd() && name->value.IsString()) entry.username = name->value.GetString();
            auto score = row.FindMember("score");
            if (score != row.MemberEnd() && score->value.IsUint64()) entry.score = score->value.GetUint64();
            // Names match regardless of case, and with no stored login name nobody is marked.
            entry.is_player = !me.empty() && entry.username.equals_ignore_case(me);
            if (entry.is_player) player_rank = entry.rank;
            if (!m_cache.contains(entry.rank)) ++m_cache_count;
            m_cache[entry.rank] = entry;
            m_lowest = std::min(m_lowest, entry.rank);
            m_highest = std::max(m_highest, entry.rank);
        }
        const STRING tag = response->getHttpRequest() != nullptr ? response->getHttpRequest()->getTag() : "";
        // Only a my-score reply scrolls. An offset of rank - 2 pitches makes rank - 1 the top row
        // and the player the second row: for rank 57 the top row shows 56. Ranks 1 and 2 give
        // offset 0.
        if (tag == MODE_WORDS[MODE_MY_SCORE] && player_rank != INT32_MIN)
            m_offset = std::max(0.0f, float(player_rank - 2) * m_pitch);
    }
    hide_loading_icon();
    if (ok) {
        set_buttons_enabled(true);
        m_in_flight = false;
    } else {
        std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*this);
        popup->add_text_button(ui_text_upper(90).c_str(), 80, callfunc_selector(LEADERBOARD_SCENE::on_failure_closed),
                               this, 1);
        popup->add_label(ui_text(145), 80);
        popup->show(0.5f, 0.5f);
    }
    update_empty_label();
}

void LEADERBOARD_SCENE::on_failure_closed() {
    set_buttons_enabled(true);
    m_in_flight = false;
}

void LEADERBOARD_SCENE::update_empty_label() {
    UI_LABEL* label = m_empty.get();
    if (label == nullptr) return;
    label->setString(ui_text(m_mode == MODE_MY_SCORE ? 136 : 137));
    label->setVisible(m_cache.entries.empty());
}

bool LEADERBOARD_SCENE::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    const float y = touch->getLocation().y;
    // A drag starts only inside the band, with something cached and no other drag going, and
    // follows that one touch by id. Other touches go to the base scene.
    if (!m_dragging && !m_cache.entries.empty() && y >= float(m_band_bottom) && y <= float(m_band_top)) {
        m_touch_id = touch->getID();
        m_dragging = true;
        m_speed = 0;
        return true;
    }
    return ACCOUNT_SCENE::ccTouchBegan(touch, event);
}

void LEADERBOARD_SCENE::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (!m_dragging || touch->getID() != m_touch_id || m_list.get() == nullptr) return;
    const float scale = m_list.get()->getScale();
    // The finger's movement is turned into list units, so a drag covers the same ranks at any list
    // scale. update keeps applying this speed every frame.
    if (scale > 0) m_speed = touch->getDelta().y / scale;
}

void LEADERBOARD_SCENE::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (touch->getID() != m_touch_id) return;
    m_dragging = false;
    m_touch_id = -1;
}

void LEADERBOARD_SCENE::ccTouchCancelled(CCTouch* touch, CCEvent* event) { ccTouchEnded(touch, event); }

void LEADERBOARD_SCENE::update(float dt) {
    ACCOUNT_SCENE::update(dt);
    // f counts 60 Hz frames in this step. At dt = 1/30, f = 2, so when not dragging the speed
    // loses 2 per step and the offset moves by twice the speed.
    const float f = dt * 60.0f;
    if (!m_dragging) m_speed = m_speed > 0 ? std::max(0.0f, m_speed - f) : std::min(0.0f, m_speed + f);
    m_offset += m_speed * f;
    if (m_offset < 0) {
        m_offset = 0;
        m_speed = 0;
    }
    const float p = m_pitch;
    // These are the offsets that put the lowest cached rank at the top, the highest cached rank in
    // view, and the board's last rank in view. With lowest 1, highest 100, max rank 250 and pitch
    // 200 they are 0, 19200 and 49200.
    const float low = std::max(0.0f, float(double(m_lowest) - 1) * p);
    const float high = std::max(0.0f, float(double(m_highest) - 4) * p);
    const float end = std::max(0.0f, float(double(m_max_rank) - 4) * p);
    if (end < m_offset) {
        m_offset = end;
        m_speed = 0;
    }
    // A drag one pitch past the cached ranks asks for the next 100 ranks beyond them, always with
    // mode 0, so these replies never re-centre on the player.
    if (m_dragging && !m_in_flight) {
        if (m_offset < low - p) request_page(0, m_lowest - PAGE, m_lowest - 1);
        else if (m_offset > high + p) request_page(0, m_highest + 1, m_highest + PAGE);
    }
    // Once released, the offset snaps back inside the cached ranks, with the high limit applied
    // last. With an empty cache, low is huge and high is 0, so the offset ends at 0.
    if (!m_dragging) {
        if (low >= m_offset) {
            m_offset = low;
            m_speed = 0;
        }
        if (high <= m_offset) {
            m_offset = high;
            m_speed = 0;
        }
    }
    place_rows();
}

void LEADERBOARD_SCENE::place_rows() {
    const float p = m_pitch;
    if (m_rows.pointers.size() < ROWS || !(p > 0)) return;
    // Rank of the top row and how far it has slid up: offset 450 with pitch 200 gives rank 3 and
    // 50.
    const int first = static_cast<int>(std::clamp(std::floor(double(m_offset) / p), 0.0, double(INT32_MAX - 2 * PAGE))) + 1;
    const float frac = std::fmod(m_offset, p);
    for (int i = 0; i < ROWS; ++i) {
        const int r = first + i;
        // The rank modulo ROWS, kept non-negative, picks the widget, so a rank keeps its widget
        // while scrolling and show can skip unchanged labels.
        LEADERBOARD_SCORE* widget = row(((r % ROWS) + ROWS) % ROWS);
        if (!m_cache.contains(r)) {
            widget->node->setVisible(false);
            continue;
        }
        const LEADERBOARD_SCORE_DATA& data = *m_cache.find_value(r);
        widget->show(r, data.username, data.score, m_board, data.is_player);
        widget->node->setPosition(CCPoint(widget->node->getPositionX(), -1.5f * p - float(i) * p + frac));
        widget->node->setVisible(true);
        // The top row fades out as it slides up and the bottom one fades in: at frac 50 of 200,
        // the top row gets 191 and the bottom row 63.
        const float top = std::clamp(255.0f - frac * 255.0f / p, 0.0f, 255.0f);
        const float opacity = i == 0 ? top : i == ROWS - 1 ? 255.0f - top : 255.0f;
        widget->set_opacity(static_cast<std::uint8_t>(opacity));
    }
}
