#pragma once
// The adjustments section's items and the rules that change their values. Pure over the stored
// adjustments: drawing and buttons stay with the menu framework.
#include <cstdint>

enum OPMENU_EDIT_KIND : int32_t {
    OPMENU_EDIT_CLAMP = 0,
    OPMENU_EDIT_WRAP = 1,
    OPMENU_EDIT_TOGGLE = 2,
    OPMENU_EDIT_CHAINED = 3
};

struct OPMENU_ADJUST_ITEM {
    const char* name;
    int32_t adjustment;
    int32_t edit;
    int32_t step;
    int32_t low;
    int32_t high;
};

constexpr int32_t OPMENU_ADJUST_GROUPS = 3;
constexpr int32_t OPMENU_ADJUST_GROUP_MAX = 19;
// Standard (19 items), feature (19) and high-score (18) adjustments.
extern const char* const opmenu_adjust_group_titles[OPMENU_ADJUST_GROUPS];
extern const int32_t opmenu_adjust_group_counts[OPMENU_ADJUST_GROUPS];
extern const OPMENU_ADJUST_ITEM opmenu_adjust_items[OPMENU_ADJUST_GROUPS][OPMENU_ADJUST_GROUP_MAX];

// The item at (group, item), or null past the group's count.
const OPMENU_ADJUST_ITEM* opmenu_adjust_item_at(int32_t group, int32_t item);

int32_t adjust_value_clamp(int32_t value, int32_t direction, int32_t step, int32_t low, int32_t high);
int32_t adjust_value_wrap(int32_t value, int32_t direction, int32_t step, int32_t low, int32_t high);
// 0 and 1 swap on either direction; no direction leaves the value alone.
int32_t adjust_value_toggle(int32_t value, int32_t direction);
// A backup score stepped between its neighbours, so the backups stay in order.
int32_t adjust_backup_step(int32_t adjustment, int32_t direction);

// "(FACTORY)" at the factory value, "(!)" off it when the flag byte is 32 or more, else "".
const char* opmenu_adjust_marker(int32_t adjustment);

// Steps the live adjustment of an item by direction (+1, -1, 0) under the item's rule.
void opmenu_adjust_step(const OPMENU_ADJUST_ITEM& item, int32_t direction);

// Line 4 of an item: its live value as the menu shows it.
char* opmenu_adjust_value_text(char* destination, const char* limit, int32_t adjustment);
