#pragma once
// A bitmap font read once from its ".fnt" file, and the process-wide cache that hands the same
// configuration to every label naming that file.
#include <set>
#include <string>
#include <unordered_map>

#include "engine/base/CCObject.h"
#include "engine/nodes/labels/CCBMFontParser.h"

namespace q2d {

class CCBMFontConfiguration : public CCObject {
public:
    CCBMFontConfiguration();
    ~CCBMFontConfiguration() override;

    // Autoreleased, or null (logged) when the file can't be read or is refused.
    static CCBMFontConfiguration* create(const char* fntFile);
    bool initWithFNTfile(const char* fntFile);

    std::set<unsigned int>* getCharacterSet() const { return m_pCharacterSet; }
    const char* getAtlasName() const { return m_sAtlasName.c_str(); }
    void setAtlasName(const char* atlasName) { m_sAtlasName = atlasName != nullptr ? atlasName : ""; }
    const char* description();

    // The glyph of a character, or null.
    const _BMFontDef* glyph(unsigned int charID) const;
    // 0 when the pair has no kerning.
    int kerningAmount(unsigned int first, unsigned int second) const;
    bool hasKernings() const { return !m_kerningDictionary.empty(); }
    size_t glyphCount() const { return m_fontDefDictionary.size(); }
    size_t kerningCount() const { return m_kerningDictionary.size(); }
    const _BMFontPadding& getPadding() const { return m_tPadding; }

    std::unordered_map<unsigned int, _BMFontDef> m_fontDefDictionary;
    int m_nCommonHeight;
    _BMFontPadding m_tPadding;
    std::string m_sAtlasName;
    std::unordered_map<unsigned int, int> m_kerningDictionary;
    std::set<unsigned int>* m_pCharacterSet;

private:
    std::set<unsigned int>* parseConfigFile(const char* fntFile);
};

// The cached configuration of the file name as given; null (nothing cached) when it fails.
CCBMFontConfiguration* FNTConfigLoadFile(const char* fntFile);
// Empties and forgets the cache; labels keep the configurations they hold.
void FNTConfigRemoveCache();

// Installs the bitmap-font cache's entry of the director's cache purges.
void ccInstallLabelSeams();

}  // namespace q2d
