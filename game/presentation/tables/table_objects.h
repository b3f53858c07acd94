#pragma once
// The table's objects that are drawn from frames of their own: the three flippers and the moving
// parts, each with the lights whose pictures fall on it. One table for the renderer and the
// table-art generator, so that the lights drawn on an object are the lights that light it there.
#include <cstdint>

struct OBJECT_LIGHT {
    int kind;            // 0 lamp, 1 flasher, 2 light group, 3 the object's own ambient picture
    int index;           // lamp 0..84, flasher 0..7, group 0..3
    int full_size_only;  // non-zero: only with full-size lights
};

struct OBJECT_LIGHT_LIST {
    const OBJECT_LIGHT* lights;
    int count;
    const char* prefix;  // the object's sprite names begin with it
};

struct FLIPPER_OBJECT {
    OBJECT_LIGHT_LIST lights;
    int flipper;
};

struct MOVING_OBJECT {
    OBJECT_LIGHT_LIST lights;
    int type;
    float x, y, z;  // reference point, metres
    int layer;
};

constexpr int FLIPPER_OBJECT_COUNT = 3;
constexpr int MOVING_OBJECT_COUNT = 56;
constexpr int ARM_POSITION_CURVE_COUNT = 65;

extern const FLIPPER_OBJECT flipper_objects[FLIPPER_OBJECT_COUNT];
extern const MOVING_OBJECT moving_objects[MOVING_OBJECT_COUNT];
// Whether the renderer hides a moving object's own picture in a table view (it draws only its
// lights' shadow companions there): there the object stands in the table's picture, and its frames
// show through those companions.
inline bool object_stands_in_table(int type, int view) { return type == 3 && view >= 1 && view <= 3; }
// Whether a table view shows a moving object at all (whatever the setting for fewer moving objects):
// three are left out of the views that cannot see them well.
inline bool object_shown_in_view(int type, int view) {
    return !(type == 23 && (view == 0 || view == 1)) && !(type == 33 && view >= 2 && view <= 5) &&
           !(type == 46 && (view == 2 || view == 3));
}

// Whether the renderer still draws an object's own picture with the setting for fewer moving objects
// on: the parts whose motion the player follows. The others stand at rest in the table's picture.
inline bool object_drawn_with_fewer_moving_objects(int type) {
    return (type >= 0 && type <= 2) || (type >= 4 && type <= 10) || type == 45 || type == 64 || type == 65;
}

// The sprite-manager layer of the flippers' pictures (a moving object's is its own). The manager
// draws its layers from the highest to the lowest.
constexpr int FLIPPER_LAYER = 7;

// A flipper (an index into `flipper_objects`) or a moving object (into `moving_objects`).
struct TABLE_OBJECT_REF {
    bool flipper;
    int index;
};
constexpr int TABLE_OBJECT_COUNT = FLIPPER_OBJECT_COUNT + MOVING_OBJECT_COUNT;
// The order in which the flippers' and moving objects' pictures are laid over the table's, each
// over those before it: layer by layer from the highest; in a layer the moving objects in table
// order, then the flippers. The renderer makes its displays in this order and the table-art
// generator's review pictures stack them in it.
void table_object_draw_order(TABLE_OBJECT_REF out[TABLE_OBJECT_COUNT]);

// Arm positions in 207.5ths of the stroke.
extern const float arm_position_curve[ARM_POSITION_CURVE_COUNT];
