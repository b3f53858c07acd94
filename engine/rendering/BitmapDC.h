#pragma once
// The process-wide text rasteriser behind CCImage::initWithString, over FreeType and
// fontconfig: font selection by family name (or a font file registered privately for this
// process), measuring, wrapping at a width, alignment, and rendering white-on-black coverage
// into an 8-bit bitmap. Layout follows a multi-line edit control: lines break at "\n", "\r\n"
// and "\r"; with a width they also break after spaces, and a word wider than the width breaks
// between characters; spaces at a break are dropped; advances are whole pixels, no kerning; a
// line is the font's ascent plus descent high.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/rendering/CCImage.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct _FcConfig FcConfig;

namespace q2d {

class BitmapDC {
public:
    struct Size {
        int cx;
        int cy;
    };

    // Horizontal alignment bits of measureText.
    static constexpr unsigned kTextLeft = 0;
    static constexpr unsigned kTextCenter = 1;
    static constexpr unsigned kTextRight = 2;

    // The face and height used when no font is named or the named one cannot be made: the
    // desktop's small default UI text.
    static const char* const kDefaultFaceName;
    static constexpr int kDefaultHeight = -11;

    // Made on first use, destroyed at process exit. Main thread only after that.
    static BitmapDC& sharedBitmapDC();
    // Makes the shared rasteriser on a worker thread, with the font file registered and its face
    // opened, while the caller goes on: fontconfig reads its configuration and caches then, not
    // in the first label. The name is resolved to a path here, on the calling thread (the file
    // utilities are the main thread's). The first sharedBitmapDC waits for the worker. Once only.
    static void prepareAhead(const std::string& fontFile);
    // Waits for the worker of prepareAhead, if any.
    static void waitForPreparation();

    BitmapDC();
    virtual ~BitmapDC();

    // Registers a font file for this process once per name as given (later calls with the same
    // name do nothing); a name that resolves to no file registers nothing.
    void loadPrivateFont(const std::string& fontFile);
    // Selects a family, or the file name's family derived by CCImage::getFontFamilyFromTTFFontFilename
    // (the file is registered first). A positive size is the em height in pixels, a negative one
    // the line height, 0 the default. False when that family is not there: DejaVu Sans (or the
    // default) is then in use.
    bool selectFont(const char* fontName, int size);
    // The extent of the text in the current font; a maxWidth above 0 wraps lines at it. A length
    // below 0 runs to the zero unit.
    Size measureText(const unsigned short* text, int length, unsigned alignment, int maxWidth);
    // Lays out UTF-8 text and renders it into a new bitmap; the in/out size is the box (0 or
    // less for the text's own extent) and becomes the bitmap's size.
    bool renderText(const char* text, int* width, int* height, CCImage::ETextAlign alignment);
    // UTF-8 to a new zero-terminated UTF-16 array (delete[] by the caller); invalid bytes
    // become U+FFFD. Null for null text.
    static unsigned short* toWide(const char* text);

    // The last rendered bitmap: one coverage byte per pixel, rows from the top.
    const unsigned char* getBitmapData() const { return m_bitmap.empty() ? nullptr : m_bitmap.data(); }
    int getBitmapWidth() const { return m_bitmapWidth; }
    int getBitmapHeight() const { return m_bitmapHeight; }

    // The face in use: the name it was found by, and its file.
    const std::string& getCurrentFaceName() const { return m_currentFamily; }
    const std::string& getCurrentFontFile() const { return m_currentFile; }
    // Name as given -> full path registered ("" when the name resolved to no font file).
    const std::map<std::string, std::string>& getLoadedFonts() const { return m_loadedFonts; }
    // Font faces registered for this process.
    int getPrivateFaceCount() const;

private:
    struct FontRef {
        std::string file;
        int index = 0;
        std::string family;
    };
    struct Line {
        size_t begin;
        size_t end;
        int width;
    };

    static BitmapDC& instance();
    // loadPrivateFont with the name already resolved.
    void registerPrivateFont(const std::string& fontFile, const std::string& fullPath);
    static std::string faceNameOfFontFile(const std::string& fontFile);

    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;

    // The face whose family, full name or family-and-style is the name, private fonts first.
    bool findFace(const std::string& faceName, FontRef* found);
    // DejaVu Sans, else whatever the system gives for sans-serif.
    bool findFallbackFace(FontRef* found);
    FT_Face openFace(const FontRef& ref);
    bool applyHeight(FT_Face face, int logicalHeight);
    bool makeCurrent(const FontRef& ref, int logicalHeight);
    void useDefaultFont();

    int advanceOf(char32_t codePoint);
    void layout(const std::u32string& text, int maxWidth, std::vector<Line>* lines);
    int lineHeight() const;
    static std::u32string decodeUtf16(const unsigned short* text, int length);

    FT_Library m_library = nullptr;
    FcConfig* m_config = nullptr;
    // Open faces by file and index; the current one is among them.
    std::map<std::pair<std::string, int>, FT_Face> m_faces;
    FT_Face m_face = nullptr;
    // What was asked for last (compared to skip repeated selections) and what is in use.
    std::string m_requestedFace;
    int m_requestedHeight = 0;
    std::string m_currentFamily;
    std::string m_currentFile;
    std::map<char32_t, int> m_advances;

    std::map<std::string, std::string> m_loadedFonts;

    std::vector<unsigned char> m_bitmap;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
};

}  // namespace q2d
