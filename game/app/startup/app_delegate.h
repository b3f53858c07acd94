#pragma once
// The game's application object: its launch configures the engine, starts every game system and
// runs the first scene; it pauses and resumes the game with the window's activation, keeps the
// window's rectangle when the program ends and follows the window's size.
#include "engine/platform/window/CCApplication.h"

class AppDelegate : public q2d::CCApplication {
public:
    AppDelegate();
    ~AppDelegate() override;

    bool onApplicationLaunch() override;
    void onApplicationDeactivated() override;
    void onApplicationActivated() override;
    void onApplicationEnding() override;
    void onApplicationWindowResized(int width, int height) override;

    // The first-scene rule: the slave scene in a slave; with quick start and the chosen graphics
    // installed, the loading scene; else the main menu with an account stored and the welcome
    // scene without one.
    enum class FIRST_SCENE { SLAVE, LOADING, MAIN_MENU, WELCOME };
    static FIRST_SCENE choose_first_scene();
    // The menu font's file, as the engine's file utilities find it.
    static const char* menu_font_file();

private:
    void init_game_systems();
    // Whether the running scene shows the game (its child with tag 1 is the game scene).
    static bool game_scene_is_running();
};
