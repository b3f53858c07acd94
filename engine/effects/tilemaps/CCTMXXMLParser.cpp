/*
 * Reads TMX XML into a CCTMXMapInfo, which acts as the SAX delegate. startElement dispatches on
 * the element name and appends tilesets, layers and object groups to retained arrays, treating the
 * last entry of each as the one being filled. textHandler buffers base64 text inside data, and
 * endElement decodes it into the last layer's GIDs. m_nParentElement routes each property to its
 * owner. An external tileset file is read by a second parser using the same object, so all parsing
 * state is shared. After refuse, new elements are ignored and the parse reports failure.
 */
#include "engine/effects/tilemaps/CCTMXXMLParser.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/base/ccBase64.h"
#include "engine/effects/tilemaps/CCTMXObjectGroup.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/ZipUtils.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Attributes arrive as name, value pairs ended by a null. A missing name, or a null list, gives an
// empty string.
std::string attribute(const char** atts, const char* name) {
    if (atts == nullptr) return std::string();
    for (int i = 0; atts[i] != nullptr && atts[i + 1] != nullptr; i += 2) {
        if (std::strcmp(atts[i], name) == 0) return atts[i + 1];
    }
    return std::string();
}

// A missing attribute reads as 0, since atoi and atof give 0 for an empty string.
int intAttribute(const char** atts, const char* name) { return std::atoi(attribute(atts, name).c_str()); }
float floatAttribute(const char** atts, const char* name) {
    return static_cast<float>(std::atof(attribute(atts, name).c_str()));
}

// The integer part of a value, saturated, so that absurd coordinates cannot overflow.
int integerPart(double value) {
    // Truncates toward zero: -3.7 gives -3, 1e12 gives 2147483647 and NaN gives 0.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

// Keeps the trailing slash: "maps/level.tmx" gives "maps/", and a path without a slash gives an
// empty string.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The element being filled is the last one added, since the parser appends in document order. The
// static_cast assumes the array holds T.
template <class T>
T* lastOf(CCArray* array) {
    return array != nullptr && array->count() > 0 ? static_cast<T*>(array->lastObject()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CCTMXLayerInfo::CCTMXLayerInfo()
    : m_tLayerSize(0, 0),
      m_pTiles(nullptr),
      m_bVisible(true),
      m_cOpacity(255),
      m_bOwnTiles(true),
      m_uMinGID(100000),
      m_uMaxGID(0),
      m_tOffset(0, 0),
      m_pProperties(new CCDictionary()) {}

// Tiles are freed only while the layer owns them; decodeLayerData sets ownership when it installs
// its own array.
CCTMXLayerInfo::~CCTMXLayerInfo() {
    if (m_bOwnTiles) std::free(m_pTiles);
    m_pTiles = nullptr;
    if (m_pProperties != nullptr) m_pProperties->release();
}

void CCTMXLayerInfo::setProperties(CCDictionary* properties) {
    if (properties != nullptr) properties->retain();
    if (m_pProperties != nullptr) m_pProperties->release();
    m_pProperties = properties;
}

// ---------------------------------------------------------------------------------------------

CCTMXTilesetInfo::CCTMXTilesetInfo()
    : m_uFirstGid(0), m_tTileSize(0, 0), m_uSpacing(0), m_uMargin(0), m_tImageSize(0, 0) {}

// Tiles are counted left to right and top to bottom from the tileset's first GID, with the flip
// flags masked off.
CCRect CCTMXTilesetInfo::rectForGID(unsigned int gid) {
    CCRect rect;
    rect.size = m_tTileSize;
    const unsigned int n = (gid & kCCFlippedMask) - m_uFirstGid;
    const float step = m_tTileSize.width + static_cast<float>(m_uSpacing);
    const float across = step > 0 ? (m_tImageSize.width - 2.0f * static_cast<float>(m_uMargin) +
                                     static_cast<float>(m_uSpacing)) / step
                                  : 0.0f;
    // At least one tile a row, so that an image narrower than a tile does not divide by zero.
    const unsigned int perRow = across >= 1.0f && across < 4294967295.0f ? static_cast<unsigned int>(across) : 1u;
    // Example: an image 100 wide with 32×32 tiles, spacing 2 and margin 1 gives a step of 34 and
    // 100 / 34 = 2.94, so 2 tiles a row. Tile n = 3 then sits at column 1, row 1, with its origin
    // at (35, 35).
    rect.origin.x = static_cast<float>(n % perRow) * step + static_cast<float>(m_uMargin);
    rect.origin.y = static_cast<float>(n / perRow) * (m_tTileSize.height + static_cast<float>(m_uSpacing)) +
                    static_cast<float>(m_uMargin);
    return rect;
}

// ---------------------------------------------------------------------------------------------

CCTMXMapInfo::CCTMXMapInfo()
    : m_nOrientation(CCTMXOrientationOrtho),
      m_tMapSize(0, 0),
      m_tTileSize(0, 0),
      m_pLayers(nullptr),
      m_pTilesets(nullptr),
      m_pObjectGroups(nullptr),
      m_nParentElement(TMXPropertyNone),
      m_uParentGID(0),
      m_nLayerAttribs(TMXLayerAttribNone),
      m_bStoringCharacters(false),
      m_pProperties(nullptr),
      m_pTileProperties(nullptr),
      m_uCurrentFirstGID(0),
      m_nExternalDepth(0),
      m_bRefused(false) {}

// Releases each array and dictionary that internalInit or a setter retained, skipping any that are
// still null.
CCTMXMapInfo::~CCTMXMapInfo() {
    if (m_pTilesets != nullptr) m_pTilesets->release();
    if (m_pLayers != nullptr) m_pLayers->release();
    if (m_pProperties != nullptr) m_pProperties->release();
    if (m_pTileProperties != nullptr) m_pTileProperties->release();
    if (m_pObjectGroups != nullptr) m_pObjectGroups->release();
}

// On failure the info is released rather than autoreleased, and null is returned.
CCTMXMapInfo* CCTMXMapInfo::formatWithTMXFile(const char* tmxFile) {
    auto* info = new CCTMXMapInfo();
    if (info->initWithTMXFile(tmxFile)) {
        info->autorelease();
        return info;
    }
    info->release();
    return nullptr;
}

CCTMXMapInfo* CCTMXMapInfo::formatWithXML(const char* tmxString, const char* resourcePath) {
    auto* info = new CCTMXMapInfo();
    if (info->initWithXML(tmxString, resourcePath)) {
        info->autorelease();
        return info;
    }
    info->release();
    return nullptr;
}

// This must run before parsing, because startElement adds to the arrays and dictionaries made here
// without checking them for null. The file name is resolved to a full path once, so image and
// tileset paths can be built relative to its directory.
void CCTMXMapInfo::internalInit(const char* tmxFileName, const char* resourcePath) {
    setTilesets(CCArray::create());
    setLayers(CCArray::create());
    if (tmxFileName != nullptr) {
        m_sTMXFileName = CCFileUtils::sharedFileUtils()->fullPathForFilename(tmxFileName);
    }
    if (resourcePath != nullptr) m_sResources = resourcePath;
    setObjectGroups(CCArray::createWithCapacity(4));
    setProperties(CCDictionary::create());
    setTileProperties(CCDictionary::create());
    m_sCurrentString.clear();
    m_nLayerAttribs = TMXLayerAttribNone;
    m_bStoringCharacters = false;
    m_nParentElement = TMXPropertyNone;
    m_uCurrentFirstGID = 0;
    m_nExternalDepth = 0;
    m_bRefused = false;
}

// A null name fails before any state is set up.
bool CCTMXMapInfo::initWithTMXFile(const char* tmxFile) {
    if (tmxFile == nullptr) return false;
    internalInit(tmxFile, nullptr);
    return parseXMLFile(m_sTMXFileName.c_str());
}

// With no file name, relative paths are built from resourcePath instead.
bool CCTMXMapInfo::initWithXML(const char* tmxString, const char* resourcePath) {
    internalInit(nullptr, resourcePath);
    return parseXMLString(tmxString);
}

// A well-formed document still fails if refuse was called while it was read. Null or empty text
// fails at once.
bool CCTMXMapInfo::parseXMLString(const char* xmlString) {
    if (xmlString == nullptr || *xmlString == '\0') return false;
    CCSAXParser parser;
    if (!parser.init("UTF-8")) return false;
    parser.setDelegator(this);
    const bool parsed = parser.parse(xmlString, static_cast<unsigned int>(std::strlen(xmlString)));
    return parsed && !m_bRefused;
}

// Also used for external tileset files, whose elements reach the same delegate and add to the same
// arrays.
bool CCTMXMapInfo::parseXMLFile(const char* xmlFilename) {
    if (xmlFilename == nullptr) return false;
    CCSAXParser parser;
    if (!parser.init("UTF-8")) return false;
    parser.setDelegator(this);
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(xmlFilename);
    const bool parsed = parser.parse(path.c_str());
    return parsed && !m_bRefused;
}

// Only the first reason is logged. The flag stays set, so later startElement calls return at once
// and the parse result is false.
void CCTMXMapInfo::refuse(const char* why) {
    if (!m_bRefused) CCLog("q2d: TMXFormat: %s: the map is refused", why);
    m_bRefused = true;
}

// Each setter retains the new value before releasing the old, so passing the current value keeps
// it alive.
void CCTMXMapInfo::setLayers(CCArray* layers) {
    if (layers != nullptr) layers->retain();
    if (m_pLayers != nullptr) m_pLayers->release();
    m_pLayers = layers;
}

void CCTMXMapInfo::setTilesets(CCArray* tilesets) {
    if (tilesets != nullptr) tilesets->retain();
    if (m_pTilesets != nullptr) m_pTilesets->release();
    m_pTilesets = tilesets;
}

void CCTMXMapInfo::setObjectGroups(CCArray* groups) {
    if (groups != nullptr) groups->retain();
    if (m_pObjectGroups != nullptr) m_pObjectGroups->release();
    m_pObjectGroups = groups;
}

void CCTMXMapInfo::setProperties(CCDictionary* properties) {
    if (properties != nullptr) properties->retain();
    if (m_pProperties != nullptr) m_pProperties->release();
    m_pProperties = properties;
}

void CCTMXMapInfo::setTileProperties(CCDictionary* tileProperties) {
    if (tileProperties != nullptr) tileProperties->retain();
    if (m_pTileProperties != nullptr) m_pTileProperties->release();
    m_pTileProperties = tileProperties;
}

void CCTMXMapInfo::startElement(void*, const char* name, const char** atts) {
    if (m_bRefused || name == nullptr) return;
    const std::string element(name);

    // Only the map element sets the map and tile sizes. A version other than 1.0 is logged but
    // still read.
    if (element == "map") {
        const std::string version = attribute(atts, "version");
        if (version != "1.0") CCLog("q2d: TMXFormat: Unsupported TMX version: %s", version.c_str());
        const std::string orientation = attribute(atts, "orientation");
        if (orientation == "orthogonal") {
            m_nOrientation = CCTMXOrientationOrtho;
        } else if (orientation == "isometric") {
            m_nOrientation = CCTMXOrientationIso;
        } else if (orientation == "hexagonal") {
            m_nOrientation = CCTMXOrientationHex;
        } else {
            // An unknown orientation keeps the previous value, which is orthogonal unless an
            // earlier map element changed it.
            CCLog("q2d: TMXFomat: Unsupported orientation: %d", m_nOrientation);
        }
        const int width = intAttribute(atts, "width");
        const int height = intAttribute(atts, "height");
        const int tileWidth = intAttribute(atts, "tilewidth");
        const int tileHeight = intAttribute(atts, "tileheight");
        // Negative or oversized dimensions refuse the whole map rather than being clamped. Zero is
        // accepted.
        if (width < 0 || height < 0 || width > kTMXMaxSide || height > kTMXMaxSide) {
            refuse("the map size is out of range");
            return;
        }
        if (tileWidth < 0 || tileHeight < 0 || tileWidth > kTMXMaxTilePixels || tileHeight > kTMXMaxTilePixels) {
            refuse("the tile size is out of range");
            return;
        }
        m_tMapSize = CCSize(static_cast<float>(width), static_cast<float>(height));
        m_tTileSize = CCSize(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
        m_nParentElement = TMXPropertyMap;
    } else if (element == "tileset") {
        const std::string source = attribute(atts, "source");
        // A tileset that names a source file is replaced by that file's contents. Its firstgid is
        // kept for the nested tileset element, and the depth counter stops a tileset file from
        // naming a further file.
        if (!source.empty() && m_nExternalDepth == 0) {
            std::string path;
            if (m_sTMXFileName.find('/') != std::string::npos) {
                path = directoryOf(m_sTMXFileName) + source;
            } else {
                // Without a slash in the TMX file name, the path is built from the resource path.
                path = m_sResources + "/" + source;
            }
            path = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
            m_uCurrentFirstGID = static_cast<unsigned int>(intAttribute(atts, "firstgid"));
            ++m_nExternalDepth;
            // A file that cannot be read is logged and skipped. A refusal inside the file is
            // already logged and fails the whole parse.
            if (!parseXMLFile(path.c_str()) && !m_bRefused) {
                CCLog("q2d: TMXFormat: cannot read the tileset file %s", path.c_str());
            }
            --m_nExternalDepth;
            return;
        }
        if (!source.empty()) CCLog("q2d: TMXFormat: a tileset file names another (%s): ignored", source.c_str());
        const int tileWidth = intAttribute(atts, "tilewidth");
        const int tileHeight = intAttribute(atts, "tileheight");
        const int spacing = intAttribute(atts, "spacing");
        const int margin = intAttribute(atts, "margin");
        if (tileWidth < 0 || tileHeight < 0 || tileWidth > kTMXMaxTilePixels || tileHeight > kTMXMaxTilePixels ||
            spacing < 0 || margin < 0 || spacing > kTMXMaxTilePixels || margin > kTMXMaxTilePixels) {
            refuse("a tileset's tile size, spacing or margin is out of range");
            return;
        }
        auto* tileset = new CCTMXTilesetInfo();
        tileset->m_sName = attribute(atts, "name");
        // A first GID carried over from an external tileset's outer element takes precedence and
        // is consumed, so the next inline tileset reads its own attribute.
        if (m_uCurrentFirstGID != 0) {
            tileset->m_uFirstGid = m_uCurrentFirstGID;
            m_uCurrentFirstGID = 0;
        } else {
            tileset->m_uFirstGid = static_cast<unsigned int>(intAttribute(atts, "firstgid"));
        }
        tileset->m_uSpacing = static_cast<unsigned int>(spacing);
        tileset->m_uMargin = static_cast<unsigned int>(margin);
        tileset->m_tTileSize = CCSize(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
        m_pTilesets->addObject(tileset);
        tileset->release();
    } else if (element == "tile") {
        auto* tileset = lastOf<CCTMXTilesetInfo>(m_pTilesets);
        if (tileset == nullptr) {
            CCLog("q2d: TMXFormat: a tile outside a tileset: ignored");
            return;
        }
        // The GID is the last tileset's first GID plus the tile id. First GID 1 and id 4 give GID
        // 5, and its new empty dictionary receives the properties that follow.
        m_uParentGID = tileset->m_uFirstGid + static_cast<unsigned int>(intAttribute(atts, "id"));
        m_pTileProperties->setObject(CCDictionary::create(), static_cast<int>(m_uParentGID));
        m_nParentElement = TMXPropertyTile;
    } else if (element == "layer") {
        const int width = intAttribute(atts, "width");
        const int height = intAttribute(atts, "height");
        // The product is taken in 64 bits, so a large width times height cannot wrap before it is
        // compared.
        if (width < 0 || height < 0 || width > kTMXMaxSide || height > kTMXMaxSide ||
            static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kTMXMaxLayerTiles) {
            refuse("a layer's size is out of range");
            return;
        }
        auto* layer = new CCTMXLayerInfo();
        layer->m_sName = attribute(atts, "name");
        layer->m_tLayerSize = CCSize(static_cast<float>(width), static_cast<float>(height));
        // Only an explicit "0" hides the layer; a missing attribute leaves it visible.
        layer->m_bVisible = attribute(atts, "visible") != "0";
        const std::string opacity = attribute(atts, "opacity");
        if (!opacity.empty()) {
            const double value = 255.0 * std::atof(opacity.c_str());
            // Opacity is scaled from 0..1 to 0..255 and truncated: "0.5" gives 127, "2" gives 255
            // and a negative value gives 0.
            layer->m_cOpacity = static_cast<unsigned char>(value > 0 ? (value < 255 ? integerPart(value) : 255) : 0);
        }
        layer->m_tOffset = CCPoint(floatAttribute(atts, "x"), floatAttribute(atts, "y"));
        m_pLayers->addObject(layer);
        layer->release();
        m_nParentElement = TMXPropertyLayer;
    } else if (element == "objectgroup") {
        auto* group = new CCTMXObjectGroup();
        group->setGroupName(attribute(atts, "name").c_str());
        // Offsets are multiplied by the map's tile size, so x 2 with 32-pixel tiles gives 64.
        group->setPositionOffset(CCPoint(floatAttribute(atts, "x") * m_tTileSize.width,
                                         floatAttribute(atts, "y") * m_tTileSize.height));
        m_pObjectGroups->addObject(group);
        group->release();
        m_nParentElement = TMXPropertyObjectGroup;
    } else if (element == "image") {
        auto* tileset = lastOf<CCTMXTilesetInfo>(m_pTilesets);
        if (tileset == nullptr) {
            CCLog("q2d: TMXFormat: an image outside a tileset: ignored");
            return;
        }
        const std::string source = attribute(atts, "source");
        // Image paths resolve like external tileset paths, except that no resource prefix is added
        // when the resource path is empty.
        if (m_sTMXFileName.find('/') != std::string::npos) {
            tileset->m_sSourceImage = directoryOf(m_sTMXFileName) + source;
        } else {
            tileset->m_sSourceImage = (m_sResources.empty() ? std::string() : m_sResources + "/") + source;
        }
    } else if (element == "data") {
        // Each layer says its own encoding.
        m_nLayerAttribs = TMXLayerAttribNone;
        if (lastOf<CCTMXLayerInfo>(m_pLayers) == nullptr) {
            CCLog("q2d: TMXFormat: data outside a layer: ignored");
            return;
        }
        // Only base64 data is buffered. Other encodings collect no text, so the layer keeps no
        // tiles.
        if (attribute(atts, "encoding") == "base64") {
            m_nLayerAttribs |= TMXLayerAttribBase64;
            m_bStoringCharacters = true;
            m_sCurrentString.clear();
            const std::string compression = attribute(atts, "compression");
            if (compression == "gzip") {
                // Both compressions take the same inflate path in decodeLayerData.
                m_nLayerAttribs |= TMXLayerAttribGzip;
            } else if (compression == "zlib") {
                m_nLayerAttribs |= TMXLayerAttribZlib;
            }
        }
    } else if (element == "object") {
        auto* group = lastOf<CCTMXObjectGroup>(m_pObjectGroups);
        if (group == nullptr) {
            CCLog("q2d: TMXFormat: an object outside an object group: ignored");
            return;
        }
        auto* object = CCDictionary::create();
        for (const char* key : {"name", "type", "width", "height", "gid"}) {
            // Missing attributes are stored as empty strings, so every object has all five keys.
            object->setObject(CCString::create(attribute(atts, key)), key);
        }
        const CCPoint& offset = group->getPositionOffset();
        // x is the group's offset plus the object's x, truncated.
        const int x = integerPart(static_cast<double>(integerPart(offset.x)) + floatAttribute(atts, "x"));
        // y is measured from the map's pixel height. For a map 10 tiles of 32 pixels tall, with no
        // offset, y 64 and height 32, y becomes 320 - 64 - 32 = 224.
        const double bottom = static_cast<double>(integerPart(static_cast<double>(m_tMapSize.height) *
                                                              static_cast<double>(m_tTileSize.height))) -
                              integerPart(offset.y) - floatAttribute(atts, "y") - floatAttribute(atts, "height");
        object->setObject(CCString::createWithFormat("%d", x), "x");
        object->setObject(CCString::createWithFormat("%d", integerPart(bottom)), "y");
        group->getObjects()->addObject(object);
        // Properties that follow go to this object until its end element.
        m_nParentElement = TMXPropertyObject;
    } else if (element == "property") {
        const std::string propertyName = attribute(atts, "name");
        CCString* value = CCString::create(attribute(atts, "value"));
        CCDictionary* target = nullptr;
        // Each parent kind picks the owner that was filled last. TMXPropertyNone, or a parent
        // whose entry is missing, leaves no target.
        switch (m_nParentElement) {
        case TMXPropertyMap: target = m_pProperties; break;
        case TMXPropertyLayer: {
            auto* layer = lastOf<CCTMXLayerInfo>(m_pLayers);
            if (layer != nullptr) target = layer->getProperties();
            break;
        }
        case TMXPropertyObjectGroup: {
            auto* group = lastOf<CCTMXObjectGroup>(m_pObjectGroups);
            if (group != nullptr) target = group->getProperties();
            break;
        }
        case TMXPropertyObject: {
            auto* group = lastOf<CCTMXObjectGroup>(m_pObjectGroups);
            if (group != nullptr) target = lastOf<CCDictionary>(group->getObjects());
            break;
        }
        case TMXPropertyTile:
            target = dynamic_cast<CCDictionary*>(m_pTileProperties->objectForKey(static_cast<int>(m_uParentGID)));
            break;
        default: break;
        }
        // A property with no owner is logged and dropped.
        if (target == nullptr) {
            CCLog("TMX tile map: Parent element is unsupported. Cannot add property named '%s' with value '%s'",
                  propertyName.c_str(), value->getCString());
            return;
        }
        target->setObject(value, propertyName);
    } else if (element == "polygon") {
        auto* group = lastOf<CCTMXObjectGroup>(m_pObjectGroups);
        CCDictionary* object = group != nullptr ? lastOf<CCDictionary>(group->getObjects()) : nullptr;
        if (object == nullptr) {
            CCLog("q2d: TMXFormat: a polygon outside an object: ignored");
            return;
        }
        // Points are space-separated "x,y" pairs, each with the group offset added and truncated.
        // "0,0 32,16" with offset (64, 0) gives (64, 0) and (96, 16).
        auto* points = CCArray::create();
        const std::string text = attribute(atts, "points");
        const CCPoint& offset = group->getPositionOffset();
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            const std::string pair = text.substr(at, end - at);
            at = end + 1;
            // Repeated spaces produce empty pairs, which are skipped.
            if (pair.empty()) continue;
            const size_t comma = pair.find(',');
            const double px = std::atof(pair.substr(0, comma).c_str());
            // A pair without a comma takes y as 0.
            const double py = comma == std::string::npos ? 0.0 : std::atof(pair.substr(comma + 1).c_str());
            auto* point = CCDictionary::create();
            point->setObject(CCString::createWithFormat("%d", integerPart(integerPart(offset.x) + px)), "x");
            point->setObject(CCString::createWithFormat("%d", integerPart(integerPart(offset.y) + py)), "y");
            points->addObject(point);
        }
        object->setObject(points, "points");
    }
}

// Replaces the last layer's GIDs with width × height little-endian 32-bit values decoded from the
// buffered text, inflating it first when it is compressed. Any failure, or fewer bytes than the
// cells need, leaves the layer with null tiles.
void CCTMXMapInfo::decodeLayerData() {
    auto* layer = lastOf<CCTMXLayerInfo>(m_pLayers);
    if (layer == nullptr) return;
    const size_t tiles = static_cast<size_t>(layer->m_tLayerSize.width) * static_cast<size_t>(layer->m_tLayerSize.height);
    const size_t expected = tiles * 4;
    // Earlier tiles are dropped first, so a failure below leaves null rather than the earlier
    // GIDs.
    if (layer->m_bOwnTiles) std::free(layer->m_pTiles);
    layer->m_pTiles = nullptr;
    layer->m_bOwnTiles = true;

    unsigned char* decoded = nullptr;
    const int decodedLength = ccBase64Decode(reinterpret_cast<const unsigned char*>(m_sCurrentString.data()),
                                             static_cast<unsigned int>(m_sCurrentString.size()), &decoded);
    if (decoded == nullptr || decodedLength <= 0) {
        delete[] decoded;
        CCLog("q2d: TiledMap: decode data error");
        return;
    }
    const unsigned char* bytes = decoded;
    size_t length = static_cast<size_t>(decodedLength);
    unsigned char* inflated = nullptr;
    if ((m_nLayerAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) != 0) {
        // The expected byte count is passed as a size hint for the output buffer.
        const int inflatedLength = ZipUtils::ccInflateMemoryWithHint(decoded, static_cast<unsigned int>(decodedLength),
                                                                     &inflated, static_cast<unsigned int>(expected));
        delete[] decoded;
        decoded = nullptr;
        if (inflated == nullptr || inflatedLength <= 0) {
            std::free(inflated);
            CCLog("q2d: TiledMap: inflate data error");
            return;
        }
        bytes = inflated;
        length = static_cast<size_t>(inflatedLength);
    }
    // Fewer GIDs than cells would leave later reads past the array: the layer keeps none.
    if (expected == 0 || length < expected) {
        delete[] decoded;
        std::free(inflated);
        CCLog("q2d: TiledMap: decode data error");
        return;
    }
    // Any bytes past width × height × 4 are ignored.
    auto* gids = static_cast<uint32_t*>(std::malloc(expected));
    if (gids != nullptr) {
        for (size_t i = 0; i < tiles; ++i) {
            const unsigned char* b = bytes + 4 * i;
            // Bytes 0x2A, 0x01, 0x00, 0x00 give GID 0x12A, which is 298.
            gids[i] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                      static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        }
    } else {
        CCLog("q2d: TiledMap: not enough memory for the tiles");
    }
    // This is null when allocation failed, matching the other failure paths.
    layer->m_pTiles = gids;
    delete[] decoded;
    std::free(inflated);
}

// Decoding waits for the end of data, since the text may arrive over several textHandler calls.
void CCTMXMapInfo::endElement(void*, const char* name) {
    if (name == nullptr) return;
    const std::string element(name);
    if (element == "data") {
        if ((m_nLayerAttribs & TMXLayerAttribBase64) != 0 && m_bStoringCharacters) {
            m_bStoringCharacters = false;
            // The buffer is cleared even after a refusal, but no tiles are decoded then.
            if (!m_bRefused) decodeLayerData();
            m_sCurrentString.clear();
        }
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        // Ending one of these elements stops later properties from attaching to it.
        m_nParentElement = TMXPropertyNone;
    }
}

void CCTMXMapInfo::textHandler(void*, const char* ch, int len) {
    // Text outside base64 data, or after the data ends, is dropped.
    if (m_bStoringCharacters && ch != nullptr && len > 0) m_sCurrentString.append(ch, static_cast<size_t>(len));
}

}  // namespace q2d
