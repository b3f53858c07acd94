/*
 * Turns UTF-8 or UTF-16 text into an 8-bit coverage bitmap with FreeType, finding faces through
 * fontconfig. selectFont resolves a name to a FontRef through findFace or findFallbackFace,
 * registering a private font file first, then makeCurrent opens it through the face cache, sizes
 * it with applyHeight and empties the advance cache. measureText and renderText decode to code
 * points and run layout, which splits lines using cached advances; renderText then blits each
 * glyph into m_bitmap at the aligned pen position. One instance is shared, and prepareAhead may
 * build it on a worker that sharedBitmapDC joins before returning it.
 */
#include "engine/rendering/BitmapDC.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// findFallbackFace tries this family by name before it asks fontconfig for sans-serif.
const char* const BitmapDC::kDefaultFaceName = "DejaVu Sans";

namespace {

// U+FFFD, emitted for malformed UTF-8 and for unpaired UTF-16 surrogates.
constexpr char32_t kReplacement = 0xFFFD;

// Only an absolute path that names an existing regular file passes; an empty path fails before
// stat is called.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares without regard to case through fontconfig; a missing name (null b) never matches.
bool sameName(const std::string& a, const char* b) {
    return b != nullptr && FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a.c_str()),
                                              reinterpret_cast<const FcChar8*>(b)) == 0;
}

// Returns the n-th value of a string property, or null once n runs past the values, which ends the
// counting loops in findFace. The pointer points into the pattern, so callers copy it into a
// std::string before the pattern is destroyed.
const char* patternString(FcPattern* pattern, const char* object, int n) {
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, n, &value) == FcResultMatch ? reinterpret_cast<const char*>(value)
                                                                            : nullptr;
}

// A property the font does not state reads as the fallback, so a missing weight counts as regular
// in findFace's rank.
int patternInt(FcPattern* pattern, const char* object, int fallback) {
    int value = fallback;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

// Only space and tab are break opportunities; other whitespace is laid out as ordinary glyphs.
bool isBreakSpace(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

namespace {

// Shared by prepareAhead and waitForPreparation. started makes prepareAhead run once per process,
// even after the worker has been joined.
struct PREPARATION {
    std::mutex mutex;
    std::thread worker;
    bool started = false;
};

PREPARATION& preparation() {
    static PREPARATION state;
    return state;
}

}  // namespace

// A function-local static is built on first call under the language's thread-safe initialisation,
// so the worker and the main thread can't build two.
BitmapDC& BitmapDC::instance() {
    static BitmapDC dc;
    return dc;
}

// Joins any preparation worker first, so its font registration and face-cache writes are complete
// before the caller touches the same members without a lock.
BitmapDC& BitmapDC::sharedBitmapDC() {
    waitForPreparation();
    return instance();
}

void BitmapDC::prepareAhead(const std::string& fontFile) {
    PREPARATION& state = preparation();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.started) return;
    state.started = true;
    const std::string fullPath = fontFile.empty() ? std::string() : CCFileUtils::sharedFileUtils()->fullPathForFilename(fontFile);
    state.worker = std::thread([fontFile, fullPath] {
        BitmapDC& dc = instance();
        // With no font file the worker still constructs the instance, which loads fontconfig and
        // the default face.
        if (fontFile.empty()) return;
        dc.registerPrivateFont(fontFile, fullPath);
        FontRef ref;
        // Opening the face fills m_faces, so the first selectFont of this font finds it already
        // open.
        if (dc.findFace(faceNameOfFontFile(fontFile), &ref)) dc.openFace(ref);
    });
}

void BitmapDC::waitForPreparation() {
    PREPARATION& state = preparation();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A thread can't join itself, hence the id check. After a join the thread is no longer
    // joinable, so later calls return at once.
    if (state.worker.joinable() && state.worker.get_id() != std::this_thread::get_id()) state.worker.join();
}

// Either library can fail on its own. With a null m_library, openFace always fails, so
// useDefaultFont leaves m_face null and renderText refuses to draw.
BitmapDC::BitmapDC() {
    if (FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        CCLog("q2d: FreeType could not be initialised: no text can be rendered");
    }
    m_config = FcInitLoadConfigAndFonts();
    if (m_config == nullptr) CCLog("q2d: fontconfig could not be initialised: only font files can be used");
    useDefaultFont();
}

BitmapDC::~BitmapDC() {
    // Faces are released before the library that owns them.
    for (auto& entry : m_faces) FT_Done_Face(entry.second);
    m_faces.clear();
    m_face = nullptr;
    if (m_library) FT_Done_FreeType(m_library);
    // Private fonts go with the configuration that holds them.
    if (m_config) FcConfigDestroy(m_config);
}

// Decodes one UTF-8 sequence per step and re-encodes it as UTF-16. Example: for 0xC3 0xA9 the lead
// gives extra 1, value starts as 0xC3 & 0x1F = 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
unsigned short* BitmapDC::toWide(const char* text) {
    if (text == nullptr) return nullptr;
    std::vector<unsigned short> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        char32_t c = kReplacement;
        unsigned char lead = *p;
        // A continuation byte (10xxxxxx) or a byte above 0xF7 in lead position gives -1 and
        // produces one replacement.
        int extra = lead < 0x80             ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
        if (extra == 0) {
            c = lead;
            ++p;
        } else if (extra < 0) {
            ++p;
        } else {
            // The lead byte keeps its payload bits only: the masks are 0x1F, 0x0F and 0x07 for 1,
            // 2 and 3 trailing bytes.
            char32_t value = lead & (0x3F >> extra);
            int i = 1;
            for (; i <= extra; ++i) {
                // A terminating zero fails this test, so a truncated sequence never reads past the
                // end of the string.
                if ((p[i] & 0xC0) != 0x80) break;
                value = (value << 6) | (p[i] & 0x3F);
            }
            static const char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
            // Rejects overlong forms (0xC0 0x80 decodes to 0, which is below 0x80), values above
            // U+10FFFF and encoded surrogates.
            if (i > extra && value >= kMinimum[extra] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                c = value;
                p += extra + 1;
            } else {
                // One replacement for the bad lead byte; resynchronise on the next one.
                ++p;
            }
        }
        // A supplementary code point becomes a surrogate pair. For U+1F600, subtracting 0x10000
        // leaves 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<unsigned short>(0xD800 + (c >> 10)));
            out.push_back(static_cast<unsigned short>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<unsigned short>(c));
        }
    }
    auto* wide = new unsigned short[out.size() + 1];
    std::copy(out.begin(), out.end(), wide);
    wide[out.size()] = 0;
    return wide;
}

// A high surrogate followed by a low one joins into one code point. Any surrogate outside such a
// pair becomes U+FFFD. A negative length scans to the zero unit.
std::u32string BitmapDC::decodeUtf16(const unsigned short* text, int length) {
    std::u32string out;
    if (text == nullptr) return out;
    size_t n = 0;
    if (length < 0) {
        while (text[n]) ++n;
    } else {
        n = static_cast<size_t>(length);
    }
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        out.push_back(c);
    }
    return out;
}

// The map is checked before the path is resolved, so a repeated name costs no file lookup.
void BitmapDC::loadPrivateFont(const std::string& fontFile) {
    if (m_loadedFonts.count(fontFile)) return;
    registerPrivateFont(fontFile, CCFileUtils::sharedFileUtils()->fullPathForFilename(fontFile));
}

// The name is recorded even when nothing was registered (empty path), so a failing name is tried
// only once. The key is the name as given, not the resolved path.
void BitmapDC::registerPrivateFont(const std::string& fontFile, const std::string& fullPath) {
    if (m_loadedFonts.count(fontFile)) return;
    std::string registered;
    if (m_config && isRegularFile(fullPath)) {
        if (FcConfigAppFontAddFile(m_config, reinterpret_cast<const FcChar8*>(fullPath.c_str()))) {
            registered = fullPath;
        } else {
            CCLog("q2d: Failed to load font file %s", fullPath.c_str());
        }
    }
    m_loadedFonts[fontFile] = registered;
}

// Counts the faces in fontconfig's application set, which is where FcConfigAppFontAddFile puts
// private fonts.
int BitmapDC::getPrivateFaceCount() const {
    if (m_config == nullptr) return 0;
    FcFontSet* set = FcConfigGetFonts(m_config, FcSetApplication);
    return set ? set->nfont : 0;
}

bool BitmapDC::findFace(const std::string& faceName, FontRef* found) {
    if (m_config == nullptr || faceName.empty()) return false;
    // An exact full name or family-and-style beats a family, which picks its most regular face.
    // Private fonts come first at each rank.
    int bestRank = INT_MAX;
    // The application set is scanned before the system set, and only a strictly lower rank
    // replaces the best, so a private font wins every tie.
    for (FcSetName setName : {FcSetApplication, FcSetSystem}) {
        FcFontSet* set = FcConfigGetFonts(m_config, setName);
        if (set == nullptr) continue;
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* pattern = set->fonts[i];
            const char* file = patternString(pattern, FC_FILE, 0);
            if (file == nullptr) continue;
            bool exact = false;
            bool family = false;
            // Every full name and every family-plus-style pair is tried, because a font can list
            // several of each.
            for (int n = 0; const char* name = patternString(pattern, FC_FULLNAME, n); ++n) {
                exact = exact || sameName(faceName, name);
            }
            for (int f = 0; const char* fam = patternString(pattern, FC_FAMILY, f); ++f) {
                if (sameName(faceName, fam)) family = true;
                for (int s = 0; const char* style = patternString(pattern, FC_STYLE, s); ++s) {
                    exact = exact || sameName(faceName, (std::string(fam) + " " + style).c_str());
                }
            }
            if (!exact && !family) continue;
            // Rank 0 is an exact match. A family match ranks by its distance from a regular,
            // upright, normal-width face. Slant adds 1000, so an italic face loses to an upright
            // face of the same family and width.
            int rank = 0;
            if (!exact) {
                int weight = patternInt(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
                int slant = patternInt(pattern, FC_SLANT, FC_SLANT_ROMAN);
                int width = patternInt(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
                rank = 1 + std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0) +
                       10 * std::abs(width - FC_WIDTH_NORMAL);
            }
            if (rank < bestRank) {
                bestRank = rank;
                found->file = file;
                // family records the name that was asked for, not the font's own family, so
                // getCurrentFaceName reports the requested name.
                found->index = patternInt(pattern, FC_INDEX, 0);
                found->family = faceName;
            }
        }
        // An exact private match ends the search before the system set is scanned.
        if (bestRank == 0) break;
    }
    return bestRank != INT_MAX;
}

// Tries the default family by name first. Then fontconfig's sans-serif substitution applies the
// configuration and the defaults before matching.
bool BitmapDC::findFallbackFace(FontRef* found) {
    if (findFace(kDefaultFaceName, found)) return true;
    if (m_config == nullptr) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (pattern == nullptr) return false;
    FcConfigSubstitute(m_config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(m_config, pattern, &result);
    // The query pattern is not needed once matched. The match's strings are copied into found
    // before the match is destroyed too.
    FcPatternDestroy(pattern);
    bool ok = false;
    if (match) {
        const char* file = patternString(match, FC_FILE, 0);
        const char* family = patternString(match, FC_FAMILY, 0);
        if (file) {
            found->file = file;
            found->index = patternInt(match, FC_INDEX, 0);
            // A match without a family still gets a name, so the current face name is not empty
            // after a successful fallback.
            found->family = family ? family : "sans-serif";
            ok = true;
        }
        FcPatternDestroy(match);
    }
    return ok;
}

// Faces are cached by file and collection index for the life of the instance. A failed open is not
// cached, so every later request tries it again.
FT_Face BitmapDC::openFace(const FontRef& ref) {
    if (m_library == nullptr) return nullptr;
    auto key = std::make_pair(ref.file, ref.index);
    auto it = m_faces.find(key);
    if (it != m_faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(m_library, ref.file.c_str(), ref.index, &face) != 0) {
        CCLog("q2d: Can't open font %s", ref.file.c_str());
        return nullptr;
    }
    m_faces[key] = face;
    return face;
}

bool BitmapDC::applyHeight(FT_Face face, int logicalHeight) {
    // FreeType takes up to 0xFFFF pixels; nothing sensible is larger.
    if (logicalHeight == 0 || logicalHeight < -0xFFFF || logicalHeight > 0xFFFF) return false;
    // A negative height sets the pixel em size directly: -11 asks for an 11-pixel em.
    if (logicalHeight < 0) return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(-logicalHeight)) == 0;
    // A positive height is the whole line: ascent plus descent.
    FT_Size_RequestRec request {};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    // FreeType sizes are 26.6 fixed point, so a 20-pixel line is requested as 1280.
    request.height = static_cast<FT_Long>(logicalHeight) * 64;
    return FT_Request_Size(face, &request) == 0;
}

// Opening and sizing must both succeed before any member changes, so a failure leaves the previous
// face in use. Advances are dropped because they belong to the old face and size.
bool BitmapDC::makeCurrent(const FontRef& ref, int logicalHeight) {
    FT_Face face = openFace(ref);
    if (face == nullptr || !applyHeight(face, logicalHeight)) return false;
    m_face = face;
    m_currentFamily = ref.family;
    m_currentFile = ref.file;
    m_advances.clear();
    return true;
}

// The requested values are set first, so selectFont's repeat check treats the default as already
// chosen. If no fallback face can be made, every face field is cleared and no text can be drawn.
void BitmapDC::useDefaultFont() {
    m_requestedFace = kDefaultFaceName;
    m_requestedHeight = kDefaultHeight;
    FontRef ref;
    if (findFallbackFace(&ref) && makeCurrent(ref, kDefaultHeight)) return;
    m_face = nullptr;
    m_currentFamily.clear();
    m_currentFile.clear();
    m_advances.clear();
}

bool BitmapDC::selectFont(const char* fontName, int size) {
    std::string faceName = kDefaultFaceName;
    if (fontName != nullptr && *fontName != '\0') {
        loadPrivateFont(fontName);
        faceName = faceNameOfFontFile(fontName);
    }
    // INT_MIN has no negation; it becomes a height that no font takes.
    int height = size == 0 ? kDefaultHeight : size == INT_MIN ? INT_MAX : -size;
    // A repeated identical request skips the font search while a face is loaded.
    if (m_face != nullptr && faceName == m_requestedFace && height == m_requestedHeight) return true;

    FontRef ref;
    // exact is the return value, so a fallback face that opens still returns false.
    bool exact = findFace(faceName, &ref);
    if (!exact && !findFallbackFace(&ref)) {
        useDefaultFont();
        return false;
    }
    // If the face can't be opened or sized, for example at a height beyond 0xFFFF, the default
    // font replaces whatever was current.
    if (!makeCurrent(ref, height)) {
        useDefaultFont();
        return false;
    }
    m_requestedFace = faceName;
    m_requestedHeight = height;
    return exact;
}

// Only the part after the last slash is passed on, so a path and a bare file name give the same
// family.
std::string BitmapDC::faceNameOfFontFile(const std::string& fontFile) {
    const size_t slash = fontFile.rfind('/');
    return CCImage::getFontFamilyFromTTFFontFilename(slash == std::string::npos ? fontFile : fontFile.substr(slash + 1));
}

// Advances are rounded from 26.6 to whole pixels: 416 (6.5 px) becomes (416 + 32) >> 6 = 7. A code
// point the font lacks maps to glyph 0, and that glyph's advance is used. A glyph that fails to
// load caches 0. Loading fills the face's single glyph slot and replaces what was there.
int BitmapDC::advanceOf(char32_t codePoint) {
    auto it = m_advances.find(codePoint);
    if (it != m_advances.end()) return it->second;
    int advance = 0;
    FT_UInt glyph = FT_Get_Char_Index(m_face, codePoint);
    if (FT_Load_Glyph(m_face, glyph, FT_LOAD_DEFAULT) == 0) {
        advance = static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
    }
    m_advances[codePoint] = advance;
    return advance;
}

// Ascent and descent are each rounded up to whole pixels. Ascender 595 (9.3 px) and descender -134
// (2.1 px) give 10 + 3 = 13. The font's own height is used only if that sum is not positive.
int BitmapDC::lineHeight() const {
    if (m_face == nullptr || m_face->size == nullptr) return 0;
    const FT_Size_Metrics& metrics = m_face->size->metrics;
    long ascent = (metrics.ascender + 63) >> 6;
    long descent = (-metrics.descender + 63) >> 6;
    long height = ascent + descent;
    return height > 0 ? static_cast<int>(height) : static_cast<int>((metrics.height + 63) >> 6);
}

// Produces [begin, end) ranges into text, each with its pixel width. A hard break ends a
// paragraph, and each paragraph is wrapped on its own. Text that ends in a break yields a final
// empty line: "a\n" gives [0,1) and [2,2).
void BitmapDC::layout(const std::u32string& text, int maxWidth, std::vector<Line>* lines) {
    lines->clear();
    std::vector<int> advances(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Break characters get no width, so they never affect wrapping or measurement.
        advances[i] = (c == U'\n' || c == U'\r') ? 0 : advanceOf(c);
    }
    auto widthOf = [&](size_t begin, size_t end) {
        long total = 0;
        for (size_t i = begin; i < end; ++i) total += advances[i];
        // The sum is taken in long and clamped, so many wide glyphs can't overflow int.
        return static_cast<int>(std::min<long>(total, INT_MAX));
    };

    size_t start = 0;
    while (start <= text.size()) {
        // One paragraph: up to a hard break.
        size_t end = start;
        while (end < text.size() && text[end] != U'\n' && text[end] != U'\r') ++end;
        // With no width limit, or for an empty paragraph, the paragraph is one line; the empty
        // case keeps blank lines in the height.
        if (maxWidth <= 0 || start == end) {
            lines->push_back({start, end, widthOf(start, end)});
        } else {
            size_t pos = start;
            // With every glyph 5 pixels wide and maxWidth 12, "ab cd" first overflows at c, at
            // width 15 after the space (breakAt 3). The line is then [0,2) with width 10, and the
            // next line starts at c.
            while (pos < end) {
                long width = 0;
                size_t breakAt = pos;  // just past the last space run, if any
                size_t i = pos;
                for (; i < end; ++i) {
                    if (isBreakSpace(text[i])) {
                        // Spaces may hang past the edge; a break after them drops them.
                        width += advances[i];
                        breakAt = i + 1;
                        continue;
                    }
                    // The i > pos test keeps at least one glyph on each line, so a glyph wider
                    // than maxWidth still moves the layout forward.
                    if (width + advances[i] > maxWidth && i > pos) break;
                    width += advances[i];
                }
                if (i >= end) {
                    lines->push_back({pos, end, widthOf(pos, end)});
                    pos = end;
                    break;
                }
                // When the line has no space, the break falls before the glyph that overflowed,
                // which splits the word between characters.
                size_t lineEnd = breakAt > pos ? breakAt : i;
                size_t visibleEnd = lineEnd;
                while (visibleEnd > pos && isBreakSpace(text[visibleEnd - 1])) --visibleEnd;
                lines->push_back({pos, visibleEnd, widthOf(pos, visibleEnd)});
                // pos moves past the spaces, so they appear on neither line.
                pos = lineEnd;
            }
        }
        if (end >= text.size()) break;
        // "\r\n" is one break.
        start = end + ((text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n') ? 2 : 1);
    }
}

// alignment plays no part in the extent. Height is the line count times lineHeight, clamped to
// int. Empty text or no face gives 0 by 0.
BitmapDC::Size BitmapDC::measureText(const unsigned short* text, int length, unsigned alignment, int maxWidth) {
    std::u32string decoded = decodeUtf16(text, length);
    if (decoded.empty() || m_face == nullptr) return {0, 0};
    std::vector<Line> lines;
    layout(decoded, maxWidth > 0 ? maxWidth : 0, &lines);
    int width = 0;
    for (const Line& line : lines) width = std::max(width, line.width);
    long height = static_cast<long>(lines.size()) * lineHeight();
    return {width, static_cast<int>(std::min<long>(height, INT_MAX))};
}

bool BitmapDC::renderText(const char* text, int* width, int* height, CCImage::ETextAlign alignment) {
    if (text == nullptr || width == nullptr || height == nullptr) return false;
    if (m_face == nullptr) {
        CCLog("q2d: No font is available to render text");
        return false;
    }
    // The low four bits give horizontal placement (2 right, 3 centre, anything else left). The
    // next four bits give vertical placement (2 bottom, 3 middle, anything else top).
    const unsigned horizontal = alignment & 0x0F;
    const unsigned vertical = (alignment >> 4) & 0x0F;
    const unsigned drawAlign = horizontal == 2 ? kTextRight : horizontal == 3 ? kTextCenter : kTextLeft;

    // The UTF-8 text goes through UTF-16 and back to code points, which reuses decodeUtf16. The
    // temporary array is freed at once.
    unsigned short* wide = toWide(text);
    std::u32string decoded = decodeUtf16(wide, -1);
    delete[] wide;
    std::vector<Line> lines;
    // Empty text lays out no lines. With a positive box it still yields a blank bitmap; otherwise
    // the result is 0 by 0 and false.
    if (!decoded.empty()) layout(decoded, *width > 0 ? *width : 0, &lines);
    const int lh = lineHeight();
    int measuredWidth = 0;
    for (const Line& line : lines) measuredWidth = std::max(measuredWidth, line.width);
    const long measuredHeightLong = static_cast<long>(lines.size()) * lh;
    const int measuredHeight = static_cast<int>(std::min<long>(measuredHeightLong, INT_MAX));

    // The layout box, before it is moved by the offsets.
    int boxWidth = measuredWidth;
    int boxHeight = measuredHeight;
    int offsetX = 0;
    int offsetY = 0;
    bool clip = true;
    // A 100-pixel box with 60 pixels of centred text gives offsetX 20. Text wider than the box
    // keeps offset 0 and is cut at the bitmap's right edge.
    if (*width > 0) {
        if (drawAlign != kTextLeft && measuredWidth < *width) {
            int spare = *width - measuredWidth;
            offsetX = drawAlign == kTextCenter ? spare / 2 : spare;
        }
        if (*height > 0) {
            // Only text taller than a fixed box is clipped to it, line by line. Text that fits is
            // placed vertically with no clipping.
            if (measuredHeight > *height) {
                boxHeight = *height;
            } else {
                clip = false;
                int spare = *height - measuredHeight;
                offsetY = vertical == 2 ? spare : vertical == 3 ? spare / 2 : 0;
            }
        } else {
            *height = measuredHeight;
            clip = false;
        }
    } else {
        *width = measuredWidth;
        *height = measuredHeight;
    }

    // The previous bitmap is discarded before any check, so a failed call leaves getBitmapData
    // null.
    m_bitmap.clear();
    m_bitmapWidth = 0;
    m_bitmapHeight = 0;
    if (*width <= 0 || *height <= 0) return false;
    // The size is checked before width times height bytes are allocated.
    if (!CCImage::isAcceptableSize(static_cast<unsigned long>(*width), static_cast<unsigned long>(*height), "Text")) {
        return false;
    }
    m_bitmap.assign(static_cast<size_t>(*width) * static_cast<size_t>(*height), 0);
    m_bitmapWidth = *width;
    m_bitmapHeight = *height;

    // Drawing area: the box when clipping, else the whole bitmap.
    const long boxLeft = offsetX;
    const long boxTop = offsetY;
    const long clipLeft = clip ? std::max<long>(0, boxLeft) : 0;
    const long clipTop = clip ? std::max<long>(0, boxTop) : 0;
    const long clipRight = clip ? std::min<long>(m_bitmapWidth, boxLeft + boxWidth) : m_bitmapWidth;
    const long clipBottom = clip ? std::min<long>(m_bitmapHeight, boxTop + boxHeight) : m_bitmapHeight;
    // Ascent is rounded up as in lineHeight, and it puts each baseline that far below the top of
    // its line.
    const long ascent = (m_face->size->metrics.ascender + 63) >> 6;

    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        // With a 30-pixel box and 13-pixel lines, the lines at 0 and 13 are drawn, and the line at
        // 26 would end at 39, so it stops the loop.
        const long top = boxTop + static_cast<long>(n) * lh;
        // A line that would only partly show is left out when clipping; none below can show.
        if (clip && top + lh > boxTop + boxHeight) break;
        if (top >= m_bitmapHeight) break;
        long penX = boxLeft;
        // Each line is aligned inside the box of measured width: a 40-pixel line centred in a
        // 60-pixel box moves 10 pixels, on top of offsetX.
        if (drawAlign == kTextCenter) penX += (boxWidth - line.width) / 2;
        else if (drawAlign == kTextRight) penX += boxWidth - line.width;
        const long baseline = top + ascent;
        for (size_t i = line.begin; i < line.end; ++i) {
            char32_t c = decoded[i];
            // Taken before the rendering load, because advanceOf can load a glyph into the same
            // slot and would replace the bitmap read below.
            const int advance = advanceOf(c);
            FT_UInt glyph = FT_Get_Char_Index(m_face, c);
            // A glyph that starts past the right edge is not rendered, but it still moves the pen.
            if (penX < clipRight && FT_Load_Glyph(m_face, glyph, FT_LOAD_RENDER) == 0) {
                const FT_GlyphSlot slot = m_face->glyph;
                const FT_Bitmap& bitmap = slot->bitmap;
                const long x0 = penX + slot->bitmap_left;
                const long y0 = baseline - slot->bitmap_top;
                const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
                // Only 1-bit and 8-bit grey bitmaps are copied; glyphs in any other pixel mode are
                // skipped.
                if (bitmap.buffer && (mono || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)) {
                    for (unsigned row = 0; row < bitmap.rows; ++row) {
                        const long y = y0 + row;
                        if (y < clipTop) continue;
                        if (y >= clipBottom) break;
                        // A negative pitch stores the rows bottom-up, so row r is read counting
                        // from the end.
                        const unsigned char* src = bitmap.pitch >= 0
                                                       ? bitmap.buffer + static_cast<long>(row) * bitmap.pitch
                                                       : bitmap.buffer + static_cast<long>(bitmap.rows - 1 - row) *
                                                                             -bitmap.pitch;
                        unsigned char* dst = m_bitmap.data() + static_cast<size_t>(y) * m_bitmapWidth;
                        for (unsigned col = 0; col < bitmap.width; ++col) {
                            const long x = x0 + col;
                            if (x < clipLeft) continue;
                            if (x >= clipRight) break;
                            unsigned char value =
                                mono ? ((src[col >> 3] >> (7 - (col & 7))) & 1 ? 0xFF : 0) : src[col];
                            // Keeping the larger value lets overlapping glyphs combine without one
                            // erasing the other's edge.
                            if (value > dst[x]) dst[x] = value;
                        }
                    }
                }
            }
            penX += advance;
        }
    }
    return true;
}

}  // namespace q2d
