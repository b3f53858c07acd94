// tableart_check: loads a generated set through the game's own readers and lists every name the
// table presentation asks for, as found, or optional and absent, or missing.
//
//   tableart_check --root ROOT --view NAME [--resolution RES] [--quiet]
//
// ROOT is laid out as the game's installation folder (extra_data/vorlaskin/VIEW/RES/ and
// gfx/vorlaskin/). The search paths are the ones the game's asset set-up adds, rooted there.
// Exit status: 0 when everything required is found, 1 when something is missing or malformed,
// 2 on bad arguments.
#include <dirent.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/rendering/CCTexturePVR.h"
#include "game/presentation/sprite_database.h"
#include "game/presentation/table_assets.h"
#include "game/presentation/table_image_files.h"
#include "tools/tableart/names.h"
#include "tools/tableart/rgba_sheet.h"

namespace {

// Tallies every reported name by its status string. "MISSING" counts as missing, "found" as found,
// and any other status (callers pass "absent") as optional and absent. Quiet mode hides all but
// the MISSING lines, yet every line is still counted, so the closing totals and the exit status
// are the same with or without --quiet.
struct REPORT {
    int found = 0, absent = 0, missing = 0;
    bool quiet = false;
    void line(const char* status, const std::string& what, const std::string& detail = "") {
        if (std::strcmp(status, "MISSING") == 0) ++missing;
        else if (std::strcmp(status, "found") == 0) ++found;
        else ++absent;
        if (!quiet || std::strcmp(status, "MISSING") == 0) {
            // Status padded to nine columns, then the name. The two-space gap and the detail
            // appear only when the detail is non-empty.
            std::printf("%-9s %s%s%s\n", status, what.c_str(), detail.empty() ? "" : "  ", detail.c_str());
        }
    }
};

// Resolves the name through the current search paths and copies the whole file into a vector. A
// file that can't be read gives an empty vector, which every caller treats as not found or not
// readable. The buffer from getFileData is released with delete[] once it has been copied.
std::vector<unsigned char> read_whole(const std::string& name) {
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(name);
    unsigned long size = 0;
    unsigned char* data = files->getFileData(path.c_str(), "rb", &size);
    std::vector<unsigned char> out;
    if (data != nullptr) out.assign(data, data + size);
    delete[] data;
    return out;
}

// A PVR file found through the search paths, with a header the engine reads.
bool pvr_readable(const std::string& name, unsigned char key, std::string* detail) {
    // Three outcomes. A file not found on the search paths returns false with detail left
    // untouched, and callers turn an empty detail into "missing". With key 0 the engine's own
    // header reader decides and detail becomes the size. With any other key the bytes are
    // unscrambled and tested by hand, and detail says whether that worked.
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(name);
    if (!files->isFileExist(path)) return false;
    if (key == 0) {
        q2d::ccPVRHeaderInfo info{};
        if (!q2d::CCTexturePVR::readHeaderInfo(path.c_str(), &info)) {
            *detail = "header not readable";
            return false;
        }
        *detail = std::to_string(info.width) + "x" + std::to_string(info.height);
        return true;
    }
    std::vector<unsigned char> bytes = read_whole(name);
    // Every byte is XORed with the same one-byte key. Applying the same XOR a second time restores
    // the original bytes, so the key that scrambled the file also unscrambles it.
    for (unsigned char& b : bytes) b ^= key;
    // The file must be longer than 52 bytes and start with the four identifying bytes the check
    // expects. Only the unscrambled identifier is tested, not the rest of the header.
    const bool ok = bytes.size() > 52 && bytes[0] == 0x50 && bytes[1] == 0x56 && bytes[2] == 0x52 && bytes[3] == 0x03;
    *detail = ok ? "scrambled" : "not a PVR after unscrambling";
    return ok;
}

void check_pvr(REPORT& report, const std::string& name, unsigned char key = 0) {
    std::string detail;
    // One report line per file. Any unreadable file is MISSING, never "absent", so only required
    // files go through here.
    report.line(pvr_readable(name, key, &detail) ? "found" : "MISSING", name, detail);
}

// Every frame's rows on its sheet: from a whole texel, inside the sheet, as many as its picture is
// tall (half as many on a sheet written at half size). A sheet cut to the rows its frames use must
// carry its frames' texture coordinates over to its new height.
std::string frame_rows_fault(SPRITE_INFO* info) {
    // Frame records differ in size, so each one is decoded at the cursor and the cursor advances
    // by that record's own size(). Skipping the advance would misread every following frame.
    const unsigned char* f = info->get_frames();
    for (int k = 0; k < info->get_frame_count(); ++k) {
        const SPRITE_FRAME_RECORD r = sprite_frame_record_at(f);
        f += r.size();
        // Only four-vertex frames on a sheet index the sprite actually has are measured. Other
        // frames pass without a check.
        if (r.vertex_count != 4 || int(r.sheet) >= info->get_sheet_count()) continue;
        const char* sheet = sprite_database_get_spritesheet_filename(info->get_sheet(int(r.sheet)));
        q2d::ccPVRHeaderInfo header{};
        const std::string path = q2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(std::string(sheet ? sheet : "") + ".pvr");
        // A sheet without a name or a readable header is skipped here, because check_sprites has
        // already reported that sheet before this runs.
        if (sheet == nullptr || !q2d::CCTexturePVR::readHeaderInfo(path.c_str(), &header)) continue;
        // Texture v runs 0..65535 over the sheet's height, with vertex 0 at the top and vertex 3
        // at the bottom. For example, v = 16384 on a 1024-row sheet gives a top of about 256.0.
        const double top = r.vertex_v(0) / 65535.0 * header.height, bottom = r.vertex_v(3) / 65535.0 * header.height;
        // The frame's height in picture pixels is half the y span between vertex 0 and vertex 3.
        const double texels = bottom - top, pixels = (r.vertex_y(0) - r.vertex_y(3)) / 2.0;
        // The top must lie within 0.05 of a whole row. A top of 256.02 passes, while 256.3 would
        // make the filter blend in the neighbouring row.
        const bool whole = std::fabs(top - std::round(top)) < 0.05;
        // The texel height must equal the pixel height (full-size sheet) or half of it (half-size
        // sheet). With 100 pixels, 100 or 50 texels pass and 75 fails.
        const bool tall = std::fabs(texels - pixels) < 0.05 || std::fabs(2.0 * texels - pixels) < 0.05;
        // Running more than 0.05 past the sheet's last row also fails. Only the first such frame
        // is described, and the returned text becomes the sprite's MISSING detail.
        if (!whole || !tall || bottom > header.height + 0.05) {
            return "frame " + std::to_string(k) + " covers rows " + std::to_string(top) + " to " + std::to_string(bottom) + " of " +
                   std::to_string(header.height) + " for " + std::to_string(pixels) + " pixels";
        }
    }
    // An empty string means every measured frame passed, and check_sprites tests exactly that
    // emptiness.
    return {};
}

// The sprites of one database, each with its frame count and its sheets' files.
void check_sprites(REPORT& report, const std::vector<tableart::REQUESTED_SPRITE>& wanted, int picture_width) {
    // The checks run in order: present, has info, frame count, inside the picture, sheets
    // readable, negative twins, then frame rows. The first failing check writes the sprite's only
    // line and moves on, so each requested sprite produces exactly one report line.
    for (const tableart::REQUESTED_SPRITE& s : wanted) {
        const int index = sprite_database_find_sprite(s.name.c_str());
        if (index < 0) {
            // A sprite that isn't required is counted as absent, not missing, and its reason gets
            // " (optional)" appended.
            report.line(s.required ? "MISSING" : "absent", s.name, s.required ? s.why : s.why + " (optional)");
            continue;
        }
        SPRITE_INFO* info = sprite_database_get_sprite_info(index);
        if (info == nullptr) {
            report.line("MISSING", s.name, "no sprite info");
            continue;
        }
        // A requested frame count of zero or less accepts any count.
        if (s.frames > 0 && info->get_frame_count() != s.frames) {
            report.line("MISSING", s.name, "has " + std::to_string(info->get_frame_count()) + " frames, not " + std::to_string(s.frames));
            continue;
        }
        // The right edge (left + width) may pass the picture's width by at most half a pixel. With
        // a width of 1080, an edge of 1080.4 passes and 1080.6 fails. A picture_width of 0 turns
        // this test off.
        if (picture_width > 0 && info->left + info->width > float(picture_width) + 0.5f) {
            report.line("MISSING", s.name, "lies outside the picture");
            continue;
        }
        std::string bad;
        for (int k = 0; k < info->get_sheet_count(); ++k) {
            const char* sheet = sprite_database_get_spritesheet_filename(info->get_sheet(k));
            std::string detail;
            if (sheet == nullptr || !pvr_readable(std::string(sheet) + ".pvr", 0, &detail)) {
                // An empty detail here means the file was not found at all. A non-empty one
                // carries the header problem.
                bad = sheet == nullptr ? "a sheet number has no name" : std::string(sheet) + ".pvr " + (detail.empty() ? "missing" : detail);
                break;
            }
            // Twins are demanded only for sprites that ask for them, and one is checked for each
            // of the sprite's sheets.
            if (s.negative_twin && !pvr_readable(std::string(sheet) + "_negative.pvr", 0, &detail)) {
                bad = std::string(sheet) + "_negative.pvr " + (detail.empty() ? "missing" : detail);
                break;
            }
        }
        // Frame rows are measured only after every sheet and twin has been found readable.
        if (bad.empty()) bad = frame_rows_fault(info);
        if (!bad.empty()) report.line("MISSING", s.name, bad);
        else report.line("found", s.name, std::to_string(info->get_frame_count()) + " frame(s)");
    }
}

// An uncompressed 8-bit RGBA PVR sheet found through the search paths: its size and texels.
bool read_rgba_sheet(const std::string& name, int* width, int* height, std::vector<unsigned char>* texels) {
    // The file is read whole through the search paths. An unreadable file gives an empty vector,
    // which parse_rgba_sheet must refuse.
    return tableart::parse_rgba_sheet(read_whole(name), width, height, texels);
}

// A flipper's lights are drawn folded into the draw of its ambient picture, which samples each
// light's first sheet where the ambient frame lies: every light must keep all its frames on one
// sheet, at the ambient's places, and add nothing where the bat is not (where the ambient frame
// covers nothing).
void check_flipper_sheets(REPORT& report, bool hdr) {
    // One pass per flipper, three in all.
    for (int flipper = 0; flipper < 3; ++flipper) {
        const std::vector<tableart::OBJECT_LIGHT_DESC>& lights = tableart::flipper_light_list(flipper);
        std::string ambient_name;
        for (const tableart::OBJECT_LIGHT_DESC& l : lights) {
            // The ambient sprite is named by the list's light of kind 3. If several have that
            // kind, the last one wins.
            if (l.kind == 3) ambient_name = tableart::object_light_sprite(tableart::flipper_prefix(flipper), l);
        }
        const int ambient_index = sprite_database_find_sprite(ambient_name.c_str());
        SPRITE_INFO* ambient = ambient_index >= 0 ? sprite_database_get_sprite_info(ambient_index) : nullptr;
        if (ambient == nullptr) continue;  // reported by the sprite check
        const char* ambient_sheet = sprite_database_get_spritesheet_filename(ambient->get_sheet(0));
        int aw = 0, ah = 0;
        std::vector<unsigned char> ambient_texels;
        // Texels are compared only in low dynamic range and only when the ambient sheet parses as
        // uncompressed RGBA. Otherwise only the frames' geometry is compared.
        const bool pixels = !hdr && ambient_sheet != nullptr && read_rgba_sheet(std::string(ambient_sheet) + ".pvr", &aw, &ah, &ambient_texels);
        for (const tableart::OBJECT_LIGHT_DESC& l : lights) {
            const std::string name = tableart::object_light_sprite(tableart::flipper_prefix(flipper), l);
            const int index = sprite_database_find_sprite(name.c_str());
            SPRITE_INFO* info = index >= 0 ? sprite_database_get_sprite_info(index) : nullptr;
            // Lights that are absent or whose frame count differs from the ambient's are left to
            // the sprite check. The ambient itself also passes through here and trivially matches
            // itself.
            if (info == nullptr || info->get_frame_count() != ambient->get_frame_count()) continue;
            std::string bad;
            if (info->get_sheet_count() != 1) bad = "frames on " + std::to_string(info->get_sheet_count()) + " sheets";
            int lw = 0, lh = 0;
            std::vector<unsigned char> texels;
            const char* sheet = sprite_database_get_spritesheet_filename(info->get_sheet(0));
            // The light's sheet must parse and match the ambient sheet's size exactly. The texel
            // index below is computed from the ambient's width and then used in both arrays.
            const bool light_pixels = pixels && sheet != nullptr && read_rgba_sheet(std::string(sheet) + ".pvr", &lw, &lh, &texels) &&
                                      lw == aw && lh == ah;
            if (bad.empty() && pixels && !light_pixels) bad = "sheet unlike the ambient one";
            const unsigned char* a = ambient->get_frames();
            const unsigned char* f = info->get_frames();
            // The loop stops on the first problem. This includes a multi-sheet problem set before
            // it, in which case no frame is compared.
            for (int k = 0; k < info->get_frame_count() && bad.empty(); ++k) {
                const SPRITE_FRAME_RECORD ar = sprite_frame_record_at(a), fr = sprite_frame_record_at(f);
                a += ar.size();
                f += fr.size();
                // Matching means four vertices in both records with identical x, y, u and v, so
                // the light covers the same texels on an equal-sized sheet.
                bool same = ar.vertex_count == fr.vertex_count && fr.vertex_count == 4;
                for (unsigned v = 0; same && v < 4; ++v) {
                    same = ar.vertex_x(v) == fr.vertex_x(v) && ar.vertex_y(v) == fr.vertex_y(v) &&
                           ar.vertex_u(v) == fr.vertex_u(v) && ar.vertex_v(v) == fr.vertex_v(v);
                }
                if (!same) {
                    bad = "frame " + std::to_string(k) + " lies elsewhere than the ambient one";
                    break;
                }
                if (!light_pixels) continue;
                // The frame's texel rectangle, from vertex 0's and vertex 3's texture coordinates
                // rounded to whole texels. For example, u = 32768 on a 512-wide sheet gives 256.
                const int x0 = int(std::lround(ar.vertex_u(0) / 65535.0 * aw)), y0 = int(std::lround(ar.vertex_v(0) / 65535.0 * ah));
                const int x1 = int(std::lround(ar.vertex_u(3) / 65535.0 * aw)), y1 = int(std::lround(ar.vertex_v(3) / 65535.0 * ah));
                // The rectangle is clamped to the sheet, so a coordinate rounded past an edge
                // can't index outside either texel array.
                for (int y = std::max(0, y0); y < std::min(ah, y1) && bad.empty(); ++y) {
                    for (int x = std::max(0, x0); x < std::min(aw, x1); ++x) {
                        const std::size_t i = (std::size_t(y) * std::size_t(aw) + std::size_t(x)) * 4;
                        // Only texels where the ambient frame is fully transparent are tested.
                        // There, any non-zero channel in the light counts as added light.
                        if (ambient_texels[i + 3] != 0) continue;
                        if (texels[i] | texels[i + 1] | texels[i + 2] | texels[i + 3]) {
                            bad = "frame " + std::to_string(k) + " adds light beside the bat";
                            break;
                        }
                    }
                }
            }
            // Only failures print. Lights that pass already got their "found" line from the sprite
            // check.
            if (!bad.empty()) report.line("MISSING", name, bad);
        }
    }
}

// The shadows' sprites share one sheet (and in low dynamic range its "_negative" twin, drawn with
// the same coordinates): a texel sampled at one frame's edge must never belong to another frame,
// or a shadow drags a strip of another frame's along. Each frame's texels, with the one the filter
// reads beyond each edge, lie apart from every other frame's.
void check_signed_sheets(REPORT& report, const std::vector<tableart::REQUESTED_SPRITE>& wanted, bool hdr) {
    // The texel rectangle of one frame, from x0,y0 up to but not including x1,y1, labelled with
    // its sprite and frame number for the report.
    struct BOX {
        std::string name;
        int frame, x0, y0, x1, y1;
    };
    std::vector<BOX> boxes;
    // The shared sheet and its size come from the first delta sprite that has a sheet. A width of
    // 0 means they have not been read yet.
    std::uint32_t sheet = 0;
    int width = 0, height = 0;
    for (const tableart::REQUESTED_SPRITE& w : wanted) {
        const std::string suffix = "_delta_0";
        // Only names ending in "_delta_0" are collected. All other requested sprites are ignored
        // here.
        if (w.name.size() < suffix.size() || w.name.compare(w.name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        const int index = sprite_database_find_sprite(w.name.c_str());
        SPRITE_INFO* info = index >= 0 ? sprite_database_get_sprite_info(index) : nullptr;
        if (info == nullptr || info->get_sheet_count() < 1) continue;  // reported by the sprite check
        std::string bad;
        if (width == 0) {
            sheet = info->get_sheet(0);
            const char* file = sprite_database_get_spritesheet_filename(sheet);
            q2d::ccPVRHeaderInfo header{};
            const std::string path = q2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(std::string(file ? file : "") + ".pvr");
            // If the first delta sprite's sheet header can't be read, the whole check is abandoned
            // and no boxes are compared.
            if (file == nullptr || !q2d::CCTexturePVR::readHeaderInfo(path.c_str(), &header)) return;  // reported by the sprite check
            width = int(header.width), height = int(header.height);
            // The twin's size is compared only in low dynamic range. A twin whose header can't be
            // read produces no line here.
            if (!hdr) {
                const std::string twin =
                    q2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(std::string(file) + "_negative.pvr");
                q2d::ccPVRHeaderInfo other{};
                if (q2d::CCTexturePVR::readHeaderInfo(twin.c_str(), &other) && (other.width != header.width || other.height != header.height))
                    report.line("MISSING", std::string(file) + "_negative.pvr", "a size unlike its sheet's");
            }
        }
        // Every shadow sprite must use exactly one sheet, the same one as the first. Such a
        // sprite's frames are then not boxed.
        if (info->get_sheet_count() != 1 || info->get_sheet(0) != sheet) bad = "frames off the shadows' one sheet";
        const unsigned char* f = info->get_frames();
        for (int k = 0; k < info->get_frame_count() && bad.empty(); ++k) {
            const SPRITE_FRAME_RECORD r = sprite_frame_record_at(f);
            f += r.size();
            if (r.vertex_count != 4) continue;
            const double u0 = r.vertex_u(0) / 65535.0 * width, v0 = r.vertex_v(0) / 65535.0 * height;
            const double u1 = r.vertex_u(3) / 65535.0 * width, v1 = r.vertex_v(3) / 65535.0 * height;
            // Edges within 0.05 of a whole texel snap inward. For example, u0 = 99.97 gives x0 =
            // 100, and u1 = 164.03 gives x1 = 164.
            boxes.push_back(BOX{w.name, k, int(std::floor(u0 + 0.05)), int(std::floor(v0 + 0.05)),
                                int(std::ceil(u1 - 0.05)), int(std::ceil(v1 - 0.05))});
        }
        if (!bad.empty()) report.line("MISSING", w.name, bad);
    }
    // What the filter reads of a frame: its texels and the one beyond each edge.
    const auto reads = [](const BOX& a, const BOX& b) {
        // True when a, grown by one texel on every side, overlaps b. With a spanning x 0..64
        // (exclusive), b may start at x 65 but not at x 64, so neighbouring frames need a
        // one-texel gap between them.
        return a.x0 - 1 < b.x1 && b.x0 < a.x1 + 1 && a.y0 - 1 < b.y1 && b.y0 < a.y1 + 1;
    };
    // Every pair of frames is compared, including frames of the same sprite. Only the first clash
    // is reported, then the check returns.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const BOX& a = boxes[i];
            const BOX& b = boxes[j];
            if (reads(a, b) || reads(b, a)) {
                report.line("MISSING", a.name, "frame " + std::to_string(a.frame) + " reads texels of " + b.name + " frame " +
                                                   std::to_string(b.frame));
                return;
            }
        }
    }
}

// The search paths are reset to the defaults before the given folders are added in order, so the
// folders of one check don't carry over into the next.
void set_paths(const std::vector<std::string>& paths) {
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    files->resetToDefaultPaths();
    for (const std::string& p : paths) files->addSearchPath(p);
}

// Returns the name of the first entry, in the order readdir gives them, that names a known
// resolution, skipping names that begin with a dot. The result is empty when the folder can't be
// opened or nothing matches.
std::string only_resolution(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    std::string found;
    if (dir == nullptr) return found;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] != '.' && table_resolution_height(e->d_name) > 0) found = found.empty() ? e->d_name : found;
    }
    closedir(dir);
    return found;
}

}  // namespace

// The checks run in this order: arguments, root and resolution, the installed marker, sprites for
// each range, view textures, playfield images, combinations, the speaker panel, and finally the
// front end's images. The totals decide the exit status.
int main(int argc, char** argv) {
    std::string root, view_name, resolution;
    REPORT report;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag that needs a value but comes last falls through to the usage message and exit
        // status 2.
        if (a == "--root" && i + 1 < argc) root = argv[++i];
        else if (a == "--view" && i + 1 < argc) view_name = argv[++i];
        else if (a == "--resolution" && i + 1 < argc) resolution = argv[++i];
        else if (a == "--quiet") report.quiet = true;
        else {
            std::fprintf(stderr, "usage: tableart_check --root ROOT --view NAME [--resolution RES] [--quiet]\n");
            return 2;
        }
    }
    if (root.empty() || view_name.empty()) {
        std::fprintf(stderr, "usage: tableart_check --root ROOT --view NAME [--resolution RES] [--quiet]\n");
        return 2;
    }
    // Search paths are taken from the program's folder unless absolute.
    if (char* absolute = ::realpath(root.c_str(), nullptr)) {
        root = absolute;
        std::free(absolute);
    }
    const std::string table = root + "/gfx/vorlaskin";
    const std::string view_folder = root + "/extra_data/vorlaskin/" + view_name;
    // Without --resolution, the first resolution folder found under the view is used.
    if (resolution.empty()) resolution = only_resolution(view_folder);
    const int height = table_resolution_height(resolution.c_str());
    // Zero or less means the resolution is empty or unknown to the game. That gives exit status 1,
    // not 2.
    if (height <= 0) {
        std::fprintf(stderr, "tableart_check: no resolution of the view \"%s\" under %s\n", view_name.c_str(), view_folder.c_str());
        return 1;
    }
    const std::string pack = view_folder + "/" + resolution;
    const bool backbox = view_name == "medium_with_backbox" || view_name == "high";
    int view_index = 0;  // the table view's number, 0 for a name the game does not know
    const char* const view_names[] = {"low", "medium_with_backbox", "medium", "high", "high_no_backbox"};
    // The known names map to 1..5 in the listed order, so "high" gets 4.
    for (int v = 0; v < 5; ++v)
        if (view_name == view_names[v]) view_index = v + 1;
    std::printf("checking %s (picture height %d)\n", pack.c_str(), height);
    // Only the marker file's presence is tested. Its contents are not read.
    std::FILE* marker = std::fopen((pack + "/installed").c_str(), "rb");
    report.line(marker ? "found" : "MISSING", "installed");
    if (marker) std::fclose(marker);

    int picture_width = 0;
    // Pass 0 is low dynamic range, pass 1 is high. The order matters, because gi_levels and
    // picture_width are read only in the first pass.
    for (int range = 0; range < 2; ++range) {
        const bool hdr = range == 1;
        // The same folders, in the same order, as the game's asset set-up.
        set_paths({pack + (hdr ? "/hdr/sprites" : "/ldr/sprites"), pack + "/textures", table + "/textures",
                   table + "/" + view_name + "/textures", table + "/ui"});
        std::printf("-- %s sprites\n", hdr ? "hdr" : "ldr");
        // The flip height is set to the picture's height before the database loads.
        sprite_database_set_flip_height(height);
        const bool loaded = sprite_database_load_spritesheets() && sprite_database_load();
        report.line(loaded ? "found" : "MISSING", std::string(hdr ? "hdr" : "ldr") + " sprite database",
                    loaded ? std::to_string(sprite_database_get_sprite_count()) + " sprites" : "not loaded");
        if (loaded) {
            // The low-dynamic-range pictures' frame count is the number of GI levels.
            int gi_levels = 0;
            if (!hdr) {
                const int base = sprite_database_find_sprite("vorlaskin_screen_lightgroup_ambient_gi_0_0");
                if (base >= 0 && sprite_database_get_sprite_info(base) != nullptr) {
                    gi_levels = sprite_database_get_sprite_info(base)->get_frame_count();
                    picture_width = int(sprite_database_get_sprite_info(base)->width);
                }
            }
            check_sprites(report, tableart::requested_sprites(hdr, gi_levels, view_index), picture_width);
            check_flipper_sheets(report, hdr);
            // The request list is built again with the same arguments as for check_sprites.
            check_signed_sheets(report, tableart::requested_sprites(hdr, gi_levels, view_index), hdr);
            if (!hdr) {
                std::printf("-- shared textures\n");
                for (const std::string& face : tableart::environment_faces(false, gi_levels)) check_pvr(report, face);
            }
        }
        // High-dynamic-range environment faces are checked even when that pass's database failed
        // to load.
        if (hdr) {
            for (const std::string& face : tableart::environment_faces(true, 0)) check_pvr(report, face);
        }
        // A face is scrambled only when it begins with custom_N_, where N = type - 1, and is not a
        // right-hand face. For example, "custom_1_..." takes type 2's key, while right-hand faces
        // are checked as plain files.
        for (const std::string& face : tableart::ball_faces(hdr)) {
            unsigned char key = 0;
            for (int type = 2; type <= 5; ++type) {
                const std::string prefix = "custom_" + std::to_string(type - 1) + "_";
                const bool right = face.find("_right_") != std::string::npos || face.find("normal_plus_x") != std::string::npos;
                if (face.rfind(prefix, 0) == 0 && !right) key = tableart::ball_face_key(type);
            }
            check_pvr(report, face, key);
        }
        // Both databases are unloaded before the next pass loads its own.
        sprite_database_unload();
        sprite_database_unload_spritesheets();
    }

    std::printf("-- %s textures\n", view_name.c_str());
    set_paths({pack + "/textures", table + "/textures"});
    {
        const std::vector<unsigned char> bytes = read_whole("z_buffer.bin");
        TABLE_IMAGE_FILE z;
        const bool ok = !bytes.empty() && read_z_buffer_file("z_buffer.bin", bytes.data(), bytes.size(), 16384, &z);
        std::string detail = ok ? std::to_string(z.width) + "x" + std::to_string(z.height) : "not readable";
        // The height must equal the picture's height. The width is compared only when the
        // low-dynamic-range pass found a picture width.
        bool sized = ok && int(z.height) == height && (picture_width == 0 || int(z.width) == picture_width);
        if (ok && !sized) detail += ", not the picture's size";
        report.line(sized ? "found" : "MISSING", "z_buffer.bin", detail);
    }
    for (const char* mask : tableart::mask_names) {
        const std::vector<unsigned char> bytes = read_whole(mask);
        TABLE_IMAGE_FILE m;
        const bool ok = !bytes.empty() && read_mask_file(mask, bytes.data(), bytes.size(), 16384, &m);
        // Masks are required only in the two backbox views. Elsewhere a missing mask counts as
        // absent.
        if (backbox) report.line(ok ? "found" : "MISSING", mask);
        else report.line(ok ? "found" : "absent", mask, ok ? "" : "(only the backbox views have masks)");
    }
    for (int range = 0; range < 2; ++range) {
        const bool hdr = range == 1;
        // 84 lamps, 8 flashers and 4 groups, each checked in both ranges.
        for (int lamp = 0; lamp < 84; ++lamp) check_pvr(report, tableart::playfield_image(tableart::playfield_lamp_base(lamp), hdr));
        for (int f = 0; f < 8; ++f) check_pvr(report, tableart::playfield_image(tableart::playfield_flasher_base(f), hdr));
        for (int g = 0; g < 4; ++g) check_pvr(report, tableart::playfield_image(tableart::playfield_group_base(g), hdr));
    }
    {
        // The combinations: as many GI levels as the pictures have.
        for (int a = 0; a < tableart::AMBIENT_LEVELS; ++a) {
            // Counts up until the first unreadable combination. Only a missing first one (g = 0)
            // is a failure: with levels 0 to 2 present and 3 absent, this gives three "found"
            // lines and nothing missing.
            for (int g = 0;; ++g) {
                std::string detail;
                const std::string name = tableart::playfield_combination(a, g, false);
                if (!pvr_readable(name, 0, &detail)) {
                    if (g == 0) report.line("MISSING", name);
                    break;
                }
                report.line("found", name, detail);
            }
        }
    }

    std::printf("-- slave windows and interface\n");
    set_paths({table + "/speaker_panel/sprites", table + "/cabinet", table + "/ui"});
    // The panel's database is loaded with its own flip height rather than the picture's.
    sprite_database_set_flip_height(314);
    const bool panel = sprite_database_load_spritesheets() && sprite_database_load();
    report.line(panel ? "found" : "MISSING", "speaker panel sprite database");
    if (panel) {
        std::vector<tableart::REQUESTED_SPRITE> wanted;
        // Each panel light and flasher is required with exactly one frame, and all must lie within
        // a width of 1080.
        for (int g = 0; g < 4; ++g) wanted.push_back({"vorlaskin_screen_lightgroup_" + std::string(tableart::misc_light_name(g)) + "_0", true, 1, "panel light"});
        for (int f = 0; f < 8; ++f) wanted.push_back({"vorlaskin_screen_lightgroup_" + std::string(tableart::flasher_light_name(f)) + "_0", true, 1, "panel flasher"});
        check_sprites(report, wanted, 1080);
    }
    // Unloaded whether or not the load succeeded.
    sprite_database_unload();
    sprite_database_unload_spritesheets();
    // The front end's images, by the names its scenes load.
    static const char* const interface_images[] = {
        "backglass.png", "sliderTrack.png", "sliderProgress.png", "sliderThumb.png", "ball_custom_1.png",
        "ball_custom_2.png", "ball_custom_3.png", "ball_custom_4.png", "ball_gold.png", "ball_standard.png", "bg_01.jpg",
        "black.png", "btn_bar_01.png", "btn_circle_01.png", "btn_circle_02.png", "btn_rect_01.png", "btn_rect_02.png",
        "btn_rect_02_highlight.png", "btn_rect_02_pressed.png", "btn_rect_03.png", "btn_rect_03_highlight.png",
        "icn_arrow.png", "icn_back.png", "icn_info.png", "icn_loading.png", "icn_pause.png", "icn_settings.png",
        "img_bar.jpg", "img_panel.png", "img_pop_separator.png", "lb_list_item_bg.png", "lb_list_item_bg_high.png",
        "mm_btn_info_small.png", "mm_img_qxlogo.png", "mm_img_vk.png", "mm_img_vklogo.png", "mm_land_bg_h_strip.jpg",
        "mm_land_bg_v_strip.jpg", "mm_land_btn_start.png", "pop_img.png", "sa_img_slider.png", "sa_img_slider_bar.png",
        "sa_img_slider_width.png", "txt_box_01.png", "txt_box_01_inactive.png", "vo_option_high.png",
        "vo_option_high_box.png", "vo_option_highlight.png", "vo_option_low.png", "vo_option_medium.png",
        "vo_option_medium_box.png", "btn_circle_01_pressed.png", "btn_circle_02_pressed.png", "btn_rect_01_pressed.png",
        "btn_rect_03_pressed.png", "btn_bar_01_pressed.png", "mm_land_btn_start_pressed.png",
        "mm_btn_info_small_pressed.png", "vo_option_low_pressed.png", "vo_option_medium_pressed.png",
        "vo_option_medium_box_pressed.png", "vo_option_high_pressed.png", "vo_option_high_box_pressed.png",
        "ball_standard_pressed.png", "ball_gold_pressed.png", "ball_custom_1_pressed.png"};
    // Only existence is checked, through the panel's search paths, which are still in force.
    for (const char* png : interface_images) {
        const bool ok = q2d::CCFileUtils::sharedFileUtils()->isFileExist(q2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(png));
        report.line(ok ? "found" : "MISSING", png);
    }

    std::printf("%d found, %d optional and absent, %d missing\n", report.found, report.absent, report.missing);
    // 0 when nothing is missing, otherwise 1. Absent optional items never affect the exit status.
    return report.missing == 0 ? 0 : 1;
}
