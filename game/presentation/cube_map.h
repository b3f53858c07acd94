#pragma once
// One cube-map texture from six PVR face files (right, left, front, back, top, bottom onto +X, -X,
// +Y, -Y, +Z, -Z; world z up, +y up the table). Faces of the custom balls are stored XOR-scrambled
// with a one-byte key (an obfuscation, nothing secret). A face whose file is missing is logged and
// left without an image.
#include "engine/base/CCObject.h"

class CUBE_MAP : public q2d::CCObject {
public:
    // Autoreleased; face names without the screen mode's suffix.
    static CUBE_MAP* create(const char* right, const char* left, const char* front, const char* back, const char* top,
                            const char* bottom, unsigned char key);
    ~CUBE_MAP() override;

    unsigned int get_name() const { return name; }
    // Faces that received an image.
    int get_loaded_face_count() const { return loaded_faces; }

private:
    CUBE_MAP() = default;
    bool init(const char* const faces[6], unsigned char key);
    void load_face(unsigned int target, const char* face, unsigned char key);

    unsigned int name = 0;
    int loaded_faces = 0;
};
