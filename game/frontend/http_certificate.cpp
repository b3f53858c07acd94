#include "game/frontend/http_certificate.h"

#include <string>

#include "engine/files/CCFileUtils.h"
#include "engine/network/CCHttpClient.h"
#include "engine/platform/CCCommon.h"

void set_http_certificate_file() {
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename("cacert.pem");
    // The lookup answers the bare name when no search path holds the file: that is not a bundle.
    if (path == "cacert.pem" || !files->isFileExist(path)) {
        q2d::CCLog("cacert.pem not found; using the system's certificates");
        q2d::extension::CCHttpClient::setCacertFileLocation("");
        return;
    }
    q2d::CCLog("cacert.pem path: %s", path.c_str());
    q2d::extension::CCHttpClient::setCacertFileLocation(path);
}
