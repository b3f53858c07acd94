#pragma once
// The one application object: owns the main loop, which drains the platform's events (the view
// turns them into engine input) and lets the director draw a frame whenever one animation
// interval has passed. It also creates the one Dear ImGui context. The game derives from it.
#include <cstdint>
#include <string>

#include "engine/nodes/CCEngineSeams.h"
#include "engine/platform/window/CCApplicationProtocol.h"

namespace q2d {

class CCApplication : public CCApplicationProtocol, public CCApplicationHooks {
public:
    CCApplication();
    ~CCApplication() override;

    // Both the protocol and the director's hooks name it; the game's subclass supplies it.
    void onApplicationEnding() override = 0;

    // Null before construction and after destruction.
    static CCApplication* sharedApplication();

    // The loop paces frames to the interval whenever the buffer swap returns sooner.
    void setAnimationInterval(double interval) override;
    LanguageType getCurrentLanguage() override;
    TargetPlatform getTargetPlatform() override { return kTargetDesktop; }

    // Launches the game, shows the window and loops until the window is destroyed; answers the
    // exit code (0 also when the launch fails).
    virtual int run();

    // Stored with slashes and a trailing slash, and put first among the search paths.
    void setResourceRootPath(const std::string& rootResDir);
    const std::string& getResourceRootPath() const { return m_resourceRootPath; }
    void setStartupScriptFilename(const std::string& startupScriptFile);
    const std::string& getStartupScriptFilename() const { return m_startupScriptFilename; }

    // The loop's pacing in counter ticks (0: unpaced).
    int64_t getAnimationIntervalTicks() const { return m_nAnimationInterval; }
    // The pacing for an interval in seconds at a counter frequency.
    static int64_t animationIntervalTicks(double interval, int64_t frequency);
    // The engine's language number for an ISO 639 language code.
    static LanguageType languageFromCode(const std::string& code);

protected:
    static CCApplication* sm_pSharedApplication;

private:
    // Dear ImGui's key map, text-input position and clipboard, and the renderer's objects.
    void setUpImGui();

    int64_t m_nAnimationInterval;
    std::string m_resourceRootPath;
    std::string m_startupScriptFilename;
};

}  // namespace q2d
