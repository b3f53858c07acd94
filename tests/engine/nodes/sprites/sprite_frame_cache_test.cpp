// Sprite-sheet property lists: trimmed and rotated frames drawn at the right place, the four
// formats' keys, aliases, and what loading and removing remember.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/nodes/sprites/CCSprite.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "engine/nodes/sprites/CCSpriteFrameCache.h"
#include "tests/engine/nodes/render_fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace render_test;
using q2d::CCPoint;
using q2d::CCRect;
using q2d::CCSize;
using q2d::CCSpriteFrameCache;


// Wraps a body in the XML prologue and the outer plist and dict elements, so each test writes only
// the keys of the top-level dictionary.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

// Each test gets its own temporary directory in dir, plus the render fixture's helpers. Sheet
// images and property lists are written there and then loaded by absolute path into the cache from
// sharedSpriteFrameCache.
class SpriteSheetTest : public RenderTest {
protected:
    // Replaces the whole file called name inside dir. The stream is a temporary, so the file is
    // flushed and closed at the end of the statement, before any later load reads it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir.file(name)) << text;
    }

    // An 8 x 8 sheet: a red 4 x 2 block at the top left; at x 4..5, y 0..3 a frame stored turned,
    // green in its upper two rows and blue in its lower two.
    void writeSheetImage(const std::string& name) {
        // Row-major RGBA with 4 bytes per pixel. It starts all zero, so every pixel not set below
        // stays fully transparent.
        std::vector<unsigned char> rgba(8 * 8 * 4, 0);
        // Copies one 4-channel Pixel to byte offset (y * 8 + x) * 4. For example, (4, 3) starts at
        // (24 + 4) * 4 = 112.
        auto put = [&](int x, int y, Pixel p) { std::copy(p.begin(), p.end(), rgba.begin() + (y * 8 + x) * 4); };
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) put(x, y, kRed);
        // The turned frame is 4 x 2 upright but occupies 2 x 4 in the sheet. That is why its
        // region is two columns wide and four rows tall.
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 6; ++x) put(x, y, y < 2 ? kGreen : kBlue);
        auto* image = new q2d::CCImage();
        // A failing ASSERT here returns only from this helper. The calling test goes on and then
        // fails at its own checks.
        ASSERT_TRUE(image->initWithImageData(rgba.data(), int(rgba.size()), q2d::CCImage::kFmtRawData, 8, 8, 8));
        ASSERT_TRUE(image->saveToFile(dir.file(name).c_str(), false));
        // Balances the new above once the file has been written.
        image->release();
    }

    // Holds the files of one test. Paths come from dir.file(name).
    quorvex_test::TempDir dir;
};

// Uses the format 2 keys: frame (rectangle in the sheet), offset, rotated and sourceSize. The
// texture is named by metadata.textureFileName.
TEST_F(SpriteSheetTest, TrimmedAndRotatedFramesDrawWhereTheSheetSays) {
    writeSheetImage("sheet.png");
    write("sheet.plist", plist(R"(<key>frames</key><dict>
  <key>trim</key><dict>
    <key>frame</key><string>{{0,0},{4,2}}</string><key>offset</key><string>{1,-1}</string>
    <key>rotated</key><false/><key>sourceSize</key><string>{8,6}</string></dict>
  <key>turned</key><dict>
    <key>frame</key><string>{{4,0},{4,2}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><true/><key>sourceSize</key><string>{4,2}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>sheet.png</string></dict>
)"));
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile(dir.file("sheet.plist").c_str());
    ASSERT_NE(cache->spriteFrameByName("trim"), nullptr);
    ASSERT_NE(cache->spriteFrameByName("turned"), nullptr);
    EXPECT_TRUE(cache->spriteFrameByName("turned")->isRotated());

    // Trimmed: content 8 x 6, the 4 x 2 image at (3, 1) inside it; drawn 4 times larger around
    // the centre (32, 32): x 28..44, y 24..32.
    q2d::CCSprite* trim = q2d::CCSprite::createWithSpriteFrameName("trim");
    ASSERT_NE(trim, nullptr);
    // The content size comes from sourceSize, not from the 4 x 2 rectangle. The trimmed image sits
    // at ((8 - 4) / 2 + 1, (6 - 2) / 2 - 1) = (3, 1), with offset x added and offset y shifting it
    // down from centre.
    EXPECT_TRUE(trim->getContentSize().equals(CCSize(8, 6)));
    trim->setPosition(CCPoint(32, 32));
    trim->setScale(4);
    q2d::CCRenderTexture* target = render({trim});
    // At scale 4, the content spans x 16..48 and y 20..44, so the image lands at x 16 + 12 = 28 up
    // to 44 and y 20 + 4 = 24 up to 32.
    EXPECT_EQ(pixel(target, 36, 28), kRed);
    EXPECT_EQ(pixel(target, 40, 28), kRed);
    EXPECT_EQ(pixel(target, 27, 28), kClear) << "left of the trimmed image";
    EXPECT_EQ(pixel(target, 45, 28), kClear) << "right of it";
    // y 33 lies just above the image's top edge at 32.
    EXPECT_EQ(pixel(target, 36, 33), kClear) << "above it";

    // Turned: 4 x 2 shown upright (x 24..40, y 28..36): its left half green, its right half blue.
    q2d::CCSprite* turned = q2d::CCSprite::createWithSpriteFrameName("turned");
    ASSERT_NE(turned, nullptr);
    turned->setPosition(CCPoint(32, 32));
    turned->setScale(4);
    target = render({turned});
    // Scaled 4 times, the frame spans x 24..40. The sample at 28 is in the left half and the
    // sample at 36 is in the right half.
    EXPECT_EQ(pixel(target, 28, 32), kGreen);
    EXPECT_EQ(pixel(target, 36, 32), kBlue);
    EXPECT_EQ(pixel(target, 32, 37), kClear);
    // Flipping swaps the two halves, so the colour samples exchange while the rotated source
    // region stays the same.
    turned->setFlipX(true);
    target = render({turned});
    EXPECT_EQ(pixel(target, 28, 32), kBlue) << "flipping a turned frame mirrors it";
    EXPECT_EQ(pixel(target, 36, 32), kGreen);
}

// There is no metadata here, so the sheet is read with the format 0 keys: x, y, width, height,
// offsetX, offsetY, originalWidth, originalHeight. The texture name is derived from the property
// list's own path, as the expected log line shows.
TEST_F(SpriteSheetTest, FormatZeroTakesAbsoluteOriginalSizesAndWarnsOnZero) {
    writeSheetImage("zero.png");
    write("zero.plist", plist(R"(<key>frames</key><dict>
  <key>mirrored</key><dict><key>x</key><real>0</real><key>y</key><real>0</real>
    <key>width</key><real>4</real><key>height</key><real>2</real>
    <key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>
    <key>originalWidth</key><integer>-64</integer><key>originalHeight</key><integer>32</integer></dict>
  <key>flat</key><dict><key>width</key><real>4</real><key>height</key><real>2</real>
    <key>originalWidth</key><integer>8</integer></dict>
</dict>
)"));
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // captured returns everything logged while the callback runs, so the messages can be counted.
    const std::string log = captured([&] { cache->addSpriteFramesWithFile(dir.file("zero.plist").c_str()); });
    EXPECT_EQ(occurrences(log, "Trying to use file " + dir.file("zero.png") + " as texture"), 1) << log;
    // Only flat lacks originalHeight, so exactly one warning is expected. Its height then comes
    // out as 0.
    EXPECT_EQ(occurrences(log, "originalWidth/Height not found"), 1) << log;
    // The negative originalWidth is expected to be taken as its absolute value, 64.
    EXPECT_TRUE(cache->spriteFrameByName("mirrored")->getOriginalSize().equals(CCSize(64, 32)));
    EXPECT_TRUE(cache->spriteFrameByName("flat")->getOriginalSize().equals(CCSize(8, 0)));
}

// The format 3 keys are spriteSize, spriteOffset, spriteSourceSize, textureRect, textureRotated
// and aliases. Both frames declare the alias shared.
TEST_F(SpriteSheetTest, FormatThreeAliasesAndRemovalByAlias) {
    writeSheetImage("three.png");
    // %d is the x origin of textureRect: 0 for a and 4 for b. The 9 x 9 size in textureRect is
    // expected to be ignored in favour of spriteSize.
    const char* frame = R"(<key>spriteSize</key><string>{4,2}</string><key>spriteOffset</key><string>{0,0}</string>
    <key>spriteSourceSize</key><string>{4,2}</string><key>textureRect</key><string>{{%d,0},{9,9}}</string>
    <key>textureRotated</key><false/><key>aliases</key><array><string>shared</string></array>)";
    // Each buffer holds the template after substitution. snprintf would truncate rather than
    // overrun if it grew past 512.
    char first[512];
    char second[512];
    std::snprintf(first, sizeof(first), frame, 0);
    std::snprintf(second, sizeof(second), frame, 4);
    write("three.plist", plist(std::string("<key>frames</key><dict><key>a</key><dict>") + first +
                               "</dict><key>b</key><dict>" + second +
                               "</dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
                               "<key>textureFileName</key><string>three.png</string></dict>"));
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    const std::string log = captured([&] { cache->addSpriteFramesWithFile(dir.file("three.plist").c_str()); });
    // The second frame to claim shared triggers the warning once. The expectations below show that
    // this is b.
    EXPECT_EQ(occurrences(log, "an alias with name shared already exists"), 1) << log;
    q2d::CCSpriteFrame* shared = cache->spriteFrameByName("shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, cache->spriteFrameByName("b")) << "the later alias wins";
    EXPECT_TRUE(shared->getRect().equals(CCRect(4, 0, 4, 2))) << "origin of textureRect, size of spriteSize";

    // Removing by alias drops both the alias and the frame it names. a keeps its own entry.
    const std::string removal = captured([&] {
        cache->removeSpriteFrameByName("shared");
        EXPECT_EQ(cache->spriteFrameByName("shared"), nullptr);
        EXPECT_EQ(cache->spriteFrameByName("b"), nullptr);
    });
    EXPECT_EQ(removal, "") << "a forgotten alias is not reported";
    EXPECT_NE(cache->spriteFrameByName("a"), nullptr);
}

// Format 1 frames here carry only frame and sourceSize. f and g share the sheet origin but differ
// in size.
TEST_F(SpriteSheetTest, SheetLoadsOnceUntilAFrameIsRemoved) {
    writeSheetImage("once.png");
    write("once.plist", plist(R"(<key>frames</key><dict>
  <key>f</key><dict><key>frame</key><string>{{0,0},{4,2}}</string><key>sourceSize</key><string>{4,2}</string></dict>
  <key>g</key><dict><key>frame</key><string>{{0,0},{2,2}}</string><key>sourceSize</key><string>{2,2}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>1</integer>
  <key>textureFileName</key><string>once.png</string></dict>)"));
    const std::string path = dir.file("once.plist");
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile(path.c_str());
    q2d::CCSpriteFrame* g = cache->spriteFrameByName("g");
    ASSERT_NE(g, nullptr);
    cache->removeSpriteFrameByName("f");
    // Because the cache no longer records the sheet as loaded, the next addSpriteFramesWithFile
    // reads the file again instead of skipping it.
    EXPECT_FALSE(cache->isSheetLoaded(path.c_str())) << "any removal by name forgets the loaded sheets";
    cache->addSpriteFramesWithFile(path.c_str());
    EXPECT_NE(cache->spriteFrameByName("f"), nullptr);
    // Reloading adds back only what is absent. g keeps the same frame object, so pointers held
    // elsewhere stay valid.
    EXPECT_EQ(cache->spriteFrameByName("g"), g) << "the frame already there is kept";
}

TEST_F(SpriteSheetTest, UnreadableSheetOrTextureAddsNothing) {
    // A truncated document that cannot be parsed as a property list.
    write("broken.plist", "<plist><dict><key>frames</key>");
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    std::string log = captured([&] { cache->addSpriteFramesWithFile(dir.file("broken.plist").c_str()); });
    EXPECT_FALSE(cache->isSheetLoaded(dir.file("broken.plist").c_str()));
    // Well-formed, but no texture named lost.png exists beside it, so loading has to fail at the
    // texture step.
    write("lost.plist", plist("<key>frames</key><dict><key>x</key><dict/></dict>"));
    log = captured([&] { cache->addSpriteFramesWithFile(dir.file("lost.plist").c_str()); });
    EXPECT_NE(log.find("q2d: CCSpriteFrameCache: Couldn't load texture"), std::string::npos) << log;
    EXPECT_EQ(cache->spriteFrameByName("x"), nullptr);
    // After a failed texture load, the sheet is neither marked as loaded nor does it leave frame x
    // behind.
    EXPECT_FALSE(cache->isSheetLoaded(dir.file("lost.plist").c_str()));
}

TEST_F(SpriteSheetTest, ContentScaleTwoHalvesThePointRect) {
    // The factor applies to everything created until it is reset at the end of this test. Later
    // tests therefore expect 1 again.
    director->setContentScaleFactor(2.0f);
    // The rectangle, offset and original size given here are treated as pixels. A null texture is
    // accepted because only the geometry is checked.
    q2d::CCSpriteFrame* frame = q2d::CCSpriteFrame::createWithTexture(nullptr, CCRect(0, 0, 100, 50), false,
                                                                      CCPoint(4, 2), CCSize(100, 50));
    // Each pixel value is divided by the factor of 2: 100 x 50 becomes 50 x 25 points, and the
    // offset (4, 2) becomes (2, 1).
    EXPECT_TRUE(frame->getRect().equals(CCRect(0, 0, 50, 25)));
    EXPECT_TRUE(frame->getOffset().equals(CCPoint(2, 1)));
    EXPECT_TRUE(frame->getRectInPixels().equals(CCRect(0, 0, 100, 50)));
    director->setContentScaleFactor(1.0f);
}

}  // namespace
