// The layout language: one statement a line, '#' starts a comment. Coordinates are playfield
// pixels (x 0..320 to the right, y 0..648 away from the player), heights are pixels above the
// playfield surface.
//
//   level N                                    following items go on level N (0..3)
//   surface SHAPE height H                     a surface at H px
//   surface SHAPE height H0..H1 along X0 Y0 X1 Y1   a ramp rising from H0 at (X0,Y0) to H1 at (X1,Y1)
//   surface SHAPE code C                       raw height byte
//   hole SHAPE                                 no surface (a hole on level 0)
//   wall KIND SHAPE [side left|right|inside|outside] [band B] [core C] [width W]
//        KIND: rubber, metal, hard, hop, guide1..guide4. Closed shapes are solid; curves are
//        walls along the line (both sides unless a side is given, the side the ball is on).
//   zone N SHAPE | zone code C SHAPE           switch zone 1..63 (code 128 + N), or a raw code
//   levelchange N SHAPE                        takes the ball to level N
//   pushout DIR SHAPE                          DIR: down, down-left, left, up-left, up, up-right, right, down-right
//   paint zone|wall|height CODE SHAPE          a raw byte
//   patch P [cells COLUMN ROW WIDTH HEIGHT]    moving patch 0..12; then frames, then "end"
//   frame F                                    wall items of frame F follow
//   end
//   name TEXT                                  the layout's name
// Every item may end with "name WORD" (kept for pictures).
//
// SHAPE: rect X0 Y0 X1 Y1 | poly X Y X Y X Y... | circle CX CY R | line X0 Y0 X1 Y1 |
//        polyline X Y X Y... | arc CX CY R FROM_DEG TO_DEG (counter-clockwise from +x)
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tablec.h"

namespace tablec {

// The level each moving patch's items go on, by patch number: patches 0 to 6 on level 0, patch 7
// on level 1, patches 8 to 12 on level 2; patch items take this level, never the current 'level'
// statement.
const int patch_levels[PATCHES] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2};
// How many frames each patch has; parse_layout sizes a patch's frame list from it and accepts
// 'frame F' only for F from 0 to this count minus 1, so patch 12 takes frames 0..3 and patch 2
// only 0..1.
const int patch_frame_counts[PATCHES] = {8, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4};

namespace {

// A cursor over one line's tokens that keeps only the first error, prefixed with the "source:line"
// it was given; it holds a reference to the tokens, so the vector must outlive it, as the per-line
// vector in parse_layout does.
class Parser {
public:
    Parser(const std::vector<std::string>& tokens, const std::string& where) : tokens_(tokens), where_(where) {}

    bool done() const { return at_ >= tokens_.size(); }
    const std::string& peek() const {
        static const std::string none;
        // Past the end this yields an empty string, so accept and the keyword comparisons simply
        // fail instead of reading out of range.
        return done() ? none : tokens_[at_];
    }
    bool accept(const std::string& word) {
        if (peek() != word) return false;
        ++at_;
        return true;
    }
    // Consumes any token, numbers included; only running off the end of the line fails.
    bool word(std::string& out) {
        if (done()) return fail("expected a word at the end of the line");
        out = tokens_[at_++];
        return true;
    }
    bool number(double& out) {
        if (done()) return fail("expected a number at the end of the line");
        // Checking the whole token first keeps strtod from half-reading it: "12px" is refused here
        // rather than taken as 12.
        if (!is_number(tokens_[at_])) return fail("expected a number, found '" + tokens_[at_] + "'");
        out = std::strtod(tokens_[at_++].c_str(), nullptr);
        return true;
    }
    // Bounds are inclusive and the value must be whole: "3.0" gives 3, while "2.5", or "4" against
    // 0..3, fails with a message such as "expected a whole number 0..3, found 4".
    bool integer(int& out, int low, int high) {
        double value = 0;
        if (!number(value)) return false;
        if (value != std::floor(value) || value < low || value > high) {
            std::ostringstream text;
            text << "expected a whole number " << low << ".." << high << ", found " << value;
            return fail(text.str());
        }
        out = static_cast<int>(value);
        return true;
    }
    bool next_is_number() const { return !done() && is_number(peek()); }
    bool fail(const std::string& message) {
        // Later failures leave the first message alone, so in a chain such as the patch's four
        // cell numbers the error names the earliest bad token; returning false lets callers write
        // "return p.fail(...)".
        if (error_.empty()) error_ = where_ + ": " + message;
        return false;
    }
    const std::string& error() const { return error_; }

    static bool is_number(const std::string& token) {
        if (token.empty()) return false;
        char* end = nullptr;
        const double value = std::strtod(token.c_str(), &end);
        // The whole token must parse and be finite: "inf" and "nan" read under strtod but are
        // refused, as is "1e400", which overflows.
        return end && *end == '\0' && std::isfinite(value);
    }

private:
    const std::vector<std::string>& tokens_;
    std::string where_;
    size_t at_ = 0;
    std::string error_;
};

// Takes X Y pairs for as long as the next token is a number; an odd count fails when the last Y is
// missing. The minimum counts points, not numbers: a poly needs 6 numbers.
bool parse_points(Parser& p, Shape& shape, size_t minimum) {
    while (p.next_is_number()) {
        Point point;
        if (!p.number(point.x) || !p.number(point.y)) return false;
        shape.points.push_back(point);
    }
    if (shape.points.size() < minimum) {
        std::ostringstream text;
        text << "this shape needs at least " << minimum << " points";
        return p.fail(text.str());
    }
    return true;
}

bool parse_shape(Parser& p, Shape& shape) {
    std::string kind;
    if (!p.word(kind)) return false;
    if (kind == "rect") {
        shape.kind = Shape::RECT;
        Point a, b;
        if (!p.number(a.x) || !p.number(a.y) || !p.number(b.x) || !p.number(b.y)) return false;
        // A rect is stored with its smaller corner first, so "rect 10 50 0 20" becomes (0,20) and
        // (10,50) whichever corners were written.
        shape.points = {Point{std::fmin(a.x, b.x), std::fmin(a.y, b.y)}, Point{std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
        return true;
    }
    if (kind == "poly") {
        shape.kind = Shape::POLY;
        return parse_points(p, shape, 3);
    }
    if (kind == "circle") {
        shape.kind = Shape::CIRCLE;
        Point c;
        if (!p.number(c.x) || !p.number(c.y) || !p.number(shape.radius)) return false;
        if (shape.radius <= 0) return p.fail("a circle needs a radius above 0");
        // Circles and arcs keep just the centre in points, with the size in radius; an arc's
        // angles are stored as written, with no range check.
        shape.points = {c};
        return true;
    }
    if (kind == "line") {
        shape.kind = Shape::LINE;
        Point a, b;
        if (!p.number(a.x) || !p.number(a.y) || !p.number(b.x) || !p.number(b.y)) return false;
        shape.points = {a, b};
        return true;
    }
    if (kind == "polyline") {
        shape.kind = Shape::POLYLINE;
        return parse_points(p, shape, 2);
    }
    if (kind == "arc") {
        shape.kind = Shape::ARC;
        Point c;
        if (!p.number(c.x) || !p.number(c.y) || !p.number(shape.radius) || !p.number(shape.start_deg) ||
            !p.number(shape.end_deg))
            return false;
        if (shape.radius <= 0) return p.fail("an arc needs a radius above 0");
        shape.points = {c};
        return true;
    }
    return p.fail("unknown shape '" + kind + "' (rect, poly, circle, line, polyline, arc)");
}

// Maps a height of 0..78 px onto bytes 1..255, so 0 stays free for a hole: 0 px gives 0+1 = 1, 39
// px gives lround(127.5)+1 = 129, and 78 px gives 256, clamped to 255.
int height_byte(double h) {
    const long value = std::lround(h * 255.0 / 78.0) + 1;
    return static_cast<int>(value < 1 ? 1 : value > 255 ? 255 : value);
}

// "H" or "H0..H1" as one token.
bool parse_height_range(Parser& p, Item& item) {
    // The range must be one token, so "2..10" is a ramp but "2 .. 10" fails; a single height
    // becomes a code byte at once, while a ramp keeps its two heights in pixels.
    std::string token;
    if (!p.word(token)) return false;
    const size_t dots = token.find("..");
    if (dots == std::string::npos) {
        if (!Parser::is_number(token)) return p.fail("expected a height, found '" + token + "'");
        const double h = std::strtod(token.c_str(), nullptr);
        if (h < 0 || h > 78) return p.fail("heights run from 0 to 78 px");
        item.code = height_byte(h);
        return true;
    }
    const std::string a = token.substr(0, dots), b = token.substr(dots + 2);
    if (!Parser::is_number(a) || !Parser::is_number(b)) return p.fail("expected H0..H1, found '" + token + "'");
    item.gradient = true;
    item.h0 = std::strtod(a.c_str(), nullptr);
    item.h1 = std::strtod(b.c_str(), nullptr);
    if (item.h0 < 0 || item.h0 > 78 || item.h1 < 0 || item.h1 > 78) return p.fail("heights run from 0 to 78 px");
    if (!p.accept("along")) return p.fail("a ramp needs 'along X0 Y0 X1 Y1'");
    if (!p.number(item.axis0.x) || !p.number(item.axis0.y) || !p.number(item.axis1.x) || !p.number(item.axis1.y))
        return false;
    // With both axis points equal the ramp would have no direction to rise along.
    if (item.axis0.x == item.axis1.x && item.axis0.y == item.axis1.y) return p.fail("a ramp's axis needs two points");
    return true;
}

// Options come in any order and may repeat, the last one winning; the first token that is no
// option ends the loop and is left for parse_name.
bool parse_wall_options(Parser& p, Item& item) {
    for (;;) {
        if (p.accept("side")) {
            std::string side;
            if (!p.word(side)) return false;
            // The side word is read before this check, so a bad shape is reported instead of the
            // word.
            if (!item.shape.is_curve()) return p.fail("only lines, polylines and arcs take a side");
            const bool arc = item.shape.kind == Shape::ARC;
            // Lines and polylines take left or right, arcs inside or outside; both become +1 or -1
            // in item.side.
            if ((side == "left" && !arc) || (side == "inside" && arc)) item.side = 1;
            else if ((side == "right" && !arc) || (side == "outside" && arc)) item.side = -1;
            else return p.fail(arc ? "an arc's side is inside or outside" : "a line's side is left or right");
        } else if (p.accept("band")) {
            if (!p.number(item.band)) return false;
            if (item.band < 1 || item.band > 20) return p.fail("band runs from 1 to 20 px");
        } else if (p.accept("core")) {
            if (!p.number(item.core)) return false;
            if (item.core < 0 || item.core > 40) return p.fail("core runs from 0 to 40 px");
        } else if (p.accept("width")) {
            if (!p.number(item.width)) return false;
            if (item.width < 0 || item.width > 40) return p.fail("width runs from 0 to 40 px");
        } else {
            return true;
        }
    }
}

// Each item ends here: an optional "name WORD", then nothing at all, so stray tokens left over by
// any item are caught.
bool parse_name(Parser& p, Item& item) {
    if (p.accept("name") && !p.word(item.name)) return false;
    if (!p.done()) return p.fail("unexpected '" + p.peek() + "'");
    return true;
}

// The index of a direction becomes its wall code 16 + index: "down" is 16, "up" is 20,
// "down-right" is 23.
const char* const push_directions[8] = {"down", "down-left", "left", "up-left", "up", "up-right", "right", "down-right"};

// One item statement (everything but level, patch, frame, end and name).
bool parse_item(Parser& p, const std::string& keyword, int level, Item& item) {
    item.level = level;
    if (keyword == "surface" || keyword == "hole") {
        item.map = HEIGHT_MAP;
        if (!parse_shape(p, item.shape)) return false;
        if (keyword == "hole") {
            item.code = 0;
        } else if (p.accept("height")) {
            if (!parse_height_range(p, item)) return false;
        } else if (p.accept("code")) {
            if (!p.integer(item.code, 0, 255)) return false;
        } else {
            return p.fail("a surface needs 'height H' or 'code C'");
        }
        // A line, polyline or arc encloses no area; outside walls it is given a width of 1.0 here,
        // where walls take theirs from 'width W'.
        if (item.shape.is_curve()) item.width = 1.0;
        return parse_name(p, item);
    }
    if (keyword == "wall") {
        item.map = WALL;
        item.is_wall = true;
        std::string kind;
        if (!p.word(kind)) return false;
        if (kind == "rubber") item.wall = WallKind::RUBBER;
        else if (kind == "metal") item.wall = WallKind::METAL;
        else if (kind == "hard") item.wall = WallKind::HARD;
        else if (kind == "hop") item.wall = WallKind::HOP;
        else if (kind.size() == 6 && kind.compare(0, 5, "guide") == 0 && kind[5] >= '1' && kind[5] <= '4') {
            item.wall = WallKind::GUIDE;
            // "guide3" passes the check before it and gives code 3; "guide5" or "guide" falls
            // through to the unknown-kind error.
            item.code = kind[5] - '0';
        } else {
            return p.fail("unknown wall kind '" + kind + "' (rubber, metal, hard, hop, guide1..guide4)");
        }
        if (!parse_shape(p, item.shape) || !parse_wall_options(p, item)) return false;
        return parse_name(p, item);
    }
    if (keyword == "zone") {
        item.map = ZONE;
        if (p.accept("code")) {
            if (!p.integer(item.code, 0, 255)) return false;
        } else {
            int zone = 0;
            if (!p.integer(zone, 1, 63)) return false;
            // Switch zones sit above 128: "zone 5" gives code 133, while "zone code C" writes any
            // byte unchanged.
            item.code = 128 + zone;
        }
        if (!parse_shape(p, item.shape)) return false;
        if (item.shape.is_curve()) item.width = 1.0;
        return parse_name(p, item);
    }
    if (keyword == "levelchange") {
        item.map = WALL;
        int to = 0;
        if (!p.integer(to, 0, 3)) return false;
        // Level changes count down from 15: "levelchange 0" gives 15 and "levelchange 3" gives 12.
        item.code = 15 - to;
        if (!parse_shape(p, item.shape)) return false;
        if (item.shape.is_curve()) item.width = 1.0;
        return parse_name(p, item);
    }
    if (keyword == "pushout") {
        item.map = WALL;
        std::string direction;
        if (!p.word(direction)) return false;
        int v = -1;
        for (int i = 0; i < 8; ++i)
            if (direction == push_directions[i]) v = i;
        if (v < 0) return p.fail("unknown push-out direction '" + direction + "'");
        item.code = 16 + v;
        if (!parse_shape(p, item.shape)) return false;
        if (item.shape.is_curve()) item.width = 1.0;
        return parse_name(p, item);
    }
    if (keyword == "paint") {
        std::string map;
        if (!p.word(map)) return false;
        if (map == "zone") item.map = ZONE;
        else if (map == "wall") item.map = WALL;
        else if (map == "height") item.map = HEIGHT_MAP;
        else return p.fail("paint takes zone, wall or height");
        if (!p.integer(item.code, 0, 255) || !parse_shape(p, item.shape)) return false;
        if (item.shape.is_curve()) item.width = 1.0;
        return parse_name(p, item);
    }
    return p.fail("unknown statement '" + keyword + "'");
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> tokens;
    // Everything from the first '#' on is dropped, then the rest is split on whitespace; a line
    // that is blank or only a comment yields no tokens.
    std::istringstream in(line.substr(0, line.find('#')));
    std::string token;
    while (in >> token) tokens.push_back(token);
    return tokens;
}

}  // namespace

// Reads the text a line at a time, carrying the current level, open patch and frame between lines;
// the first bad line stops the parse with its "source:line" message, and the layout is reset
// first, so a failed parse leaves only what was read before that line.
bool parse_layout(const std::string& text, const std::string& source, Layout& layout, std::string& error) {
    layout = Layout{};
    layout.source = source;
    int level = 0;
    int patch = -1;  // inside "patch ... end"
    // -1 until a 'frame' statement inside the open patch; items seen while it is -1 are refused.
    int frame = -1;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> tokens = split(line);
        if (tokens.empty()) continue;
        Parser p(tokens, source + ":" + std::to_string(number));
        std::string keyword;
        // Cannot fail: lines without tokens were skipped above.
        p.word(keyword);
        bool ok = true;
        if (keyword == "level") {
            // Inside a patch the level is fixed by patch_levels, so changing it there is refused.
            ok = patch < 0 ? p.integer(level, 0, LEVELS - 1) : p.fail("'level' inside a patch");
            if (ok && !p.done()) ok = p.fail("unexpected '" + p.peek() + "'");
        } else if (keyword == "name") {
            ok = p.word(layout.name);
        } else if (keyword == "patch") {
            if (patch >= 0) {
                ok = p.fail("patch inside a patch (missing 'end')");
            } else if ((ok = p.integer(patch, 0, PATCHES - 1))) {
                PatchDesc& desc = layout.patches[patch];
                if (desc.used) {
                    ok = p.fail("patch " + std::to_string(patch) + " is described twice");
                } else {
                    desc.used = true;
                    desc.line = number;
                    // Every frame the patch has gets a slot, even if the text fills none of them.
                    desc.frames.resize(static_cast<size_t>(patch_frame_counts[patch]));
                    if (p.accept("cells")) {
                        desc.cells_given = true;
                        ok = p.integer(desc.column, 0, MAP_COLUMNS - 1) && p.integer(desc.row, 0, MAP_ROWS - 1) &&
                             p.integer(desc.width, 0, MAP_COLUMNS) && p.integer(desc.height, 0, MAP_ROWS);
                        // Each cell value was already in range alone; this checks that the block
                        // as a whole stays inside the map.
                        if (ok && (desc.column + desc.width > MAP_COLUMNS || desc.row + desc.height > MAP_ROWS))
                            ok = p.fail("the patch's cells fall outside the 40 x 81 map");
                    }
                    if (ok && !p.done()) ok = p.fail("unexpected '" + p.peek() + "'");
                }
            }
            // A new patch starts with no frame, so its items must follow a 'frame' statement.
            frame = -1;
        } else if (keyword == "frame") {
            if (patch < 0) ok = p.fail("'frame' outside a patch");
            else ok = p.integer(frame, 0, patch_frame_counts[patch] - 1);
        } else if (keyword == "end") {
            if (patch < 0) ok = p.fail("'end' outside a patch");
            // Closing returns items to the top-level list at the last 'level' set before the
            // patch.
            patch = -1;
            frame = -1;
        } else {
            Item item;
            item.line = number;
            if (patch >= 0) {
                ok = frame >= 0 ? parse_item(p, keyword, patch_levels[patch], item)
                                : p.fail("patch items go inside a 'frame'");
                // Wall, levelchange, pushout and 'paint wall' items all use the wall map and pass;
                // surfaces, holes and zones do not.
                if (ok && item.map != WALL) ok = p.fail("a patch frame holds only wall items");
                if (ok) layout.patches[patch].frames[frame].push_back(item);
            } else {
                ok = parse_item(p, keyword, level, item);
                if (ok) layout.items.push_back(item);
            }
        }
        if (!ok) {
            error = p.error();
            return false;
        }
    }
    // A patch still open at the end of the text is an error, not closed by default.
    if (patch >= 0) {
        error = source + ": patch " + std::to_string(patch) + " has no 'end'";
        return false;
    }
    // A layout that describes nothing is a wrong file, not an empty table to write over the real one.
    bool any_patch = false;
    // Only patches marked used count, so a layout holding just a 'name' line is refused below.
    for (const PatchDesc& desc : layout.patches) any_patch = any_patch || desc.used;
    if (layout.items.empty() && !any_patch) {
        error = source + ": the layout describes nothing";
        return false;
    }
    return true;
}

}  // namespace tablec
