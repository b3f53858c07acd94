/*
 * Holds the single engine configuration: a dictionary of named values plus typed fields describing
 * the OpenGL driver. sharedConfiguration creates and initialises the instance on first call, and
 * init seeds the dictionary with the version and build flags. setGLDriverInfo later copies the
 * driver's strings and limits, derives each support flag from the extension string and the parsed
 * version, and mirrors most flags into the dictionary under gl.* keys. The typed getters read the
 * dictionary and return the caller's default when a key is missing or holds another type.
 */
#include "engine/base/CCConfiguration.h"

#include <cctype>

#include "engine/base/CCBool.h"
#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

const char* q2dVersion() { return "q2d 1.0.0"; }

CCConfiguration* CCConfiguration::s_gSharedConfiguration = nullptr;

CCConfiguration::CCConfiguration() = default;

CCConfiguration::~CCConfiguration() {
    if (m_pValueDict != nullptr) {
        m_pValueDict->release();
        m_pValueDict = nullptr;
    }
}

CCConfiguration* CCConfiguration::sharedConfiguration() {
    if (s_gSharedConfiguration == nullptr) {
        s_gSharedConfiguration = new CCConfiguration();
        // init always returns true here, so its result is not checked.
        s_gSharedConfiguration->init();
    }
    return s_gSharedConfiguration;
}

void CCConfiguration::purgeConfiguration() {
    if (s_gSharedConfiguration != nullptr) {
        // The static is cleared before the release, so a sharedConfiguration call made while the
        // old instance is being destroyed builds a fresh one instead of returning the dying one.
        CCConfiguration* configuration = s_gSharedConfiguration;
        s_gSharedConfiguration = nullptr;
        configuration->release();
    }
}

bool CCConfiguration::init() {
    // A second init drops every stored value, driver keys included, while the typed fields keep
    // their old contents.
    if (m_pValueDict != nullptr) {
        m_pValueDict->release();
    }
    m_pValueDict = new CCDictionary();
    m_pValueDict->setObject(CCString::create(q2dVersion()), "q2d.version");
    setBoolValue("q2d.compiled_with_profiler", false);
    setBoolValue("q2d.compiled_with_gl_state_cache", true);
    return true;
}

void CCConfiguration::setBoolValue(const char* key, bool value) {
    CCBool* object = new CCBool(value);
    m_pValueDict->setObject(object, key);
    object->release();
}

void CCConfiguration::setIntegerValue(const char* key, int value) {
    CCInteger* object = new CCInteger(value);
    m_pValueDict->setObject(object, key);
    object->release();
}

namespace {
// "4.5 (Compatibility Profile) Mesa 22.3.6" gives 45, "OpenGL ES 3.2 ..." gives 32; 0 when unknown.
int parseGLVersionNumber(const std::string& version) {
    const char* text = version.c_str();
    // Skips any leading text such as a profile name, so the first run of digits is taken as the
    // major version.
    while (*text != '\0' && !std::isdigit(static_cast<unsigned char>(*text))) {
        ++text;
    }
    int major = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        major = major * 10 + (*text - '0');
        ++text;
        // Checked after every digit: "123.4" stops at 123 and yields 0, so the major part stays
        // below 100.
        if (major > 99) {
            return 0;
        }
    }
    // Only the first minor digit is used, so "3.10" gives 31; a missing dot or minor digit, as in
    // "4" or "4.", gives 0.
    if (*text != '.' || !std::isdigit(static_cast<unsigned char>(text[1]))) {
        return 0;
    }
    return major * 10 + (text[1] - '0');
}
}  // namespace

void CCConfiguration::setGLDriverInfo(const CCGLDriverInfo& info) {
    m_pValueDict->setObject(CCString::create(info.vendor), "gl.vendor");
    m_pValueDict->setObject(CCString::create(info.renderer), "gl.renderer");
    m_pValueDict->setObject(CCString::create(info.version), "gl.version");
    m_sGLExtensions = info.extensions;

    m_nMaxTextureSize = info.maxTextureSize;
    setIntegerValue("gl.max_texture_size", m_nMaxTextureSize);
    m_nMaxTextureUnits = info.maxTextureUnits;
    setIntegerValue("gl.max_texture_units", m_nMaxTextureUnits);

    // Every check below is a plain substring test, so a name also matches any longer extension
    // that contains it.
    m_bSupportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    setBoolValue("gl.supports_PVRTC", m_bSupportsPVRTC);
    m_bSupportsNPOT = true;
    setBoolValue("gl.supports_NPOT", m_bSupportsNPOT);
    // The driver names some features by their OpenGL ES extensions only; a desktop driver offers
    // them under desktop names or as core features of its version.
    m_nGLVersionNumber = parseGLVersionNumber(info.version);
    // Either signal makes the driver non-desktop: the isOpenGLES3 flag or the text "OpenGL ES"
    // anywhere in the version string.
    m_bIsDesktopGL = !info.isOpenGLES3 && info.version.find("OpenGL ES") == std::string::npos;
    const bool desktop = m_bIsDesktopGL;
    const int version = m_nGLVersionNumber;

    // Core-version fallbacks apply only on desktop: a desktop 4.5 driver (45) gets BGRA from the
    // version 12 threshold even without GL_EXT_bgra, while an ES driver needs the IMG extension.
    m_bSupportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888") ||
                          (desktop && (checkForGLExtension("GL_EXT_bgra") || version >= 12));
    setBoolValue("gl.supports_BGRA8888", m_bSupportsBGRA8888);
    m_bSupportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    setBoolValue("gl.supports_discard_framebuffer", m_bSupportsDiscardFramebuffer);
    m_bSupportssRGBDecode = checkForGLExtension("GL_EXT_texture_sRGB_decode");
    const bool framebuffersRGB = checkForGLExtension("GL_EXT_framebuffer_sRGB") ||
                                 checkForGLExtension("GL_ARB_framebuffer_sRGB");
    m_bSupportssRGBWriteControl = checkForGLExtension("GL_EXT_sRGB_write_control") ||
                                  (desktop && (framebuffersRGB || version >= 30));
    m_bSupportsDebug = checkForGLExtension("GL_KHR_debug");
    m_bSupportsETC1 = checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    // For example, a desktop 4.2 driver (42) without GL_ARB_ES3_compatibility gets false, while
    // 4.3 (43) gets true.
    m_bSupportsETC2 = info.isOpenGLES3 || checkForGLExtension("GL_ARB_ES3_compatibility") ||
                      (desktop && version >= 43);

    // ES3 sets the capability flags directly instead of probing, and turns multisampling and
    // sample shading off.
    if (info.isOpenGLES3) {
        m_bSupportsShareableVAO = true;
        m_bSupportssRGB = true;
        m_bIsOpenGLES3 = true;
        m_bSupportsTextureStorage = true;
        m_bSupportsMultiSample = false;
        m_bSupportsSampleShading = false;
    } else {
        m_bIsOpenGLES3 = false;
        // Outside ES3, sRGB needs both the texture and a framebuffer extension, or a desktop
        // driver at 30 or above.
        m_bSupportssRGB = (checkForGLExtension("GL_EXT_texture_sRGB") && framebuffersRGB) || (desktop && version >= 30);
        m_bSupportsMultiSample = checkForGLExtension("GL_ARB_multisample") && checkForGLExtension("GL_ARB_framebuffer_object");
        m_bSupportsSampleShading = checkForGLExtension("GL_ARB_sample_shading");
        m_bSupportsShareableVAO = checkForGLExtension("vertex_array_object");
        m_bSupportsTextureStorage = checkForGLExtension("GL_EXT_texture_storage") ||
                                    (desktop && (checkForGLExtension("GL_ARB_texture_storage") || version >= 42));
    }

    // The limit is 0 without multisampling, and the dictionary key is written only when it is
    // supported, so getNumber returns its default otherwise.
    m_nMaxSamplesAllowed = m_bSupportsMultiSample ? info.maxSamples : 0;
    if (m_bSupportsMultiSample) {
        setIntegerValue("gl.max_samples_allowed", m_nMaxSamplesAllowed);
    }

    CCLog("Disabling non-const array index in fragment shader for OpenGL");
    // Set on every driver; the log line is written each time driver info is stored.
    m_bFragmentShaderNonConstArrayIndexDisabled = true;
    m_bIsQualcommGPU = checkForGLExtension("GL_QCOM");

    setBoolValue("gl.supports_vertex_array_object", m_bSupportsShareableVAO);
    setBoolValue("gl.supports_sRGB", m_bSupportssRGB);
    setBoolValue("gl.supports_sRGB_decode", m_bSupportssRGBDecode);
    setBoolValue("gl.supports_sRGB_write_control", m_bSupportssRGBWriteControl);
    setBoolValue("gl.supports_debug", m_bSupportsDebug);
    setBoolValue("gl.supports_texture_storage", m_bSupportsTextureStorage);
    setBoolValue("gl.supports_multi_sample", m_bSupportsMultiSample);
    setBoolValue("gl.supports_sample_shading", m_bSupportsSampleShading);
    setBoolValue("gl.supports_OpenGL_ES_3", m_bIsOpenGLES3);
    setBoolValue("gl.fragment_shader_non_const_array_index_disabled", m_bFragmentShaderNonConstArrayIndexDisabled);
}

void CCConfiguration::dumpInfo() const {
    // Starts at indent level 0, so the top-level dictionary's tags carry no tabs.
    CCPrettyPrinter visitor(0);
    m_pValueDict->acceptVisitor(visitor);
    CCLog("%s", visitor.getResult().c_str());

    CCLog("Extensions:");
    size_t start = 0;
    // Splits on single spaces and skips empty pieces: for "A  B", start 0 prints A, start 2 finds
    // an empty piece, start 3 prints B.
    while (start < m_sGLExtensions.size()) {
        size_t end = m_sGLExtensions.find(' ', start);
        if (end == std::string::npos) {
            end = m_sGLExtensions.size();
        }
        if (end > start) {
            CCLog("%s", m_sGLExtensions.substr(start, end - start).c_str());
        }
        start = end + 1;
    }
}

bool CCConfiguration::checkForGLExtension(const std::string& searchName) const {
    // Guarded because std::string::find with an empty name succeeds at position 0.
    if (m_sGLExtensions.empty() || searchName.empty()) {
        return false;
    }
    return m_sGLExtensions.find(searchName) != std::string::npos;
}

const char* CCConfiguration::getCString(const char* key, const char* defaultValue) const {
    if (const CCString* string = dynamic_cast<const CCString*>(getObject(key))) {
        return string->getCString();
    }
    return defaultValue;
}

bool CCConfiguration::getBool(const char* key, bool defaultValue) const {
    CCObject* object = getObject(key);
    if (const CCBool* value = dynamic_cast<const CCBool*>(object)) {
        return value->getValue();
    }
    if (const CCString* string = dynamic_cast<const CCString*>(object)) {
        return string->boolValue();
    }
    return defaultValue;
}

double CCConfiguration::getNumber(const char* key, double defaultValue) const {
    CCObject* object = getObject(key);
    if (const CCDouble* value = dynamic_cast<const CCDouble*>(object)) {
        return value->getValue();
    }
    if (const CCInteger* value = dynamic_cast<const CCInteger*>(object)) {
        return value->getValue();
    }
    if (const CCString* string = dynamic_cast<const CCString*>(object)) {
        return string->doubleValue();
    }
    return defaultValue;
}

CCObject* CCConfiguration::getObject(const char* key) const {
    // A null key gives null, so each typed getter falls back to its default.
    if (key == nullptr || m_pValueDict == nullptr) {
        return nullptr;
    }
    return m_pValueDict->objectForKey(std::string(key));
}

void CCConfiguration::setObject(const char* key, CCObject* value) {
    if (key == nullptr) {
        CCLog("CCConfiguration::setObject: null key ignored");
        return;
    }
    m_pValueDict->setObject(value, std::string(key));
}

}  // namespace q2d
