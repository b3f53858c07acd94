// The texture atlas's quad bookkeeping and its buffer uploads, against the recording GL table.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/nodes/CCDirector.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "tests/engine/rendering/gl_recorder.h"

namespace {

using namespace quorvex_test;
using q2d::ccV3F_C4B_T2F_Quad;
using q2d::CCTextureAtlas;

// Builds an all-zero quad and stamps the id into the first corner's x and the last corner's v. A
// quad's identity can then be followed through moves by reading one float. An emptied quad reads
// as id 0.
ccV3F_C4B_T2F_Quad quad(float id) {
    ccV3F_C4B_T2F_Quad q{};
    q.tl.vertices.x = id;
    q.br.texCoords.v = id;
    return q;
}

// Reads the id of each counted quad, from 0 to getTotalQuads()-1. Slots that lie within the
// capacity but past the count are ignored, so filled(8, 4) reads {0, 1, 2, 3} even though eight
// slots exist.
std::vector<float> ids(CCTextureAtlas* atlas) {
    std::vector<float> out;
    const ccV3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (unsigned i = 0; i < atlas->getTotalQuads(); ++i) out.push_back(quads[i].tl.vertices.x);
    return out;
}

// A function-local static, so the BufferData hook set in SetUp can reach it without captures. It
// outlives each test, and the next element-array upload that carries data replaces its contents.
std::vector<unsigned short>& indexUpload() {
    static std::vector<unsigned short> indices;
    return indices;
}

class AtlasTest : public ::testing::Test {
protected:
    // The pool is pushed before any object is made and is purged in TearDown.
    void SetUp() override {
        q2d::CCPoolManager::sharedPoolManager()->push();
        // Keeps only element-array uploads that carry data, so calls that merely allocate leave
        // the last index list in place. The size is in bytes and is halved to count 16-bit
        // indices: 48 bytes give 24 indices.
        gl.behaviour().BufferData = [](unsigned target, std::ptrdiff_t size, const void* data, unsigned) {
            if (target == GL_ELEMENT_ARRAY_BUFFER && data != nullptr) {
                const auto* indices = static_cast<const unsigned short*>(data);
                indexUpload().assign(indices, indices + size / 2);
            }
        };
        // A 2 by 2 RGBA8888 texture with no pixels. Every atlas in a test shares it, and TearDown
        // releases it.
        texture_ = new q2d::CCTexture2D();
        texture_->initWithData(nullptr, q2d::kCCTexture2DPixelFormat_RGBA8888, 2, 2, q2d::CCSize(2, 2));
    }
    void TearDown() override {
        // The texture is released before the shader cache and the pools are purged.
        texture_->release();
        q2d::CCShaderCache::purgeSharedShaderCache();
        q2d::CCPoolManager::purgePoolManager();
    }

    // An atlas holding quads 0 .. count-1 in order.
    CCTextureAtlas* filled(unsigned capacity, unsigned count) {
        // Each quad i is written at index i, which at that moment equals the current total, so the
        // count grows by one per call. filled(8, 4) therefore has capacity 8 and total 4.
        CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(texture_, capacity);
        for (unsigned i = 0; i < count; ++i) {
            ccV3F_C4B_T2F_Quad q = quad(float(i));
            atlas->updateQuad(&q, i);
        }
        return atlas;
    }

    GLRecorder gl;
    q2d::CCTexture2D* texture_ = nullptr;
};

// Each case names an atlas operation and the ids it must leave behind.
TEST_F(AtlasTest, QuadOperations) {
    struct Case {
        const char* name;
        void (*operation)(CCTextureAtlas*);
        std::vector<float> expected;
    };
    // The operations work as follows, starting from {0, 1, 2, 3}. insertQuadFromIndex(0, 2) takes
    // quad 0 out and puts it at 2, giving {1, 2, 0, 3}. moveQuadsFromIndex(0, 2, 2) moves the
    // two-quad block 0..1 to start at 2. The two-argument moveQuadsFromIndex(2, 3) shifts the tail
    // up by one while the count stays 4, so slot 2 keeps its old quad and {0, 1, 2, 2} results.
    // fillWithEmptyQuadsFromIndex zeroes quads without changing the count. The refused cases reach
    // past the 4 used quads: index 5, 3+2, and 3+2 again.
    const Case cases[] = {
        {"insert at the end appends", [](CCTextureAtlas* a) { auto q = quad(9); a->insertQuad(&q, 4); },
         {0, 1, 2, 3, 9}},
        {"insert in front shifts", [](CCTextureAtlas* a) { auto q = quad(9); a->insertQuad(&q, 0); },
         {9, 0, 1, 2, 3}},
        {"insert several", [](CCTextureAtlas* a) { ccV3F_C4B_T2F_Quad q[2] = {quad(8), quad(9)}; a->insertQuads(q, 1, 2); },
         {0, 8, 9, 1, 2, 3}},
        {"quad moved up", [](CCTextureAtlas* a) { a->insertQuadFromIndex(0, 2); }, {1, 2, 0, 3}},
        {"quad moved down", [](CCTextureAtlas* a) { a->insertQuadFromIndex(3, 1); }, {0, 3, 1, 2}},
        {"block moved up", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(0, 2, 2); }, {2, 3, 0, 1}},
        {"block moved down", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(2, 2, 1); }, {0, 2, 3, 1}},
        {"tail moved", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(2, 3); }, {0, 1, 2, 2}},
        {"last removed", [](CCTextureAtlas* a) { a->removeQuadAtIndex(3); }, {0, 1, 2}},
        {"middle removed", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(1, 2); }, {0, 3}},
        {"all removed", [](CCTextureAtlas* a) { a->removeAllQuads(); }, {}},
        {"cleared and counted", [](CCTextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(1, 2); }, {0, 0, 0, 3}},
        // Refused: nothing changes.
        {"insert past the used quads", [](CCTextureAtlas* a) { auto q = quad(9); a->insertQuad(&q, 5); },
         {0, 1, 2, 3}},
        {"remove past the end", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(3, 2); }, {0, 1, 2, 3}},
        {"move past the end", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(1, 2, 3); }, {0, 1, 2, 3}},
    };
    // A fresh atlas for each case keeps one case's changes out of the next.
    for (const Case& c : cases) {
        CCTextureAtlas* atlas = filled(8, 4);
        c.operation(atlas);
        EXPECT_EQ(ids(atlas), c.expected) << c.name;
    }
}

// With capacity 2 and total 2, an insert, a count increase and an update at index 2 are all
// refused. The total stays 2.
TEST_F(AtlasTest, AFullAtlasTakesNoMoreQuads) {
    CCTextureAtlas* atlas = filled(2, 2);
    auto q = quad(9);
    atlas->insertQuad(&q, 1);
    atlas->increaseTotalQuadsWith(1);
    EXPECT_EQ(ids(atlas), (std::vector<float>{0, 1}));
    atlas->updateQuad(&q, 2);
    EXPECT_EQ(atlas->getTotalQuads(), 2u);
}

// Shrinking drops quads 2 and 3. The two BufferData calls recorded after the clear show that
// shrinking re-uploads buffer contents.
TEST_F(AtlasTest, ResizingClipsOrZeroesAndRewritesTheBuffers) {
    CCTextureAtlas* atlas = filled(4, 4);
    gl.clear();
    ASSERT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(ids(atlas), (std::vector<float>{0, 1}));
    EXPECT_EQ(gl.count("BufferData"), 2u);

    // Growing keeps the count at 2 and zeroes the new slots 2..5.
    ASSERT_TRUE(atlas->resizeCapacity(6));
    EXPECT_EQ(atlas->getCapacity(), 6u);
    const ccV3F_C4B_T2F_Quad zero{};
    for (unsigned i = 2; i < 6; ++i) {
        EXPECT_EQ(std::memcmp(&atlas->getQuads()[i], &zero, sizeof zero), 0) << i;
    }
    // Quad i uses vertices 4i..4i+3 as the two triangles (4i, 4i+1, 4i+2) and (4i+3, 4i+2, 4i+1).
    // The last of 6 quads is i = 5, which gives 20, 21, 22, 23, 22, 21.
    const std::vector<unsigned short> lastQuad(indexUpload().end() - 6, indexUpload().end());
    EXPECT_EQ(lastQuad, (std::vector<unsigned short>{20, 21, 22, 23, 22, 21}));
}

// The last uploaded quad starts at index 65532 = 4 × 16383, so kMaxCapacity is 16384 quads. Its
// highest vertex is 65535, the top of an unsigned short.
TEST_F(AtlasTest, SixteenBitIndicesNeverWrap) {
    CCTextureAtlas* atlas = filled(4, 3);
    ASSERT_TRUE(atlas->resizeCapacity(CCTextureAtlas::kMaxCapacity));
    const std::vector<unsigned short> lastQuad(indexUpload().end() - 6, indexUpload().end());
    EXPECT_EQ(lastQuad, (std::vector<unsigned short>{65532, 65533, 65534, 65535, 65534, 65533}));

    // One quad more would need index 65536: refused, and the atlas keeps what it had.
    ::testing::internal::CaptureStdout();
    // The refusal is logged and returns false before anything is touched.
    EXPECT_FALSE(atlas->resizeCapacity(CCTextureAtlas::kMaxCapacity + 1));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("more than 16-bit indices address"), std::string::npos);
    EXPECT_EQ(atlas->getCapacity(), CCTextureAtlas::kMaxCapacity);
    EXPECT_EQ(ids(atlas), (std::vector<float>{0, 1, 2}));
    // Creating an atlas past the limit is refused in the same way.
    EXPECT_EQ(CCTextureAtlas::createWithTexture(texture_, CCTextureAtlas::kMaxCapacity + 1), nullptr);
}

// The quads are 96 bytes each: 4 vertices of 3 floats, 4 colour bytes and 2 floats, which is 24
// bytes per vertex.
TEST_F(AtlasTest, DrawingUploadsEveryChangedQuadOnceAndDrawsTheRange) {
    CCTextureAtlas* atlas = filled(8, 6);
    const unsigned drawsBefore = q2d::g_uNumberOfDraws;
    gl.clear();
    // The first argument is the quad count and the second the starting quad. Zero quads issue no
    // GL call at all, not even the pending upload.
    atlas->drawNumberOfQuads(0, 3);
    EXPECT_TRUE(gl.calls().empty());

    // Two quads from quad 1 give 2 × 6 = 12 indices at a byte offset of 1 × 6 × 2 = 12.
    atlas->drawNumberOfQuads(2, 1);
    ASSERT_EQ(gl.count("DrawElements"), 1u);
    const GLCall draw = gl.named("DrawElements")[0];
    EXPECT_EQ(draw.u(0), unsigned(GL_TRIANGLES));
    EXPECT_EQ(draw.i(1), 12);
    EXPECT_EQ(draw.u(2), unsigned(GL_UNSIGNED_SHORT));
    EXPECT_EQ(draw.arg(3), 12.0);
    // Creation marked the whole atlas.
    ASSERT_EQ(gl.count("BufferSubData"), 1u);
    // The first upload covers the whole capacity, 8 × 96 bytes, not just the 6 counted quads.
    EXPECT_EQ(gl.named("BufferSubData")[0].arg(2), 8 * 96.0);
    // The global draw counter rises by one for each drawn batch.
    EXPECT_EQ(q2d::g_uNumberOfDraws, drawsBefore + 1);

    // A quad outside the drawn range still reaches the buffer.
    gl.clear();
    auto q = quad(7);
    atlas->updateQuad(&q, 4);
    // Only quad 0 is drawn, yet the upload is exactly the changed quad 4: offset 4 × 96, length
    // 96.
    atlas->drawNumberOfQuads(1, 0);
    ASSERT_EQ(gl.count("BufferSubData"), 1u);
    EXPECT_EQ(gl.named("BufferSubData")[0].arg(1), 4 * 96.0);
    EXPECT_EQ(gl.named("BufferSubData")[0].arg(2), 96.0);
    gl.clear();
    // Nothing has changed since the last upload, so no upload happens, and all 6 quads are drawn
    // as 36 indices.
    atlas->drawQuads();
    EXPECT_EQ(gl.count("BufferSubData"), 0u);
    EXPECT_EQ(gl.named("DrawElements")[0].i(1), 36);
    // Both buffers are unbound afterwards.
    const std::vector<GLCall> binds = gl.named("BindBuffer");
    // The last two BindBuffer calls bind 0, leaving no buffer bound for later drawing code.
    EXPECT_EQ(binds[binds.size() - 1].u(1), 0u);
    EXPECT_EQ(binds[binds.size() - 2].u(1), 0u);

    // Handing out the writable quad array marks the atlas dirty, since the caller may change quads
    // through it.
    atlas->getQuads();
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_STREQ(atlas->description(), "<CCTextureAtlas | totalQuads = 6>");
}

}  // namespace
