#include "game/presentation/scene/simulation_table_view.h"

#include "game/machine/render_export.h"

namespace {

// Until the table renderer is in the program: the machine's snapshot is still taken once a frame,
// so everything that reads it (the display, the lights) sees the machine as it runs.
class EXPORT_ONLY_TABLE_VIEW final : public SIMULATION_TABLE_VIEW {
public:
    void update(float) override { render_export_update(); }
};

}  // namespace

SIMULATION_TABLE_VIEW* simulation_table_view_create(q2d::CCNode*, q2d::CCNode*) { return new EXPORT_ONLY_TABLE_VIEW(); }
