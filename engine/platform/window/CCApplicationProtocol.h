#pragma once
// How the engine calls the game's application object.
namespace q2d {

enum LanguageType : int {
    kLanguageEnglish = 0,
    kLanguageChinese = 1,
    kLanguageFrench = 2,
    kLanguageItalian = 3,
    kLanguageGerman = 4,
    kLanguageSpanish = 5,
    kLanguageDutch = 6,
    kLanguageRussian = 7,
    kLanguageKorean = 8,
    kLanguageJapanese = 9,
    kLanguageHungarian = 10,
    kLanguagePortuguese = 11,
    kLanguageArabic = 12,
};

enum TargetPlatform : int {
    // The engine's number for a desktop computer.
    kTargetDesktop = 0,
};

class CCApplicationProtocol {
public:
    virtual ~CCApplicationProtocol() = default;
    // Sets up the game and runs the first scene; false ends the program.
    virtual bool onApplicationLaunch() = 0;
    // The window lost or regained activation (or was minimised or restored).
    virtual void onApplicationDeactivated() = 0;
    virtual void onApplicationActivated() = 0;
    // The director was told to end.
    virtual void onApplicationEnding() = 0;
    virtual void setAnimationInterval(double interval) = 0;
    virtual LanguageType getCurrentLanguage() = 0;
    virtual TargetPlatform getTargetPlatform() = 0;
    // The window's inside changed size (pixels).
    virtual void onApplicationWindowResized(int width, int height) = 0;
};

}  // namespace q2d
