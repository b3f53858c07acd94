#pragma once
// What the game scene calls in the in-game interface (its buttons, pause menu and popups). Until
// that interface is in the program the default does nothing: no menu is ever open and every update
// answers "carry on".

class SIMULATION_SCENE;

class SIMULATION_INGAME_UI_HOOKS {
public:
    // What an update answers once the player has chosen to leave the game scene.
    static constexpr int LEAVE_GAME = 4;
    static constexpr int CARRY_ON = 13;

    virtual ~SIMULATION_INGAME_UI_HOOKS() = default;
    virtual void create(SIMULATION_SCENE* parent) {}
    virtual int update(float dt) { return CARRY_ON; }
    virtual bool is_menu_open() { return false; }
    virtual void pause() {}
    virtual void destroy() {}
    // Every game starts with the glass on.
    virtual void clear_glass_removed() {}
};

// The hooks in force (not owned; null puts the default back).
void simulation_ingame_ui_set_hooks(SIMULATION_INGAME_UI_HOOKS* hooks);
SIMULATION_INGAME_UI_HOOKS& simulation_ingame_ui();
