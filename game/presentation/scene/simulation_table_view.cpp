/*
 * Gives the game scene its picture of the table: the table renderer's view when one can be made,
 * otherwise a plan drawn with primitives. The plan's constructor lays out a dot-matrix display
 * across the top of the screen and the playfield scaled below it. Each update refreshes the
 * machine's render export, redraws the playfield outline and the visible balls into one draw node,
 * and rewrites the display's texture only when the display has a new frame. The draw node belongs
 * to the table node; the view holds the texture and releases it when deleted.
 */
#include "game/presentation/scene/simulation_table_view.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCLayer.h"
#include "engine/nodes/draw/CCDrawNode.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTexture2D.h"
#include "game/machine/machine_ids.h"
#include "game/machine/render_export.h"
#include "game/presentation/texture_helpers.h"
#include "game/rules/dmd_display.h"

namespace {

// The playfield's extent in its own pixels (the table layout's surface).
constexpr float kPlayfieldWidthPx = 320.0f;
// Used both to scale the plan to the screen and to drop balls whose position falls outside the
// playfield.
constexpr float kPlayfieldHeightPx = 648.0f;

// Where the table cannot be drawn (no table pictures): a plan of the playfield with its balls and the
// dot-matrix display, so the game can be followed and played. The machine's snapshot is taken once a
// frame, as the renderer takes it.
class SCHEMATIC_TABLE_VIEW final : public SIMULATION_TABLE_VIEW {
public:
    SCHEMATIC_TABLE_VIEW(q2d::CCNode* table_node, q2d::CCNode* overlay_node) {
        const q2d::CCSize visible = q2d::CCDirector::sharedDirector()->getVisibleSize();
        if (table_node != nullptr) {
            // The dark ground sits at z -1, under the draw node at 1, so the outline and balls are
            // drawn over it.
            if (q2d::CCLayerColor* background = q2d::CCLayerColor::create(q2d::ccc4(8, 10, 18, 255))) {
                table_node->addChild(background, -1);
            }
            m_draw = q2d::CCDrawNode::create();
            if (m_draw != nullptr) table_node->addChild(m_draw, 1);
        }
        // The display across the top, the playfield below it.
        const float dmd_scale = std::max(1.0f, visible.width * 0.9f / DMD_WIDTH);
        const float dmd_height = DMD_HEIGHT * dmd_scale;
        const float room = visible.height - dmd_height - 24.0f;
        // The playfield fills whatever height the display and margins leave, limited by 90% of the
        // width and never below 0.1. Example: a 720x1280 screen with a 200-high display leaves
        // room 1056, so the scale is min(1056/648 = 1.63, 648/320 = 2.03) = 1.63, and the
        // playfield is centred at x = (720 - 521.5) / 2 = 99.25.
        m_scale = std::max(0.1f, std::min(room / kPlayfieldHeightPx, visible.width * 0.9f / kPlayfieldWidthPx));
        m_origin = q2d::CCPoint((visible.width - kPlayfieldWidthPx * m_scale) * 0.5f, 8.0f);

        // Allocated without throwing; when it is null or fails to initialise, no display sprite is
        // made and draw_display returns at once.
        m_texture = new (std::nothrow) q2d::CCTexture2D();
        // m_pixels starts all zero, so the display is fully transparent until the first frame is
        // written into it.
        if (m_texture != nullptr &&
            m_texture->initWithData(m_pixels, q2d::kCCTexture2DPixelFormat_RGBA8888, DMD_WIDTH, DMD_HEIGHT,
                                    q2d::CCSize(DMD_WIDTH, DMD_HEIGHT))) {
            // Nearest-pixel sampling keeps each dot a sharp square when the sprite is scaled up.
            m_texture->setAliasTexParameters();
            if (q2d::CCSprite* dmd = q2d::CCSprite::createWithTexture(m_texture)) {
                dmd->setScale(dmd_scale);
                dmd->setPosition(q2d::CCPoint(visible.width * 0.5f, visible.height - dmd_height * 0.5f - 8.0f));
                if (overlay_node != nullptr) overlay_node->addChild(dmd, 1);
            }
        }
    }

    ~SCHEMATIC_TABLE_VIEW() override {
        if (m_texture != nullptr) m_texture->release();
    }

    void update(float) override {
        // The export is refreshed first, so the balls and the display both read this frame's
        // snapshot.
        render_export_update();
        draw_playfield();
        draw_display();
    }

private:
    q2d::CCPoint to_screen(float x_px, float y_px) const {
        return q2d::CCPoint(m_origin.x + x_px * m_scale, m_origin.y + y_px * m_scale);
    }

    void draw_playfield() {
        if (m_draw == nullptr) return;
        m_draw->clear();
        const q2d::CCPoint corners[4] = {to_screen(0, 0), to_screen(kPlayfieldWidthPx, 0),
                                         to_screen(kPlayfieldWidthPx, kPlayfieldHeightPx),
                                         to_screen(0, kPlayfieldHeightPx)};
        m_draw->drawPolygon(corners, 4, q2d::ccc4f(0.05f, 0.16f, 0.22f, 1.0f), 1.5f,
                            q2d::ccc4f(0.35f, 0.55f, 0.65f, 1.0f));
        // Ball colours brighten with the GI value. For example, gi 128 gives lit 0.5 and a red of
        // 0.85.
        const float lit = static_cast<float>(render_export.gi) / 256.0f;
        for (int32_t ball = 0; ball < BALL_COUNT; ++ball) {
            if (!render_balls[ball].visible) continue;
            const float world[3] = {render_balls[ball].x, render_balls[ball].y, render_balls[ball].z};
            int32_t px[3];
            if (!render_world_to_playfield(world, px)) continue;
            // The projection returns fixed-point coordinates with 16 fraction bits; dividing by
            // 65536 gives playfield pixels.
            const float x = static_cast<float>(px[0]) / 65536.0f;
            const float y = static_cast<float>(px[1]) / 65536.0f;
            if (x < 0.0f || y < 0.0f || x > kPlayfieldWidthPx || y > kPlayfieldHeightPx) continue;
            m_draw->drawDot(to_screen(x, y), std::max(3.0f, 7.0f * m_scale),
                            q2d::ccc4f(0.75f + 0.2f * lit, 0.78f + 0.2f * lit, 0.85f, 1.0f));
        }
    }

    void draw_display() {
        // The texture is rewritten only when the display's frame count has changed since the last
        // frame shown.
        if (m_texture == nullptr || dmd_frame_count() == m_shown_frame) return;
        m_shown_frame = dmd_frame_count();
        const uint8_t* page = dmd_front_page();
        for (int32_t dot = 0; dot < DMD_PAGE_SIZE; ++dot) {
            // Only the low four bits are used. Level 0 gives (24, 8, 0) and level 15 gives (255,
            // 120, 16).
            const int level = page[dot] & 15;
            // Orange plasma, the dark dots just visible.
            m_pixels[dot * 4 + 0] = static_cast<uint8_t>(24 + level * 231 / 15);
            m_pixels[dot * 4 + 1] = static_cast<uint8_t>(8 + level * 112 / 15);
            m_pixels[dot * 4 + 2] = static_cast<uint8_t>(level * 16 / 15);
            m_pixels[dot * 4 + 3] = 255;
        }
        texture_update_pixels(m_texture, m_pixels, DMD_WIDTH, DMD_HEIGHT);
    }

    q2d::CCDrawNode* m_draw = nullptr;  // held by the table node
    q2d::CCTexture2D* m_texture = nullptr;
    float m_scale = 1.0f;
    q2d::CCPoint m_origin;
    int32_t m_shown_frame = -1;
    uint8_t m_pixels[DMD_PAGE_SIZE * 4] = {};
};

}  // namespace

// The renderer's view undoes its own setup when it fails, so falling back here needs no cleanup.
SIMULATION_TABLE_VIEW* simulation_table_view_create(q2d::CCNode* table_node, q2d::CCNode* overlay_node) {
    if (SIMULATION_TABLE_VIEW* view = simulation_table_renderer_view_create(table_node, overlay_node)) return view;
    q2d::CCLog("Game scene: the table cannot be drawn; showing a plan of the playfield");
    return new SCHEMATIC_TABLE_VIEW(table_node, overlay_node);
}
