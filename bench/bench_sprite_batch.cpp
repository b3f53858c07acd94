// Sprites drawn per second through a sprite batch node (one draw call) against the same sprites
// drawing themselves, into a render texture on the GL driver at hand (llvmpipe under Xvfb). Every
// sprite moves each frame, so every quad is recomputed. Needs a display (xvfb-run).
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCConfiguration.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/nodes/sprites/CCSpriteBatchNode.h"
#include "engine/rendering/CCGraphicsSeams.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/ccGLApi.h"

using namespace q2d;

namespace {

// Side of the square render texture and the director's window size in points; place() wraps
// positions modulo it so every sprite stays inside the target.
constexpr int kTarget = 256;

// A hidden window's compatibility context, made once; false when there is no display.
bool openContext() {
    // Kept across calls and set to 2 before any step, so any early return below counts as failed
    // and later benchmarks skip at once instead of retrying SDL.
    static int state = 0;  // 0 untried, 1 open, 2 failed
    if (state != 0) return state == 1;
    state = 2;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    // The profile attribute is set before the window and context are created, since SDL applies it
    // when the context is made.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("sprite batch bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr || SDL_GL_MakeCurrent(window, context) != 0 || !ccGLInitEntryPoints()) return false;
    // The driver's names and texture limits go into the shared configuration for the engine to
    // read.
    CCGLDriverInfo info;
    info.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    info.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    info.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    info.extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info.maxTextureSize);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &info.maxTextureUnits);
    CCConfiguration::sharedConfiguration()->setGLDriverInfo(info);
    std::printf("GL: %s | %s\n", info.renderer.c_str(), info.version.c_str());
    ccInstallGraphicsSeams();
    // The pool pushed here collects the objects that create() autoreleases during the benchmarks.
    CCPoolManager::sharedPoolManager()->push();
    CCDirector* director = CCDirector::sharedDirector();
    director->setWinSizeInPoints(CCSize(kTarget, kTarget));
    director->setProjection(kCCDirectorProjection2D);
    state = 1;
    return true;
}

// Built on the first call and kept for the whole process; the 16 bytes are 2 by 2 pixels of four
// RGBA8888 channels each.
CCTexture2D* sheet() {
    static CCTexture2D* texture = nullptr;
    if (texture == nullptr) {
        const unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        texture = new CCTexture2D();
        texture->initWithData(pixels, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2));
    }
    return texture;
}

// Position depends on the frame so every sprite moves each iteration: sprite 1 sits at (38, 94) in
// frame 1 and at (39, 97) in frame 2.
void place(CCSprite* sprite, int i, int frame) {
    sprite->setPosition(CCPoint(float((i * 37 + frame) % kTarget), float((i * 91 + frame * 3) % kTarget)));
}

// Draws the sprites, batched or alone, into a render texture every iteration.
void drawSprites(benchmark::State& state, bool batched) {
    if (!openContext()) {
        state.SkipWithError("no GL context: run under xvfb-run");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    CCRenderTexture* target = CCRenderTexture::create(kTarget, kTarget);
    target->retain();
    // The batch is sized for all count sprites up front.
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet(), static_cast<unsigned>(count));
    batch->retain();
    std::vector<CCSprite*> sprites;
    for (int i = 0; i < count; ++i) {
        CCSprite* sprite = CCSprite::createWithTexture(sheet());
        sprite->setScale(4.0f);
        sprite->setRotation(float(i % 360));
        // create() hands back an autoreleased sprite, so the retain keeps it alive; in the
        // unbatched case the vector is its only holder and it has no parent.
        sprite->retain();
        if (batched) batch->addChild(sprite);
        sprites.push_back(sprite);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < count; ++i) place(sprites[size_t(i)], i, frame);
        target->beginWithClear(0, 0, 0, 1);
        if (batched) {
            batch->visit();
        } else {
            for (CCSprite* sprite : sprites) sprite->visit();
        }
        target->end();
        // glFinish waits for the driver to finish the frame, so the real time that UseRealTime
        // reports includes the drawing and not just its submission.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["sprites/s"] = benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    // Each retain made above is matched here before the pool pop drains what remains autoreleased.
    for (CCSprite* sprite : sprites) sprite->release();
    batch->release();
    target->release();
    CCPoolManager::sharedPoolManager()->pop();
}

void BM_SpritesThroughBatchNode(benchmark::State& state) { drawSprites(state, true); }
void BM_SpritesDrawnAlone(benchmark::State& state) { drawSprites(state, false); }

}  // namespace

BENCHMARK(BM_SpritesThroughBatchNode)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpritesDrawnAlone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
