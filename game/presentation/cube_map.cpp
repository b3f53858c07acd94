/*
 * Builds one GL cube-map texture from six PVR face files. create gathers the face names, init
 * makes and binds the texture and sets its filtering from the right face's header, and load_face
 * uploads each face to its target. When the key is nonzero, every face but the right one is read
 * raw and XORed with the key byte before it is decoded. A face that fails is logged and not
 * counted, and init fails only when no texture name can be made.
 */
#include "game/presentation/cube_map.h"

#include <GL/glew.h>

#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTexturePVR.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"
#include "game/app/settings/game_config.h"

using namespace q2d;

CUBE_MAP* CUBE_MAP::create(const char* right, const char* left, const char* front, const char* back, const char* top,
                           const char* bottom, unsigned char key) {
    auto* cube = new CUBE_MAP();
    const char* const faces[6] = {right, left, front, back, top, bottom};
    // On failure, release drops the only reference, and the destructor deletes the name if one was
    // generated.
    if (!cube->init(faces, key)) {
        cube->release();
        return nullptr;
    }
    cube->autorelease();
    return cube;
}

CUBE_MAP::~CUBE_MAP() {
    // A name of 0 means GenTextures gave nothing, so there is nothing to delete.
    if (name != 0) ccGLDeleteTexture(name);
}

bool CUBE_MAP::init(const char* const faces[6], unsigned char key) {
    ccGL().GenTextures(1, &name);
    if (name == 0) {
        CCLog("Cube map: no texture name");
        return false;
    }
    ccGLBindTextureCubeMapN(0, name);
    const STRING right = GAME_CONFIG::texture_file_name(faces[0]);
    ccPVRHeaderInfo header{};
    // Filtering and wrapping come only from the right face's header. If that header cannot be
    // read, the texture keeps its initial parameters. More than one mip level selects the
    // mipmapped minifying filter.
    if (CCTexturePVR::readHeaderInfo(right.c_str(), &header)) {
        ccGL().TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER,
                             header.numberOfMipmaps > 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        ccGL().TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        ccGL().TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        ccGL().TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // The right face is never scrambled.
    load_face(GL_TEXTURE_CUBE_MAP_POSITIVE_X, faces[0], 0);
    const unsigned targets[5] = {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                                 GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z,
                                 GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    // targets[i] takes faces[i + 1]: left goes to −X, front to +Y, back to −Y, top to +Z and
    // bottom to −Z.
    for (int i = 0; i < 5; ++i) load_face(targets[i], faces[i + 1], key);
    // Unbinding leaves unit 0 free, so later binds on it do not change this texture.
    ccGLBindTextureCubeMapN(0, 0);
    return true;
}

void CUBE_MAP::load_face(unsigned int target, const char* face, unsigned char key) {
    const STRING file = GAME_CONFIG::texture_file_name(face);
    bool loaded = false;
    if (key == 0) {
        CCTexturePVR* pvr = CCTexturePVR::create(file.c_str(), target);
        loaded = pvr != nullptr;
    } else {
        unsigned long size = 0;
        unsigned char* bytes = CCFileUtils::sharedFileUtils()->getFileData(file.c_str(), "rb", &size);
        if (bytes != nullptr) {
            // Every byte of the file is XORed in place, header included, before CCTexturePVR
            // parses it.
            for (unsigned long i = 0; i < size; ++i) bytes[i] ^= key;
            loaded = CCTexturePVR::createWithData(bytes, long(size), target) != nullptr;
            // The buffer is freed once it has been uploaded into target. The returned PVR object
            // is only tested, not kept.
            delete[] bytes;
        }
    }
    if (loaded) {
        // The count reaches 6 when every face uploaded.
        ++loaded_faces;
    } else {
        CCLog("Cube map: the face \"%s\" could not be loaded; it stays empty", file.c_str());
    }
}
