/*
 * Points the engine's file lookups at the current view's asset folders and loads the sprite
 * database through them. table_assets_load_from builds every path by plain concatenation onto
 * root, so root has to end in '/'. The steps run in a fixed order: the PVR sRGB switch, then a
 * reset and fresh search paths, then the flip height, then the sheet names, then the sprite files
 * found through those paths.
 */
#include "game/presentation/table_assets.h"

#include <cstdio>
#include <string>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTexturePVR.h"
#include "engine/rendering/CCTextureCache.h"
#include "game/app/settings/game_config.h"
#include "game/presentation/sprite_database.h"

namespace {

const char* const k_graphics_folder = "gfx";
const char* const k_downloads_folder = "extra_data";
const char* const k_table_name = "vorlaskin";
const char* const k_textures_folder = "textures";
const char* const k_ui_folder = "ui";

}  // namespace

int table_resolution_height(const char* name) {
    int width = -1, height = -1, texture_size = -1;
    if (name == nullptr) return -1;
    // "1920_1080_4096" reads 3 fields and "1920_1080" reads 2, and both give 1080. "hd" reads none
    // and gives -1.
    const int read = std::sscanf(name, "%d_%d_%d", &width, &height, &texture_size);
    return read >= 2 ? height : -1;
}

bool table_assets_load() {
    return table_assets_load_from(q2d::CCFileUtils::sharedFileUtils()->getInstallationPath());
}

bool table_assets_load_from(const std::string& root) {
    const GAME_CONFIG::SCREEN_MODE mode = GAME_CONFIG::get_graphics_screen_mode();
    q2d::ccPVRSetsRGB(mode == GAME_CONFIG::SCREEN_MODE_SRGB ? 1 : 0);

    const STRING resolution = GAME_CONFIG::get_current_view_resolution_name();
    const int height = table_resolution_height(resolution.c_str());
    // A name with no height is only logged. Loading goes on with a flip height of -1.
    if (height < 0) q2d::CCLog("Table assets: the resolution name \"%s\" gives no height", resolution.c_str());

    const std::string view = GAME_CONFIG::current_table_view_name();
    const std::string table = root + k_graphics_folder + "/" + k_table_name;
    const std::string shared_textures = table + "/" + k_textures_folder;
    const std::string view_textures = table + "/" + view + "/" + k_textures_folder;
    const std::string ui = table + "/" + k_ui_folder;

    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    // Search paths from a previous view or resolution are dropped before this view's folders are
    // added.
    files->resetToDefaultPaths();
    const std::string downloaded = root + k_downloads_folder + "/" + k_table_name + "/" + view + "/" + resolution.c_str();
    const char* range = mode == GAME_CONFIG::SCREEN_MODE_HDR ? "/hdr" : "/ldr";
    files->addSearchPath(downloaded + range + "/sprites");
    files->addSearchPath(downloaded + "/textures");
    files->addSearchPath(shared_textures);
    files->addSearchPath(view_textures);
    files->addSearchPath(ui);

    sprite_database_set_flip_height(height);
    // Both loads run even when the first one fails, and either failure makes the whole call fail.
    const bool sheets = sprite_database_load_spritesheets();
    const bool sprites = sprite_database_load();
    if (!sheets || !sprites) {
        q2d::CCLog("Table assets: the sprites of view \"%s\" at \"%s\" could not be loaded", view.c_str(),
                   resolution.c_str());
        return false;
    }
    return true;
}

void table_assets_unload() {
    // The sprite database goes before the sheet names it refers to. Only then are textures with no
    // remaining holder purged.
    sprite_database_unload();
    sprite_database_unload_spritesheets();
    q2d::CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}
