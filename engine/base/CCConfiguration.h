#pragma once
// The process-wide store of engine configuration values and of what the OpenGL driver supports.
#include <string>

#include "engine/base/CCObject.h"

namespace q2d {

class CCDictionary;

// "q2d 1.0.0".
const char* q2dVersion();

// What the driver reports, as read with the view's context current. The flags derive from it.
struct CCGLDriverInfo {
    std::string vendor;
    std::string renderer;
    std::string version;
    // Names separated by spaces.
    std::string extensions;
    int maxTextureSize = 0;
    int maxTextureUnits = 0;
    // Read only when multisampling is supported.
    int maxSamples = 0;
    bool isOpenGLES3 = false;
};

class CCConfiguration : public CCObject {
public:
    static CCConfiguration* sharedConfiguration();
    static void purgeConfiguration();

    ~CCConfiguration() override;

    // Starts a fresh value store holding the version and build flags.
    bool init();

    // Stores the driver's strings and limits and derives every support flag from them.
    void setGLDriverInfo(const CCGLDriverInfo& info);

    // Logs the value store, then the driver's extensions one per line.
    void dumpInfo() const;

    // Whether the name occurs anywhere in the extension string (plain substring search).
    bool checkForGLExtension(const std::string& searchName) const;

    int getMaxTextureSize() const { return m_nMaxTextureSize; }
    int getMaxModelviewStackDepth() const { return m_nMaxModelviewStackDepth; }
    int getMaxTextureUnits() const { return m_nMaxTextureUnits; }
    int getMaxSamplesPerPixel() const { return m_nMaxSamplesAllowed; }
    bool supportsPVRTC() const { return m_bSupportsPVRTC; }
    bool supportsNPOT() const { return m_bSupportsNPOT; }
    bool supportsBGRA8888() const { return m_bSupportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return m_bSupportsDiscardFramebuffer; }
    bool supportsVAO() const { return m_bSupportsShareableVAO; }
    bool supportssRGB() const { return m_bSupportssRGB; }
    bool supportssRGBDecode() const { return m_bSupportssRGBDecode; }
    bool supportssRGBWriteControl() const { return m_bSupportssRGBWriteControl; }
    bool supportsDebug() const { return m_bSupportsDebug; }
    bool supportsTextureStorage() const { return m_bSupportsTextureStorage; }
    // GL_ETC1_RGB8_OES itself, and the ETC2 formats (which also read ETC1 data).
    bool supportsETC1() const { return m_bSupportsETC1; }
    bool supportsETC2() const { return m_bSupportsETC2; }
    // The driver's version as major * 10 + minor (4.5 gives 45); 0 when unknown.
    int getGLVersionNumber() const { return m_nGLVersionNumber; }
    // True unless the driver is OpenGL ES (an unknown driver counts as desktop).
    bool isDesktopGL() const { return m_bIsDesktopGL; }
    bool supportsMultiSample() const { return m_bSupportsMultiSample; }
    bool supportsSampleShading() const { return m_bSupportsSampleShading; }
    bool isOpenGLES3() const { return m_bIsOpenGLES3; }
    bool isOpenGL() const { return true; }
    bool isQualcommGPU() const { return m_bIsQualcommGPU; }
    bool fragmentShaderNonConstArrayIndexDisabled() const { return m_bFragmentShaderNonConstArrayIndexDisabled; }

    // A CCString value's text, else the default.
    const char* getCString(const char* key, const char* defaultValue = nullptr) const;
    // A CCBool's value or a CCString's boolValue, else the default.
    bool getBool(const char* key, bool defaultValue = false) const;
    // A CCDouble's or CCInteger's value or a CCString's doubleValue, else the default.
    double getNumber(const char* key, double defaultValue = 0.0) const;
    CCObject* getObject(const char* key) const;
    void setObject(const char* key, CCObject* value);

    // Merges the "data" dictionary of a property-list file into the store; keys already present
    // keep their values. Defined with the file utilities (link q2d_files to use it).
    void loadConfigFile(const char* fileName);
    // Called after a configuration file was merged (the director re-reads its defaults).
    using ReloadListener = void (*)();
    static void setReloadListener(ReloadListener listener) { s_reloadListener = listener; }
    static ReloadListener reloadListener() { return s_reloadListener; }

private:
    static inline ReloadListener s_reloadListener = nullptr;

    CCConfiguration();

    void setBoolValue(const char* key, bool value);
    void setIntegerValue(const char* key, int value);

    static CCConfiguration* s_gSharedConfiguration;

    int m_nMaxTextureSize = 0;
    int m_nMaxModelviewStackDepth = 0;
    bool m_bSupportsPVRTC = false;
    bool m_bSupportsNPOT = false;
    bool m_bSupportsBGRA8888 = false;
    bool m_bSupportsDiscardFramebuffer = false;
    bool m_bSupportsShareableVAO = false;
    bool m_bSupportssRGB = false;
    bool m_bSupportssRGBDecode = false;
    bool m_bSupportssRGBWriteControl = false;
    bool m_bSupportsDebug = false;
    bool m_bSupportsTextureStorage = false;
    bool m_bSupportsMultiSample = false;
    bool m_bSupportsSampleShading = false;
    bool m_bIsOpenGLES3 = false;
    bool m_bFragmentShaderNonConstArrayIndexDisabled = false;
    bool m_bIsQualcommGPU = false;
    bool m_bSupportsETC1 = false;
    bool m_bSupportsETC2 = false;
    bool m_bIsDesktopGL = true;
    int m_nGLVersionNumber = 0;
    int m_nMaxSamplesAllowed = 0;
    int m_nMaxTextureUnits = 0;
    // Kept as a copy: the driver's own string dies with the context.
    std::string m_sGLExtensions;
    CCDictionary* m_pValueDict = nullptr;
};

}  // namespace q2d
