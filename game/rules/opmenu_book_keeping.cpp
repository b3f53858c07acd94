#include "game/rules/opmenu_book_keeping.h"

void opmenu_book_keeping() {}
