#pragma once
// Reads a TMX tile map (XML) into a plain description: map size and orientation, tilesets,
// layers with their tiles (Base64, optionally gzip or zlib), object groups and properties.
// Every size and count read is bounded; a map that breaks a bound is refused with a log line.
#include <cstdint>
#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/files/CCSAXParser.h"

namespace q2d {

class CCArray;
class CCDictionary;

enum {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
};

enum {
    TMXPropertyNone,
    TMXPropertyMap,
    TMXPropertyLayer,
    TMXPropertyObjectGroup,
    TMXPropertyObject,
    TMXPropertyTile,
};

typedef enum ccTMXTileFlags_ {
    kCCTMXTileHorizontalFlag = 0x80000000,
    kCCTMXTileVerticalFlag = 0x40000000,
    kCCTMXTileDiagonalFlag = 0x20000000,
    kCCFlipedAll = (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag | kCCTMXTileDiagonalFlag),
    kCCFlippedMask = ~(kCCFlipedAll),
} ccTMXTileFlags;

enum {
    CCTMXOrientationOrtho = 0,
    CCTMXOrientationHex = 1,
    CCTMXOrientationIso = 2,
};

// Bounds on what a map may ask for: sizes in tiles and pixels, and tiles per layer.
constexpr int kTMXMaxSide = 65536;
constexpr unsigned int kTMXMaxLayerTiles = 1u << 24;
constexpr int kTMXMaxTilePixels = 16384;

class CCTMXLayerInfo : public CCObject {
public:
    CCTMXLayerInfo();
    ~CCTMXLayerInfo() override;

    virtual CCDictionary* getProperties() { return m_pProperties; }
    virtual void setProperties(CCDictionary* properties);

    std::string m_sName;
    CCSize m_tLayerSize;
    // Width × height GIDs, top row first; null when the layer holds no usable data.
    uint32_t* m_pTiles;
    bool m_bVisible;
    unsigned char m_cOpacity;
    bool m_bOwnTiles;
    unsigned int m_uMinGID;
    unsigned int m_uMaxGID;
    CCPoint m_tOffset;

private:
    CCDictionary* m_pProperties;
};

class CCTMXTilesetInfo : public CCObject {
public:
    CCTMXTilesetInfo();

    // The tile's rectangle in the tileset image, in pixels, rows counted from the top.
    CCRect rectForGID(unsigned int gid);

    std::string m_sName;
    unsigned int m_uFirstGid;
    CCSize m_tTileSize;
    unsigned int m_uSpacing;
    unsigned int m_uMargin;
    std::string m_sSourceImage;
    CCSize m_tImageSize;
};

class CCTMXMapInfo : public CCObject, public CCSAXDelegator {
public:
    CCTMXMapInfo();
    ~CCTMXMapInfo() override;

    // Autoreleased; null when the map cannot be read or is refused.
    static CCTMXMapInfo* formatWithTMXFile(const char* tmxFile);
    static CCTMXMapInfo* formatWithXML(const char* tmxString, const char* resourcePath);
    bool initWithTMXFile(const char* tmxFile);
    bool initWithXML(const char* tmxString, const char* resourcePath);
    bool parseXMLFile(const char* xmlFilename);
    bool parseXMLString(const char* xmlString);

    virtual int getOrientation() { return m_nOrientation; }
    virtual void setOrientation(int orientation) { m_nOrientation = orientation; }
    virtual const CCSize& getMapSize() { return m_tMapSize; }
    virtual void setMapSize(const CCSize& size) { m_tMapSize = size; }
    virtual const CCSize& getTileSize() { return m_tTileSize; }
    virtual void setTileSize(const CCSize& size) { m_tTileSize = size; }
    virtual CCArray* getLayers() { return m_pLayers; }
    virtual void setLayers(CCArray* layers);
    virtual CCArray* getTilesets() { return m_pTilesets; }
    virtual void setTilesets(CCArray* tilesets);
    virtual CCArray* getObjectGroups() { return m_pObjectGroups; }
    virtual void setObjectGroups(CCArray* groups);
    virtual int getParentElement() { return m_nParentElement; }
    virtual void setParentElement(int element) { m_nParentElement = element; }
    virtual unsigned int getParentGID() { return m_uParentGID; }
    virtual void setParentGID(unsigned int gid) { m_uParentGID = gid; }
    virtual int getLayerAttribs() { return m_nLayerAttribs; }
    virtual void setLayerAttribs(int attribs) { m_nLayerAttribs = attribs; }
    virtual bool getStoringCharacters() { return m_bStoringCharacters; }
    virtual void setStoringCharacters(bool storing) { m_bStoringCharacters = storing; }
    virtual CCDictionary* getProperties() { return m_pProperties; }
    virtual void setProperties(CCDictionary* properties);

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* ch, int len) override;

    const char* getCurrentString() const { return m_sCurrentString.c_str(); }
    void setCurrentString(const char* text) { m_sCurrentString = text != nullptr ? text : ""; }
    const char* getTMXFileName() const { return m_sTMXFileName.c_str(); }
    void setTMXFileName(const char* fileName) { m_sTMXFileName = fileName != nullptr ? fileName : ""; }
    CCDictionary* getTileProperties() { return m_pTileProperties; }
    void setTileProperties(CCDictionary* tileProperties);

protected:
    void internalInit(const char* tmxFileName, const char* resourcePath);
    // Logs and marks the map as refused.
    void refuse(const char* why);
    void decodeLayerData();

    int m_nOrientation;
    CCSize m_tMapSize;
    CCSize m_tTileSize;
    CCArray* m_pLayers;
    CCArray* m_pTilesets;
    CCArray* m_pObjectGroups;
    int m_nParentElement;
    unsigned int m_uParentGID;
    int m_nLayerAttribs;
    bool m_bStoringCharacters;
    CCDictionary* m_pProperties;
    std::string m_sTMXFileName;
    std::string m_sResources;
    std::string m_sCurrentString;
    CCDictionary* m_pTileProperties;
    unsigned int m_uCurrentFirstGID;
    // Set while an external tileset file is read: its own "source" is not followed again.
    int m_nExternalDepth;
    bool m_bRefused;
};

}  // namespace q2d
