/*
 * Loads a bitmap font's ".fnt" file into a configuration object and keeps a process-wide
 * dictionary of configurations keyed by the file name exactly as passed. initWithFNTfile clears
 * the glyph and kerning tables and hands the file to parseConfigFile, which reads the bytes
 * through the file utilities, lets ccParseBMFont check them, and moves the parsed tables into the
 * object; a non-null character set marks success. FNTConfigLoadFile creates the dictionary lazily,
 * so after FNTConfigRemoveCache drops it the next load starts a fresh one. ccInstallLabelSeams
 * registers that purge with the engine seams.
 */
#include "engine/nodes/labels/CCBMFontConfiguration.h"

#include <cstdint>
#include <cstdlib>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Created by the first FNTConfigLoadFile and released by FNTConfigRemoveCache; while it exists it
// holds every configuration loaded through it.
CCDictionary* s_pConfigurations = nullptr;

}  // namespace

CCBMFontConfiguration::CCBMFontConfiguration() : m_nCommonHeight(0), m_pCharacterSet(nullptr) {}

CCBMFontConfiguration::~CCBMFontConfiguration() { delete m_pCharacterSet; }

CCBMFontConfiguration* CCBMFontConfiguration::create(const char* fntFile) {
    auto* configuration = new CCBMFontConfiguration();
    // On failure the release balances the new, so a half-initialised configuration is never handed
    // out.
    if (!configuration->initWithFNTfile(fntFile)) {
        configuration->release();
        return nullptr;
    }
    configuration->autorelease();
    return configuration;
}

bool CCBMFontConfiguration::initWithFNTfile(const char* fntFile) {
    // The tables are wiped first, so a failed parse leaves no glyphs or kernings from an earlier
    // file.
    m_fontDefDictionary.clear();
    m_kerningDictionary.clear();
    // The old set is freed before parsing; on failure the member becomes null, which is what makes
    // initWithFNTfile return false.
    delete m_pCharacterSet;
    m_pCharacterSet = parseConfigFile(fntFile);
    return m_pCharacterSet != nullptr;
}

std::set<unsigned int>* CCBMFontConfiguration::parseConfigFile(const char* fntFile) {
    // A null name becomes empty, and an empty name skips the read, so it fails and is logged like
    // an unreadable file.
    const char* name = fntFile != nullptr ? fntFile : "";
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(name);
    unsigned long size = 0;
    unsigned char* bytes = name[0] != '\0' ? files->getFileData(path.c_str(), "rb", &size) : nullptr;
    if (bytes == nullptr) {
        CCLog("q2d: Error parsing FNTfile %s", name);
        return nullptr;
    }
    BMFONT_DATA data;
    // The bytes are not zero-terminated, so the size goes along; the buffer is freed right after,
    // since the parsed data holds only copies.
    const bool parsed = ccParseBMFont(reinterpret_cast<const char*>(bytes), size, name, &data);
    delete[] bytes;
    if (!parsed) return nullptr;

    m_fontDefDictionary = std::move(data.glyphs);
    m_kerningDictionary = std::move(data.kernings);
    m_nCommonHeight = data.commonHeight;
    m_tPadding = data.padding;
    // The page name is resolved against the .fnt file's own path; with no page line the atlas name
    // is left as it was.
    if (!data.pageFile.empty()) {
        m_sAtlasName = files->fullPathFromRelativeFile(data.pageFile.c_str(), name);
    }
    // The set is owned through m_pCharacterSet and deleted by the destructor or the next init.
    return new std::set<unsigned int>(std::move(data.characterSet));
}

const _BMFontDef* CCBMFontConfiguration::glyph(unsigned int charID) const {
    const auto found = m_fontDefDictionary.find(charID);
    return found != m_fontDefDictionary.end() ? &found->second : nullptr;
}

int CCBMFontConfiguration::kerningAmount(unsigned int first, unsigned int second) const {
    // Fonts without kerning lines skip the hash lookup.
    if (m_kerningDictionary.empty()) return 0;
    // Example key: first 65 and second 86 give (65 << 16) | 86 = 4259926.
    const auto found = m_kerningDictionary.find(ccBMFontKerningKey(first, second));
    return found != m_kerningDictionary.end() ? found->second : 0;
}

const char* CCBMFontConfiguration::description() {
    // The returned pointer is into a CCString made here, so it is only valid while that string
    // lives.
    return CCString::createWithFormat("<CCBMFontConfiguration = %08lX | Glphys:%d Kernings:%d | Image = %s>",
                                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)),
                                      static_cast<int>(m_fontDefDictionary.size()),
                                      static_cast<int>(m_kerningDictionary.size()), m_sAtlasName.c_str())
        ->getCString();
}

CCBMFontConfiguration* FNTConfigLoadFile(const char* fntFile) {
    if (fntFile == nullptr) return nullptr;
    if (s_pConfigurations == nullptr) s_pConfigurations = new CCDictionary();
    auto* configuration = static_cast<CCBMFontConfiguration*>(s_pConfigurations->objectForKey(fntFile));
    if (configuration == nullptr) {
        configuration = CCBMFontConfiguration::create(fntFile);
        // Failures are not cached, so a missing file is tried again, and logged again, on every
        // call.
        if (configuration != nullptr) s_pConfigurations->setObject(configuration, fntFile);
    }
    return configuration;
}

void FNTConfigRemoveCache() {
    if (s_pConfigurations == nullptr) return;
    // Emptying before the release drops the dictionary's hold on each configuration; labels that
    // retained one keep it.
    s_pConfigurations->removeAllObjects();
    s_pConfigurations->release();
    s_pConfigurations = nullptr;
}

// The director's purge of cached data reaches this cache through this entry.
void ccInstallLabelSeams() { ccEngineSeams().purges.bitmapFontConfigurations = [] { FNTConfigRemoveCache(); }; }

}  // namespace q2d
