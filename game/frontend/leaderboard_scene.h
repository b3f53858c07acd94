#pragma once
// The online leaderboards: one of six boards in one of three modes, as ranked rows the player
// drags with inertia. Five row widgets are reused as the list scrolls; they are filled from a cache
// of ranks fetched from the app server a page of 100 at a time.
#include <cstdint>

#include "engine/nodes/CCScene.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "game/app/templates/arrays.h"
#include "game/app/templates/game_string.h"
#include "game/app/templates/map.h"
#include "game/frontend/ui_scene.h"

namespace q2d::extension {
class CCHttpClient;
class CCHttpResponse;
}  // namespace q2d::extension

// One of the five rows on screen.
class LEADERBOARD_SCORE {
public:
    // Null when its images or labels cannot be made.
    static LEADERBOARD_SCORE* create(q2d::CCNode* list, float content_scale);
    ~LEADERBOARD_SCORE();
    LEADERBOARD_SCORE(const LEADERBOARD_SCORE&) = delete;
    LEADERBOARD_SCORE& operator=(const LEADERBOARD_SCORE&) = delete;

    // Rewrites only what changed since the last call.
    void show(int rank, const STRING& name, std::uint64_t score, int board, bool is_player);
    void set_opacity(std::uint8_t opacity);

    q2d::CCNode* node = nullptr;  // one reference
    q2d::CCSprite* background = nullptr;
    q2d::CCSprite* highlight = nullptr;
    q2d::CCLabelTTF* rank_label = nullptr;
    q2d::CCLabelTTF* name_label = nullptr;
    q2d::CCLabelTTF* score_label = nullptr;
    int rank_shown = INT32_MIN;
    STRING name_shown;
    std::int64_t score_shown = -1;
    int board_shown = 6;

private:
    LEADERBOARD_SCORE() = default;
};

// The score as the list shows it: master of time (board 1) in seconds with hundredths, every
// other board with thousands separators.
STRING leaderboard_score_text(std::uint64_t score, int board);

class LEADERBOARD_SCENE : public ACCOUNT_SCENE {
public:
    struct LEADERBOARD_SCORE_DATA {
        int rank = 0;
        STRING username;
        std::uint64_t score = 0;
        bool is_player = false;
    };

    static constexpr int ROWS = 5;
    static constexpr int BOARDS = 6;
    static constexpr int MODES = 3;
    static const char* const BOARD_WORDS[BOARDS];
    static const char* const MODE_WORDS[MODES];

    static q2d::CCScene* create_scene();
    ~LEADERBOARD_SCENE() override;
    virtual bool init();

    void onEnterTransitionDidFinish() override;
    void on_window_size_changed(const q2d::CCSize& size) override;
    void on_back() override;
    void update(float dt) override;
    bool ccTouchBegan(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchMoved(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchEnded(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchCancelled(q2d::CCTouch* touch, q2d::CCEvent* event) override;

    void request_page(int mode, int first_rank, int last_rank);
    void on_page(q2d::extension::CCHttpClient* client, q2d::extension::CCHttpResponse* response);
    void refresh();
    void place_rows();
    void on_board_pressed(q2d::CCObject* sender);
    void on_mode_pressed(q2d::CCObject* sender);
    void on_failure_closed();

    // For tests and the screen.
    int board() const { return m_board; }
    int mode() const { return m_mode; }
    float scroll_offset() const { return m_offset; }
    float row_pitch() const { return m_pitch; }
    bool request_in_flight() const { return m_in_flight; }
    const MAP<int, LEADERBOARD_SCORE_DATA>& cache() const { return m_cache; }
    LEADERBOARD_SCORE* row(int i) const { return *m_rows.pointers.at(i); }
    UI_LABEL* title() const { return m_title.get(); }
    UI_LABEL* empty_label() const { return m_empty.get(); }
    UI_LABEL* score_column() const { return m_score_column.get(); }
    UI_BUTTON* board_button() const { return m_board_button.get(); }
    UI_BUTTON* mode_button() const { return m_mode_button.get(); }
    int band_top() const { return m_band_top; }
    int band_bottom() const { return m_band_bottom; }
    q2d::CCNode* list() const { return m_list.get(); }

private:
    void clear_cache();
    void set_buttons_enabled(bool on);
    void update_empty_label();

    DYNAMIC_PTR_ARRAY<LEADERBOARD_SCORE> m_rows;
    MAP<int, LEADERBOARD_SCORE_DATA> m_cache;
    int m_cache_count = 0;
    SAFE_POINTER<UI_BUTTON> m_board_button;
    SAFE_POINTER<UI_BUTTON> m_mode_button;
    SAFE_POINTER<UI_LABEL> m_title;
    SAFE_POINTER<UI_LABEL> m_empty;
    SAFE_POINTER<UI_LABEL> m_score_column;
    SAFE_POINTER<UI_LABEL> m_rank_column;
    SAFE_POINTER<UI_LABEL> m_user_column;
    SAFE_POINTER<q2d::CCNode> m_list;
    int m_touch_id = -1;
    bool m_dragging = false;
    bool m_in_flight = false;
    int m_band_top = 0;
    int m_band_bottom = 0;
    float m_offset = 0.0f;
    float m_speed = 0.0f;
    float m_pitch = 2147483648.0f;
    int m_lowest = INT32_MAX;
    int m_highest = -1;
    int m_max_rank = 0;
    double m_last_updated = -1;
    int m_board = 0;
    int m_mode = 0;
    float m_last_touch_y = 0.0f;
};
