// Small host services: the OpenGL version check and the message box.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCOpenGLSetup.h"
#include "engine/platform/window/CCPlatformBackendSDL.h"

namespace {

TEST(OpenGLVersion, TheLeadingNumberOfTheVersionText) {
    EXPECT_DOUBLE_EQ(q2d::ccOpenGLVersionNumber("4.5 (Compatibility Profile) Mesa 22.3.6"), 4.5);
    EXPECT_DOUBLE_EQ(q2d::ccOpenGLVersionNumber("2.1 Mesa 7.0"), 2.1);
    EXPECT_LT(q2d::ccOpenGLVersionNumber("1.4.0 - Build 8.14"), 2.0);
    EXPECT_EQ(q2d::ccOpenGLVersionNumber("OpenGL ES 3.2"), 0.0);
    EXPECT_EQ(q2d::ccOpenGLVersionNumber(""), 0.0);
    EXPECT_EQ(q2d::ccOpenGLVersionNumber(nullptr), 0.0);
}

// Every message box is also in the log: without a display it could not be seen at all.
TEST(MessageBox, TheWindowLayersBoxIsAlsoLogged) {
    ::setenv("QUORVEX_NO_MESSAGE_BOX", "1", 1);
    {
        q2d::CCPlatformBackendSDL backend;
        testing::internal::CaptureStdout();
        q2d::CCMessageBox("OpenGL 2.0 or higher is required", "OpenGL version too old");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "OpenGL version too old: OpenGL 2.0 or higher is required\n");
    }
    // Without a window layer the message is only logged.
    testing::internal::CaptureStdout();
    q2d::CCMessageBox("text", "title");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "title: text\n");
}

}  // namespace
