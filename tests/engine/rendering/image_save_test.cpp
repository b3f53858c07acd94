/*
 * Tests saving a CCImage to disk. Most tests build a 2 x 2 raw RGBA image from kRgba, write it
 * into the fixture's scratch folder with saveToFile, and read the bytes back through
 * initWithImageData with kFmtUnknown, so the engine itself has to recognise what was written. The
 * parameterised suite checks that the file name alone decides whether a PNG, a JPEG or nothing is
 * written. The other tests check what survives a round trip, and that failing saves return false
 * and leave no file behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/engine/rendering/image_fixtures.h"

using namespace q2d;
using namespace quorvex_test;

namespace {

// Reads the whole file through stream iterators; a missing or unreadable file gives an empty
// vector rather than an error.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Checks only that the path exists, not that it can be read.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// 2 x 2 straight RGBA: red, green, blue, and half-transparent grey.
const Bytes kRgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 100, 100, 100, 128};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
// returning void; on failure the image is still returned and the test goes on to fail later.
ImagePtr rawImage() {
    ImagePtr image(new CCImage());
    EXPECT_TRUE(image->initWithImageData(kRgba.data(), static_cast<int>(kRgba.size()), CCImage::kFmtRawData, 2, 2));
    return image;
}

// kFmtUnknown makes the engine detect the format from the bytes. A failed decode returns nullptr,
// and the image is then released by ImagePtr, so callers can simply ASSERT_TRUE on the result.
ImagePtr load(const std::string& path) {
    ImagePtr image(new CCImage());
    Bytes data = readBytes(path);
    if (!image->initWithImageData(data.data(), static_cast<int>(data.size()), CCImage::kFmtUnknown)) return nullptr;
    return image;
}

// Runs in a folder for the life of the object, for the short relative names.
class ScopedWorkingDirectory {
public:
    // If getcwd fails (for example, a path longer than 4096 bytes), old_ stays empty and the
    // destructor does not try to change back.
    explicit ScopedWorkingDirectory(const std::string& dir) {
        char buffer[4096];
        if (::getcwd(buffer, sizeof(buffer))) old_ = buffer;
        EXPECT_EQ(::chdir(dir.c_str()), 0);
    }
    ~ScopedWorkingDirectory() {
        if (!old_.empty()) {
            EXPECT_EQ(::chdir(old_.c_str()), 0);
        }
    }

private:
    // The directory to return to; empty means there is nothing to restore.
    std::string old_;
};

// One case for the extension test: name becomes the test's name, file is the relative name to save
// under, and saved is the expected result of saveToFile.
struct SaveCase {
    const char* name;
    const char* file;
    bool saved;
    const char* signature;  // the first bytes written
};

class SaveTest : public RenderingTest, public ::testing::WithParamInterface<SaveCase> {};

// scratch("") gives the scratch folder plus a trailing '/', so the short relative names in the
// cases land there.
TEST_P(SaveTest, ExtensionChoosesTheFormat) {
    ImagePtr image = rawImage();
    ScopedWorkingDirectory cwd(scratch(""));
    EXPECT_EQ(image->saveToFile(GetParam().file), GetParam().saved);
    if (!GetParam().saved) {
        EXPECT_FALSE(exists(GetParam().file));
        return;
    }
    // Only the leading bytes are compared, for example 4 for "\x89PNG" and 2 for "\xFF\xD8".
    Bytes written = readBytes(GetParam().file);
    std::string signature = GetParam().signature;
    ASSERT_GE(written.size(), signature.size());
    EXPECT_EQ(std::string(written.begin(), written.begin() + static_cast<long>(signature.size())), signature);
}

// The cases cover both the accepted names (upper case, and ".png" in the middle of "b.png.tmp")
// and the refused ones (".bmp", a name too short to hold ".png", and the longer ".jpeg"). The
// lambda turns each case's name field into the test's name.
INSTANTIATE_TEST_SUITE_P(Names, SaveTest,
                         ::testing::Values(SaveCase {"UpperCasePng", "a.PNG", true, "\x89PNG"},
                                           SaveCase {"FiveCharacters", "x.png", true, "\x89PNG"},
                                           SaveCase {"Jpeg", "photo.jpg", true, "\xFF\xD8"},
                                           SaveCase {"PngAnywhereInTheName", "b.png.tmp", true, "\x89PNG"},
                                           SaveCase {"UnknownExtension", "shot.bmp", false, ""},
                                           SaveCase {"TooShort", "a.pn", false, ""},
                                           SaveCase {"JpegLongExtensionNotKnown", "c.jpeg", false, ""}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// The first save uses the default arguments and comes back as 12 bytes of RGB for the 4 pixels.
// The second save passes false and keeps the alpha.
TEST_F(RenderingTest, PngSavedAsRgbOrRgbaRoundTrips) {
    ImagePtr image = rawImage();
    std::string rgbPath = scratch("rgb.png");
    ASSERT_TRUE(image->saveToFile(rgbPath.c_str()));
    ImagePtr rgb = load(rgbPath);
    ASSERT_TRUE(rgb);
    EXPECT_FALSE(rgb->hasAlpha());
    EXPECT_EQ(Bytes(rgb->getData(), rgb->getData() + 12),
              (Bytes {255, 0, 0, 0, 255, 0, 0, 0, 255, 100, 100, 100}));

    std::string rgbaPath = scratch("rgba.png");
    ASSERT_TRUE(image->saveToFile(rgbaPath.c_str(), false));
    ImagePtr rgba = load(rgbaPath);
    ASSERT_TRUE(rgba);
    EXPECT_TRUE(rgba->hasAlpha());
    // Read back premultiplied: 100 * 129 / 256 = 50.
    EXPECT_EQ(Bytes(rgba->getData() + 12, rgba->getData() + 16), (Bytes {50, 50, 50, 128}));
}

// JPEG is lossy, so the flat 8 x 8 colour is only expected back within 8 per sample.
TEST_F(RenderingTest, JpegSavedWithoutAlphaDecodesClose) {
    Bytes rgb;
    for (int i = 0; i < 64; ++i) rgb.insert(rgb.end(), {180, 60, 20});
    ImagePtr image(new CCImage());
    // An RGB image comes from a JPEG; start from one.
    Bytes source = encodeJpeg(8, 8, 3, JCS_RGB, rgb);
    ASSERT_TRUE(image->initWithImageData(source.data(), static_cast<int>(source.size()), CCImage::kFmtJpg));
    std::string path = scratch("again.jpg");
    ASSERT_TRUE(image->saveToFile(path.c_str()));
    ImagePtr back = load(path);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->hasAlpha());
    for (int i = 0; i < 64 * 3; ++i) EXPECT_NEAR(back->getData()[i], rgb[i], 8) << i;

    // With alpha, the colour bytes are kept and the alpha byte dropped.
    std::string rgbaPath = scratch("rgba.jpg");
    ASSERT_TRUE(rawImage()->saveToFile(rgbaPath.c_str()));
    ImagePtr fromRgba = load(rgbaPath);
    ASSERT_TRUE(fromRgba);
    EXPECT_EQ(fromRgba->getWidth(), 2);
    EXPECT_FALSE(fromRgba->hasAlpha());
}

// The log must name the failed open. Saving to a null path, or saving an image that never received
// data, also returns false.
TEST_F(RenderingTest, SavingFailsCleanlyWhereNothingCanBeWritten) {
    ImagePtr image = rawImage();
    std::string missingDir = scratch("no/such/dir/out.png");
    std::string log = captureLog([&] {
        EXPECT_FALSE(image->saveToFile(missingDir.c_str()));
        EXPECT_FALSE(image->saveToFile(scratch("no/such/dir/out.jpg").c_str()));
    });
    EXPECT_NE(log.find("Can't open"), std::string::npos) << log;
    EXPECT_FALSE(image->saveToFile(nullptr));

    ImagePtr empty(new CCImage());
    EXPECT_FALSE(empty->saveToFile(scratch("empty.png").c_str()));
    EXPECT_FALSE(exists(scratch("empty.png")));
}

}  // namespace
