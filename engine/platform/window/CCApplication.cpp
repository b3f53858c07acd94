#include "engine/platform/window/CCApplication.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCPlatformPaths.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCImGuiRenderer.h"
#include "engine/platform/window/CCPlatformBackend.h"
#include "engine/platform/window/CCVirtualKeys.h"
#include "engine/platform/window/CCWindowSeams.h"
#include "engine/rendering/BitmapDC.h"

namespace q2d {

CCApplication* CCApplication::sm_pSharedApplication = nullptr;

namespace {

// Where Dear ImGui keeps its window placement: the writable directory, never the working one.
std::string& imguiIniPath() {
    static auto* path = new std::string();
    return *path;
}

const char* imguiClipboardText(void* /*userData*/) {
    static auto* text = new std::string();
    if (!ccPlatformBackend()->getClipboardText(text)) {
        text->clear();
    }
    return text->c_str();
}

void imguiSetClipboardText(void* /*userData*/, const char* text) {
    ccPlatformBackend()->setClipboardText(text != nullptr ? text : "");
}

void imguiSetInputPosition(int x, int y) { ccPlatformBackend()->setTextInputRect(x, y, 1, 1); }

}  // namespace

CCApplication::CCApplication() : m_nAnimationInterval(0) {
    sm_pSharedApplication = this;
    CCApplicationHooks::setShared(this);
    ccInstallWindowSeams();

    // The one Dear ImGui context of the process.
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Only a program that has named its own folder keeps Dear ImGui's window placement there.
    const std::string writable =
        platform::applicationDataSubdirectory().empty() ? std::string() : platform::writableDirectory();
    if (writable.empty()) {
        io.IniFilename = nullptr;
    } else {
        imguiIniPath() = writable + "imgui.ini";
        io.IniFilename = imguiIniPath().c_str();
    }
}

CCApplication::~CCApplication() {
    // A font atlas still being built belongs to the context about to go; the text rasteriser
    // being made goes at process exit.
    ccImGuiWaitForFontAtlas();
    BitmapDC::waitForPreparation();
    ccImGuiDestroyDeviceObjects();
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::DestroyContext();
    }
    if (CCApplicationHooks::shared() == this) {
        CCApplicationHooks::setShared(nullptr);
    }
    if (sm_pSharedApplication == this) {
        sm_pSharedApplication = nullptr;
    }
}

CCApplication* CCApplication::sharedApplication() { return sm_pSharedApplication; }

int64_t CCApplication::animationIntervalTicks(double interval, int64_t frequency) {
    // Every interval is paced, also the short ones: a swap that does not wait for vertical sync
    // (vsync off, or a virtual display) would otherwise draw as fast as the machine can.
    if (!(interval > 0.0)) {
        return 0;
    }
    return static_cast<int64_t>(static_cast<double>(frequency) * interval);
}

void CCApplication::setAnimationInterval(double interval) {
    m_nAnimationInterval = animationIntervalTicks(interval, ccPlatformBackend()->performanceFrequency());
}

LanguageType CCApplication::languageFromCode(const std::string& code) {
    std::string language;
    for (const char c : code) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Entry {
        const char* code;
        LanguageType language;
    };
    static const Entry kLanguages[] = {
        {"ar", kLanguageArabic},    {"zh", kLanguageChinese},   {"de", kLanguageGerman},
        {"es", kLanguageSpanish},   {"fr", kLanguageFrench},    {"hu", kLanguageHungarian},
        {"it", kLanguageItalian},   {"ja", kLanguageJapanese},  {"ko", kLanguageKorean},
        {"nl", kLanguageDutch},     {"pt", kLanguagePortuguese}, {"ru", kLanguageRussian},
    };
    for (const Entry& entry : kLanguages) {
        if (language == entry.code) {
            return entry.language;
        }
    }
    return kLanguageEnglish;
}

LanguageType CCApplication::getCurrentLanguage() { return languageFromCode(ccPlatformBackend()->preferredLanguage()); }

void CCApplication::setResourceRootPath(const std::string& rootResDir) {
    m_resourceRootPath = rootResDir;
    std::replace(m_resourceRootPath.begin(), m_resourceRootPath.end(), '\\', '/');
    if (m_resourceRootPath.empty() || m_resourceRootPath.back() != '/') {
        m_resourceRootPath += '/';
    }
    CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
    std::vector<std::string> searchPaths = fileUtils->getSearchPaths();
    searchPaths.insert(searchPaths.begin(), m_resourceRootPath);
    fileUtils->setSearchPaths(searchPaths);
}

void CCApplication::setStartupScriptFilename(const std::string& startupScriptFile) {
    m_startupScriptFilename = startupScriptFile;
    std::replace(m_startupScriptFilename.begin(), m_startupScriptFilename.end(), '\\', '/');
}

void CCApplication::setUpImGui() {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Tab] = kVK_Tab;
    io.KeyMap[ImGuiKey_LeftArrow] = kVK_Left;
    io.KeyMap[ImGuiKey_RightArrow] = kVK_Right;
    io.KeyMap[ImGuiKey_UpArrow] = kVK_Up;
    io.KeyMap[ImGuiKey_DownArrow] = kVK_Down;
    io.KeyMap[ImGuiKey_PageUp] = kVK_Prior;
    io.KeyMap[ImGuiKey_PageDown] = kVK_Next;
    io.KeyMap[ImGuiKey_Home] = kVK_Home;
    io.KeyMap[ImGuiKey_End] = kVK_End;
    io.KeyMap[ImGuiKey_Delete] = kVK_Delete;
    io.KeyMap[ImGuiKey_Backspace] = kVK_Back;
    io.KeyMap[ImGuiKey_Enter] = kVK_Return;
    io.KeyMap[ImGuiKey_Escape] = kVK_Escape;
    io.KeyMap[ImGuiKey_A] = kVK_A;
    io.KeyMap[ImGuiKey_C] = kVK_C;
    io.KeyMap[ImGuiKey_V] = kVK_V;
    io.KeyMap[ImGuiKey_X] = kVK_X;
    io.KeyMap[ImGuiKey_Y] = kVK_Y;
    io.KeyMap[ImGuiKey_Z] = kVK_Z;
    // The input method's candidate window follows the text cursor.
    io.ImeSetInputScreenPosFn = &imguiSetInputPosition;
    io.GetClipboardTextFn = &imguiClipboardText;
    io.SetClipboardTextFn = &imguiSetClipboardText;

    CCEGLView* view = CCEGLView::windowProcTarget();
    if (view != nullptr && view->isOpenGLReady()) {
        ccCreateImGuiRenderer();
    }
}

int CCApplication::run() {
    CCPlatformBackend* backend = ccPlatformBackend();
    // Frames fall on a grid of whole intervals, so sleeping in millisecond steps never drifts
    // the rate; a frame may start up to half a millisecond early.
    const int64_t tolerance = backend->performanceFrequency() / 2000;
    int64_t nextFrame = backend->performanceCounter();
    int64_t lastFrame = nextFrame;
    int64_t gridInterval = m_nAnimationInterval;

    if (!onApplicationLaunch()) {
        return 0;
    }
    setUpImGui();
    if (CCEGLView* view = CCEGLView::windowProcTarget()) {
        view->showWindow();
    }

    for (;;) {
        CCPlatformEvent event;
        while (backend->pollEvent(&event)) {
            if (event.type == ccPlatformEventType::Quit) {
                return event.exitCode;
            }
            if (CCEGLView* view = CCEGLView::windowProcTarget()) {
                view->WindowProc(event);
            }
        }

        const int64_t now = backend->performanceCounter();
        const int64_t interval = m_nAnimationInterval;
        if (interval != gridInterval) {
            // A new interval (pausing, resuming) counts from the last frame.
            gridInterval = interval;
            nextFrame = lastFrame + interval;
        }
        if (interval > 0 && nextFrame - now > tolerance) {
            backend->sleepMilliseconds(1);
            continue;
        }
        // Late frames are not caught up: after a stall of more than an interval the grid starts
        // again from now.
        nextFrame = (interval <= 0 || now - nextFrame > interval) ? now + interval : nextFrame + interval;
        lastFrame = now;

        // The director went away without a window to end the loop (it never had one).
        if (!CCDirector::sharedDirectorExists()) {
            return 0;
        }
        const unsigned modifiers = backend->modifierState();
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = (modifiers & kPlatformModCtrl) != 0;
        io.KeyShift = (modifiers & kPlatformModShift) != 0;
        io.KeyAlt = (modifiers & kPlatformModAlt) != 0;
        if (CCEGLView* view = CCEGLView::windowProcTarget()) {
            view->stopErasingBackground();
        }
        CCDirector::sharedDirector()->runFrame(-1.0f);
    }
}

}  // namespace q2d
