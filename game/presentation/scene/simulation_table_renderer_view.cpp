#include "game/presentation/scene/simulation_table_view.h"

// The table renderer is not in the program yet: the scene shows its plan of the playfield.
SIMULATION_TABLE_VIEW* simulation_table_renderer_view_create(q2d::CCNode*, q2d::CCNode*) { return nullptr; }
