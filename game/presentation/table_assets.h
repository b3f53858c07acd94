#pragma once
// The current table view's asset folders: the engine's search paths for the downloaded
// resolution (its sprites for the screen mode, its textures) and the built-in folders, the PVR
// loader's sRGB switch, and the sprite database loaded from them.
#include <string>

// The search paths in order, sRGB textures in the sRGB screen mode, the sprite flip height from
// the resolution's name, then the sheet names and the sprite database. False (logged) when the
// database could not be loaded: the table cannot be shown then.
bool table_assets_load();
// The same from another folder laid out as the installation folder ("extra_data/", "gfx/"), with
// a trailing '/': the tests' and benchmarks' generated sets.
bool table_assets_load_from(const std::string& root);
// The sprite database and sheet names go, and the textures nothing holds any more.
void table_assets_unload();
// The height in a resolution folder name ("<w>_<h>" or "<w>_<h>_<t>"); -1 when it has none.
int table_resolution_height(const char* name);
