#pragma once
// The operator menu's book-keeping section: the audits, histograms and time stamps, read only.
#include <cstdint>

// Draws the section's lines for the current group and item, once per menu tick.
void opmenu_book_keeping();
