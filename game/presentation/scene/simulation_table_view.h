#pragma once
// The one seam between the game scene and the table's picture: the scene makes the view when the
// machine starts, updates it every frame (also while a menu is open) and deletes it on exit. The
// view builds the light sliders and the table renderer under the scene's two nodes and updates the
// machine's render export every frame.
namespace q2d {
class CCNode;
}

class SIMULATION_TABLE_VIEW {
public:
    virtual ~SIMULATION_TABLE_VIEW() = default;
    virtual void update(float dt) = 0;
};

// Makes the view under the table node and the overlay node (owned by the caller); never null: the
// table renderer's view where the table can be drawn, else a plan of the playfield with its balls and
// the display.
SIMULATION_TABLE_VIEW* simulation_table_view_create(q2d::CCNode* table_node, q2d::CCNode* overlay_node);

// The table renderer's view (simulation_table_renderer_view.cpp): the light sliders and the renderer;
// null when the table cannot be drawn.
SIMULATION_TABLE_VIEW* simulation_table_renderer_view_create(q2d::CCNode* table_node, q2d::CCNode* overlay_node);
