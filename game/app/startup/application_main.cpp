#include "game/app/startup/application_main.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/extensions/window/CCScrollViewWindowHost.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCImGuiRenderer.h"
#include "engine/platform/window/CCPlatformBackend.h"
#include "engine/rendering/BitmapDC.h"
#include "game/app/startup/app_delegate.h"
#include "game/app/startup/command_line.h"
#include "game/app/startup/crash_report.h"
#include "game/app/startup/startup_hooks.h"

namespace {

constexpr int kIconSize = 64;

}  // namespace

const unsigned char* window_icon_pixels(int* size) {
    // A steel ball with a highlight on a transparent ground.
    static const std::vector<unsigned char> pixels = [] {
        std::vector<unsigned char> rgba(kIconSize * kIconSize * 4, 0);
        const float centre = (kIconSize - 1) / 2.0f;
        const float radius = kIconSize / 2.0f - 2.0f;
        for (int y = 0; y < kIconSize; ++y) {
            for (int x = 0; x < kIconSize; ++x) {
                const float dx = static_cast<float>(x) - centre;
                const float dy = static_cast<float>(y) - centre;
                const float distance = std::sqrt(dx * dx + dy * dy);
                if (distance > radius + 1.0f) continue;
                const float coverage = distance <= radius ? 1.0f : radius + 1.0f - distance;
                const float hx = dx + radius * 0.35f;
                const float hy = dy + radius * 0.35f;
                const float highlight = std::fmax(0.0f, 1.0f - std::sqrt(hx * hx + hy * hy) / (radius * 0.9f));
                const float shade = 0.35f + 0.45f * (1.0f - distance / radius) + 0.6f * highlight * highlight;
                const auto level = static_cast<unsigned char>(std::fmin(255.0f, 255.0f * shade));
                unsigned char* pixel = &rgba[static_cast<size_t>((y * kIconSize + x) * 4)];
                pixel[0] = level;
                pixel[1] = level;
                pixel[2] = static_cast<unsigned char>(std::fmin(255.0f, level * 1.1f + 10.0f));
                pixel[3] = static_cast<unsigned char>(255.0f * coverage);
            }
        }
        return rgba;
    }();
    *size = kIconSize;
    return pixels.data();
}

int application_main() {
    STARTUP_HOOKS& hooks = startup_hooks();
    q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
    hooks.presentation->start_up_configure();

    AppDelegate application;

    // The display first: SDL may fork a D-Bus helper while connecting, which must not happen
    // while the workers below hold a lock. Then Dear ImGui's font is rasterised on another core
    // while the window and its GL context come up, and fontconfig reads its configuration and
    // caches there for the first label.
    q2d::ccPlatformBackend()->startVideo();
    q2d::ccImGuiBuildFontAtlasAhead();
    q2d::BitmapDC::prepareAhead(AppDelegate::menu_font_file());
    q2d::CCEGLView* view = q2d::CCEGLView::sharedOpenGLView();
    if (view == nullptr) {
        q2d::CCLogError("The window could not be opened");
        return 1;
    }
    view->setViewName(window_title().c_str());
    // Scroll views clip through the view's scale and viewport and take the display's density.
    q2d::extension::ccInstallScrollViewWindowHost();
    int icon_size = 0;
    const unsigned char* icon = window_icon_pixels(&icon_size);
    view->setIcon(icon, icon_size, icon_size);
    view->setFullScreenChangeDisplaySettingsEnabled(command_line_change_display_settings());

    if (hooks.settings->get_graphics_full_screen_mode_enabled() || command_line_full_screen()) {
        view->toggleFullScreenMode();
    }
    // The input devices stay out of a slave by themselves.
    hooks.services->input_devices_init();

    const int result = q2d::CCApplication::sharedApplication()->run();

    hooks.frontend->end_run();
    hooks.services->input_devices_shutdown();
    return result;
}

int quorvex_program_main(int argument_count, char** arguments) {
    if (argument_count >= 2 && std::strcmp(arguments[1], kCrashMessageArgument) == 0) {
        return crash_show_message(argument_count >= 3 ? arguments[2] : "", argument_count >= 4 ? arguments[3] : "");
    }
    parse_command_line(argument_count, arguments);

    CRASH_GUARD_OPTIONS options;
    options.show_message_box = true;
    crash_guard_install(options);
    return application_main();
}
