#include "engine/platform/window/CCImGuiRenderer.h"

#include <GL/glew.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCWindowSeams.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

struct RENDERER_STATE {
    CCGLProgram* program = nullptr;
    int textureLocation = -1;
    int projectionLocation = -1;
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;
    unsigned int fontTexture = 0;
    // The texture's name is handed to the atlas at once; its pixels go up when first drawn.
    bool fontUploaded = false;
};

RENDERER_STATE& renderer() {
    static auto* state = new RENDERER_STATE();
    return *state;
}

constexpr const char* kFontFile = "fonts/Oswald-Regular.ttf";
constexpr float kFontPixels = 64.0f;
constexpr int kFontTextureWidth = 2048;
constexpr float kMinFrameTime = 1.0e-4f;
bool s_frameOpen = false;

const ImWchar kGlyphRanges[] = {
    0x0020, 0x007E, 0x00A0, 0x00FF, 0x0100, 0x017F, 0x0192, 0x0192, 0x01FA, 0x01FF, 0x0384, 0x03CE,
    0x0400, 0x045F, 0x0490, 0x0491, 0x1E80, 0x1E85, 0x1EF2, 0x1EF3, 0,
};

const char* const kVertexShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 ProjMtx;
varying vec2 Frag_UV;
varying vec4 Frag_Color;
void main()
{
    Frag_UV = a_texCoord;
    Frag_Color = a_color;
    gl_Position = ProjMtx * vec4(a_position.xy, 0.0, 1.0);
}
)";

const char* const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D Texture;
varying vec2 Frag_UV;
varying vec4 Frag_Color;
void main()
{
    gl_FragColor = Frag_Color * texture2D(Texture, Frag_UV.st);
}
)";

// Blending, unit 0, the program and its uniforms, the buffers and attributes.
void setUpRenderState(float width, float height) {
    RENDERER_STATE& state = renderer();
    ccGLBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ccGL().Enable(GL_SCISSOR_TEST);
    ccGLActiveTexture(GL_TEXTURE0);
    ccGLViewport(0, 0, static_cast<int>(width), static_cast<int>(height));

    const float projection[16] = {
        2.0f / width, 0.0f, 0.0f, 0.0f,  0.0f, -2.0f / height, 0.0f, 0.0f,
        0.0f,         0.0f, -1.0f, 0.0f, -1.0f, 1.0f,          0.0f, 1.0f,
    };
    state.program->use();
    state.program->setUniformLocationWith1i(state.textureLocation, 0);
    state.program->setUniformLocationWithMatrix4fv(state.projectionLocation, projection, 1);
    ccImGuiSetVertexAttribs();
}

}  // namespace

float ccImGuiFrameTime(float deltaTime) { return deltaTime > kMinFrameTime ? deltaTime : kMinFrameTime; }

bool ccImGuiRendererReady() { return renderer().fontTexture != 0; }

bool ccImGuiFrameOpen() { return s_frameOpen && ImGui::GetCurrentContext() != nullptr; }

void ccImGuiDestroyDeviceObjects() {
    RENDERER_STATE& state = renderer();
    if (state.program != nullptr) {
        state.program->release();
    }
    if (state.vertexBuffer != 0) ccGL().DeleteBuffers(1, &state.vertexBuffer);
    if (state.indexBuffer != 0) ccGL().DeleteBuffers(1, &state.indexBuffer);
    if (state.fontTexture != 0) ccGLDeleteTexture(state.fontTexture);
    state = RENDERER_STATE();
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::GetIO().Fonts->SetTexID(nullptr);
    }
    CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    graphics.imguiNewFrame = nullptr;
    graphics.imguiRender = nullptr;
    s_frameOpen = false;
}

void ccImGuiSetVertexAttribs() {
    RENDERER_STATE& state = renderer();
    ccGL().BindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indexBuffer);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    // Debian's build keeps Dear ImGui's own vertex layout: the fields are where the struct has them.
    const int stride = static_cast<int>(sizeof(ImDrawVert));
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                               reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
}

namespace {

std::thread& atlasWorker() {
    static std::thread worker;
    return worker;
}

// The file path is found on the calling thread: the file utilities are the main thread's.
std::string fontPath(bool* exists) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(kFontFile);
    *exists = CCFileUtils::sharedFileUtils()->isFileExist(path);
    return path;
}

// Touches only the atlas (and the log), so that it may run on a worker.
void buildFontAtlas(ImFontAtlas* atlas, const std::string& path, bool exists) {
    ImFont* font = nullptr;
    if (exists) {
        font = atlas->AddFontFromFileTTF(path.c_str(), kFontPixels, nullptr, kGlyphRanges);
    }
    if (font == nullptr) {
        // Dear ImGui ends the program on a font it cannot load: use its own font instead.
        CCLog("The menu font %s was not found; Dear ImGui uses its own font", kFontFile);
        ImFontConfig config;
        config.SizePixels = kFontPixels;
        atlas->AddFontDefault(&config);
    }
    atlas->TexDesiredWidth = kFontTextureWidth;
    // The glyphs' coverage only: the colour copy, four times its size, is made when the texture
    // goes up, which most runs of the game never need.
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
}

}  // namespace

void ccImGuiBuildFontAtlasAhead() {
    if (ImGui::GetCurrentContext() == nullptr || atlasWorker().joinable()) {
        return;
    }
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (atlas->IsBuilt() || !atlas->Fonts.empty()) {
        return;
    }
    bool exists = false;
    std::string path = fontPath(&exists);
    atlasWorker() = std::thread([atlas, path = std::move(path), exists] { buildFontAtlas(atlas, path, exists); });
}

void ccImGuiWaitForFontAtlas() {
    if (atlasWorker().joinable()) {
        atlasWorker().join();
    }
}

namespace {

// The atlas built (waiting for the worker, or building it here) and a texture name handed to it:
// Dear ImGui puts that name into the draw commands from the next frame on.
void nameFontTexture() {
    ccImGuiWaitForFontAtlas();
    ImGuiIO& io = ImGui::GetIO();
    if (!io.Fonts->IsBuilt()) {
        bool exists = false;
        const std::string path = fontPath(&exists);
        buildFontAtlas(io.Fonts, path, exists);
    }
    RENDERER_STATE& state = renderer();
    if (state.fontTexture == 0) {
        ccGL().GenTextures(1, &state.fontTexture);
        state.fontUploaded = false;
    }
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(state.fontTexture)));
}

void uploadFontTexture() {
    RENDERER_STATE& state = renderer();
    if (state.fontUploaded || state.fontTexture == 0) return;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ccGLBindTexture2D(state.fontTexture);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ccGL().PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    ccGL().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    state.fontUploaded = true;
    // The driver has its copy: the atlas's pixels go (its glyphs stay, and a new texture builds
    // them again). Not inside a frame, where the atlas is locked.
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (!atlas->Locked) atlas->ClearTexData();
}

void createProgramAndBuffers() {
    RENDERER_STATE& state = renderer();
    if (state.program != nullptr) {
        return;
    }
    auto* program = new CCGLProgram();
    program->initWithVertexShaderByteArray(kVertexShader, kFragmentShader);
    program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    program->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    program->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
    program->link();
    program->updateUniforms();
    state.program = program;
    state.textureLocation = ccGL().GetUniformLocation(program->getProgram(), "Texture");
    state.projectionLocation = ccGL().GetUniformLocation(program->getProgram(), "ProjMtx");
    ccGL().GenBuffers(1, &state.vertexBuffer);
    ccGL().GenBuffers(1, &state.indexBuffer);
    // The engine's other drawing runs without vertex array objects, from the state cache's
    // attribute arrays; the renderer binds its buffers and attributes every frame instead.
}

}  // namespace

void ccImGuiCreateFontTexture() {
    nameFontTexture();
    uploadFontTexture();
}

void ccImGuiCreateDeviceObjects() {
    createProgramAndBuffers();
    ccImGuiCreateFontTexture();
}

void ccImGuiRenderDrawLists(ImDrawData* drawData) {
    RENDERER_STATE& state = renderer();
    if (drawData == nullptr || drawData->CmdListsCount == 0) {
        return;
    }
    // Most frames draw no Dear ImGui at all: the program and the font's pixels come with the
    // first that does, not on the way to the program's first frame.
    if (state.fontTexture != 0) {
        createProgramAndBuffers();
        uploadFontTexture();
    }
    if (state.program == nullptr) {
        return;
    }
    const float width = drawData->DisplaySize.x;
    const float height = drawData->DisplaySize.y;
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }

    int savedViewport[4] = {0, 0, 0, 0};
    ccGLGetViewport(savedViewport);
    CCEGLView* view = CCEGLView::windowProcTarget();
    const bool scissorWasOn = view != nullptr && view->isScissorEnabled();
    const CCRect savedScissor = scissorWasOn ? view->getScissorRect() : CCRectZero;

    const ImVec2 scale = drawData->FramebufferScale;
    const float framebufferHeight = height * scale.y;
    setUpRenderState(width, height);

    for (int list = 0; list < drawData->CmdListsCount; ++list) {
        const ImDrawList* commands = drawData->CmdLists[list];
        ccGL().BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(commands->VtxBuffer.Size) * sizeof(ImDrawVert),
                          commands->VtxBuffer.Data, GL_STREAM_DRAW);
        ccGL().BufferData(GL_ELEMENT_ARRAY_BUFFER,
                          static_cast<std::ptrdiff_t>(commands->IdxBuffer.Size) * sizeof(ImDrawIdx),
                          commands->IdxBuffer.Data, GL_STREAM_DRAW);
        for (int index = 0; index < commands->CmdBuffer.Size; ++index) {
            const ImDrawCmd& command = commands->CmdBuffer[index];
            if (command.UserCallback != nullptr) {
                // The marker asks for the render state to be set again; it is not a function.
                if (command.UserCallback == ImDrawCallback_ResetRenderState) {
                    setUpRenderState(width, height);
                } else {
                    command.UserCallback(commands, &command);
                }
                continue;
            }
            const ImVec4 clip(command.ClipRect.x * scale.x, command.ClipRect.y * scale.y, command.ClipRect.z * scale.x,
                              command.ClipRect.w * scale.y);
            if (clip.z <= clip.x || clip.w <= clip.y) {
                continue;
            }
            ccGLBindTexture2D(static_cast<unsigned int>(reinterpret_cast<intptr_t>(command.TextureId)));
            if (view != nullptr) {
                view->setScissorInPoints(static_cast<float>(static_cast<int>(clip.x)),
                                         static_cast<float>(static_cast<int>(framebufferHeight - clip.w)),
                                         static_cast<float>(static_cast<int>(clip.z - clip.x)),
                                         static_cast<float>(static_cast<int>(clip.w - clip.y)));
            }
            ccGL().DrawElements(GL_TRIANGLES, static_cast<int>(command.ElemCount), GL_UNSIGNED_SHORT,
                                reinterpret_cast<const void*>(command.IdxOffset * sizeof(ImDrawIdx)));
        }
    }

    // The engine's own drawing takes its vertices from client memory.
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    if (scissorWasOn) {
        view->setScissorInPoints(savedScissor.origin.x, savedScissor.origin.y, savedScissor.size.width,
                                 savedScissor.size.height);
    } else {
        ccGL().Disable(GL_SCISSOR_TEST);
    }
    ccGLViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}

void ccCreateImGuiRenderer() {
    if (ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    // The program and the font's pixels are made when Dear ImGui first draws; a new context's
    // atlas gets its texture name now.
    nameFontTexture();
    CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    graphics.imguiNewFrame = [](const CCSize& displaySize, float frameTime) {
        if (ImGui::GetCurrentContext() == nullptr || s_frameOpen) return;
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(displaySize.width > 0.0f ? displaySize.width : 0.0f,
                                displaySize.height > 0.0f ? displaySize.height : 0.0f);
        io.DeltaTime = ccImGuiFrameTime(frameTime);
        ImGui::NewFrame();
        s_frameOpen = true;
    };
    graphics.imguiRender = [] {
        if (ImGui::GetCurrentContext() == nullptr || !s_frameOpen) return;
        s_frameOpen = false;
        ImGui::Render();
        ccImGuiRenderDrawLists(ImGui::GetDrawData());
    };
}

}  // namespace q2d
