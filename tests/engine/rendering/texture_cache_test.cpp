// The texture cache over real files (decoded by the engine's image class) and the recording GL
// table: sharing, keys, loaders chosen by name, removal of unused textures.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCDictionary.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/rendering/CCImage.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTextureCache.h"
#include "tests/engine/rendering/gl_recorder.h"
#include "tests/engine/rendering/pvr_fixtures.h"
#include "tests/support/TempDir.h"

namespace {

using namespace quorvex_test;
using q2d::CCTexture2D;
using q2d::CCTextureCache;

// Writes a width × height RGBA PNG with every byte 0x80, using libpng's simplified API. A row
// stride of 0 lets libpng compute packed rows. The function returns false if the write fails.
bool writePng(const std::string& path, int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0x80);
    png_image layout{};
    layout.version = PNG_IMAGE_VERSION;
    layout.width = static_cast<png_uint_32>(width);
    layout.height = static_cast<png_uint_32>(height);
    layout.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&layout, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// Runs the call with stdout captured and returns what it printed, so log lines can be checked.
std::string captured(const std::function<void()>& call) {
    ::testing::internal::CaptureStdout();
    call();
    return ::testing::internal::GetCapturedStdout();
}

class TextureCacheTest : public ::testing::Test {
protected:
    // This works only because data_ is declared, and so built, before dataHome_.
    TextureCacheTest() : dataHome_(data_.path()) {}

    // ball.png is 4 by 2 and is found only through the sub/ search path. Logo.PNG is 2 by 2 with
    // an upper-case extension. The root path is searched first.
    void SetUp() override {
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        q2d::CCPoolManager::sharedPoolManager()->push();
        std::filesystem::create_directories(root_.file("sub"));
        ASSERT_TRUE(writePng(root_.file("sub/ball.png"), 4, 2));
        ASSERT_TRUE(writePng(root_.file("Logo.PNG"), 2, 2));
        q2d::CCFileUtils::sharedFileUtils()->setSearchPaths({root_.path() + "/", root_.path() + "/sub/"});
        // TearDown purges the shared cache, so each test starts with an empty one.
        cache_ = CCTextureCache::sharedTextureCache();
    }
    void TearDown() override {
        CCTextureCache::purgeSharedTextureCache();
        q2d::CCShaderCache::purgeSharedShaderCache();
        q2d::CCPoolManager::purgePoolManager();
        q2d::CCFileUtils::purgeFileUtils();
    }

    // Drains the pool and opens a new one, as at a frame's end. After this, retain counts show
    // only lasting owners.
    void endFrame() {
        q2d::CCPoolManager::sharedPoolManager()->pop();
        q2d::CCPoolManager::sharedPoolManager()->push();
    }
    // Resolves a name through the search paths to the full path the cache uses for its lookups.
    std::string full(const char* name) { return q2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(name); }

    GLRecorder gl;
    TempDir data_;
    TempDir root_;
    ScopedDataHome dataHome_;
    CCTextureCache* cache_ = nullptr;
};

// Three names resolve to one full path and so share one texture, made by a single GenTextures
// call. A retain count of 1 shows the cache is its only owner.
TEST_F(TextureCacheTest, OneFileOneTextureWhateverNameReachesIt) {
    CCTexture2D* byName = cache_->addImage("ball.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getPixelsWide(), 4u);
    EXPECT_EQ(cache_->addImage("ball.png"), byName);
    EXPECT_EQ(cache_->addImage("sub/ball.png"), byName);
    EXPECT_EQ(cache_->addImage(full("ball.png").c_str()), byName);
    EXPECT_EQ(cache_->textureForKey("ball.png"), byName);
    EXPECT_EQ(gl.count("GenTextures"), 1u);
    EXPECT_EQ(byName->retainCount(), 1u);
    EXPECT_STREQ(cache_->description(), "<CCTextureCache | Number of textures = 1>");

    // The extension test is on the lower-cased name.
    ASSERT_NE(cache_->addImage("Logo.PNG"), nullptr);
}

// The 40 filler bytes are not a PNG, so decoding fails. No case ever reaches GenTextures.
TEST_F(TextureCacheTest, FilesThatCannotBeLoadedGiveNull) {
    ASSERT_TRUE(writeBytes(root_.file("broken.png"), PvrBytes(40, 0x11)));
    EXPECT_EQ(cache_->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache_->addImage("broken.png"), nullptr);
    EXPECT_EQ(cache_->addImage(nullptr), nullptr);
    // A .pkm name goes to the ETC loader, which logs its own failure.
    std::string log = captured([&] { EXPECT_EQ(cache_->addImage("scene.pkm"), nullptr); });
    EXPECT_NE(log.find("Couldn't add ETCImage:"), std::string::npos);
    // Atlas creation goes through the file loader, which reports the missing file and yields null.
    log = captured([&] { EXPECT_EQ(q2d::CCTextureAtlas::create("missing.png", 4), nullptr); });
    EXPECT_NE(log.find("q2d: Could not open file: missing.png"), std::string::npos);
    EXPECT_EQ(gl.count("GenTextures"), 0u);
}

// The PVR loader is chosen because "pvr" appears in the name, even though ".gz" ends it. 2 × 2
// pixels × 4 half-float channels × 2 bytes make the 32 pattern bytes.
TEST_F(TextureCacheTest, ANameHoldingPvrAnywhereUsesThePvrLoader) {
    PvrV3Spec spec;
    spec.format = kPvrRGBA16F;
    spec.width = 2;
    spec.height = 2;
    spec.data = pvrPattern(32);
    ASSERT_TRUE(writeGzip(root_.file("table_hdr.pvr.gz"), makePvrV3(spec)));
    CCTexture2D* texture = cache_->addImage("table_hdr.pvr.gz");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), q2d::kCCTexture2DPixelFormat_RGBA16f);
    EXPECT_EQ(cache_->textureForKey("table_hdr.pvr.gz"), texture);

    // addPVRImage keys by the name as given.
    std::string log = captured([&] { EXPECT_EQ(cache_->addPVRImage("nothing.pvr"), nullptr); });
    EXPECT_NE(log.find("q2d: Couldn't add PVRImage:nothing.pvr in CCTextureCache"), std::string::npos);
}

// The texture is stored under the raw string "ball.png". Lookups by textureForKey resolve the name
// to a full path first, so they miss it.
TEST_F(TextureCacheTest, AddTextureKeepsTheKeyAsGiven) {
    CCTexture2D* own = new CCTexture2D();
    own->initWithData(nullptr, q2d::kCCTexture2DPixelFormat_A8, 8, 8, q2d::CCSize(8, 8));
    cache_->addTexture("ball.png", own);
    // The name resolves to another full path.
    EXPECT_EQ(cache_->textureForKey("ball.png"), nullptr);
    CCTexture2D* other = new CCTexture2D();
    // The key is already in use, so the second texture is neither stored nor retained.
    cache_->addTexture("ball.png", other);  // taken: nothing changes
    EXPECT_EQ(other->retainCount(), 1u);
    // Two references: the test's own and the cache's.
    EXPECT_EQ(own->retainCount(), 2u);
    // The snapshot shows the key exactly as given.
    q2d::CCDictionary* snapshot = cache_->snapshotTextures();
    EXPECT_EQ(snapshot->objectForKey(std::string("ball.png")), own);
    endFrame();
    cache_->removeTexture(own);
    // Removal drops the cache's reference and leaves only the test's.
    EXPECT_EQ(own->retainCount(), 1u);
    own->release();
    other->release();
}

// The extra retain makes "held" survive removeUnusedTextures, while "loose" has the cache as its
// only owner and is deleted. This shows up as one DeleteTextures call.
TEST_F(TextureCacheTest, UnusedTexturesGoAndHeldOnesStay) {
    CCTexture2D* held = cache_->addImage("ball.png");
    CCTexture2D* loose = cache_->addImage("Logo.PNG");
    ASSERT_NE(held, nullptr);
    ASSERT_NE(loose, nullptr);
    held->retain();  // as a sprite would
    endFrame();
    gl.clear();
    cache_->removeUnusedTextures();
    EXPECT_EQ(cache_->textureForKey("ball.png"), held);
    EXPECT_EQ(cache_->textureForKey("Logo.PNG"), nullptr);
    EXPECT_EQ(gl.count("DeleteTextures"), 1u);

    // "sub/ball.png" resolves to the same full path as "ball.png", so this removes "held" from the
    // cache.
    cache_->removeTextureForKey("sub/ball.png");
    EXPECT_EQ(cache_->textureForKey("ball.png"), nullptr);
    EXPECT_EQ(held->retainCount(), 1u);
    held->release();
}

TEST_F(TextureCacheTest, UIImagesAreCachedOnlyUnderAKey) {
    q2d::CCImage* image = new q2d::CCImage();
    ASSERT_TRUE(image->initWithImageFile(full("ball.png").c_str()));

    CCTexture2D* mine = nullptr;
    // Without a key, the texture is made and returned but not cached, and the failure to cache is
    // logged. The caller becomes its sole owner.
    const std::string log = captured([&] { mine = cache_->addUIImage(image, nullptr); });
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(log.find("q2d: Couldn't add UIImage in CCTextureCache"), std::string::npos);
    EXPECT_EQ(mine->retainCount(), 1u);
    EXPECT_EQ(cache_->snapshotTextures()->count(), 0u);
    mine->release();

    // The key is resolved like a file name, so the "sub/ball.png" lookup finds it and a second
    // call with the same key returns the cached texture.
    CCTexture2D* keyed = cache_->addUIImage(image, "ball.png");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(cache_->textureForKey("sub/ball.png"), keyed);
    EXPECT_EQ(cache_->addUIImage(image, "ball.png"), keyed);

    // An image no texture can be made from is not cached.
    q2d::CCImage* empty = new q2d::CCImage();
    // An image with no data yields null and leaves nothing cached under the key.
    EXPECT_EQ(cache_->addUIImage(empty, "Logo.PNG"), nullptr);
    EXPECT_EQ(cache_->textureForKey("Logo.PNG"), nullptr);
    empty->release();
    image->release();
}

// Reloading re-reads the file into the same object. The texture now has the new 8 by 8 size and a
// new GL name.
TEST_F(TextureCacheTest, ReloadingRefillsTheSameObject) {
    CCTexture2D* texture = cache_->addImage("ball.png");
    ASSERT_NE(texture, nullptr);
    const unsigned oldName = texture->getName();
    ASSERT_TRUE(writePng(root_.file("sub/ball.png"), 8, 8));
    EXPECT_TRUE(cache_->reloadTexture("ball.png"));
    EXPECT_EQ(cache_->textureForKey("ball.png"), texture);
    EXPECT_EQ(texture->getPixelsWide(), 8u);
    EXPECT_NE(texture->getName(), oldName);

    // A name not yet cached is simply loaded. A file that cannot be found gives false.
    EXPECT_TRUE(cache_->reloadTexture("Logo.PNG"));  // not cached yet: loaded
    EXPECT_NE(cache_->textureForKey("Logo.PNG"), nullptr);
    EXPECT_FALSE(cache_->reloadTexture("missing.png"));
}

// 4 × 2 pixels × 32 bpp is 32 bytes, which integer division turns into 0 KB in both the
// per-texture line and the total.
TEST_F(TextureCacheTest, DumpListsEveryTextureAndTheTotal) {
    ASSERT_NE(cache_->addImage("ball.png"), nullptr);
    const std::string log = captured([&] { cache_->dumpCachedTextureInfo(); });
    EXPECT_NE(log.find("\" rc=1 id="), std::string::npos) << log;
    EXPECT_NE(log.find("RGBA8888 4 x 2 @ 32 bpp => 0 KB"), std::string::npos) << log;
    EXPECT_NE(log.find("q2d: CCTextureCache dumpDebugInfo: 1 textures, for 0 KB (0.00 MB)"), std::string::npos);
}

}  // namespace
