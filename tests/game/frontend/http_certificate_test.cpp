// The certificate bundle: "cacert.pem" from the search paths, else the system's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/files/CCFileUtils.h"
#include "engine/network/CCHttpClient.h"
#include "game/frontend/http_certificate.h"
#include "tests/support/TempDir.h"

namespace {

TEST(HttpCertificate, ABundleOnTheSearchPathsIsUsedAndNoneLeavesTheSystems) {
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    // The shared file utilities are one object for the whole process, so the search paths are
    // saved here and put back at the end.
    const std::vector<std::string> saved = files->getSearchPaths();
    quorvex_test::TempDir folder;

    files->setSearchPaths({folder.path() + "/"});
    // A stale location is set first, so the empty result below shows that finding no bundle clears
    // the setting rather than keeping the old path.
    q2d::extension::CCHttpClient::setCacertFileLocation("/stale.pem");
    set_http_certificate_file();
    EXPECT_EQ(q2d::extension::CCHttpClient::getCacertFileLocation(), "");

    std::ofstream(folder.path() + "/cacert.pem") << "-----BEGIN CERTIFICATE-----\n";
    // The folder was searched before the bundle existed; purging the cached entries makes the next
    // lookup search it again.
    files->purgeCachedEntries();
    set_http_certificate_file();
    EXPECT_EQ(q2d::extension::CCHttpClient::getCacertFileLocation(), folder.path() + "/cacert.pem");

    files->setSearchPaths(saved);
    q2d::extension::CCHttpClient::setCacertFileLocation("");
}

}  // namespace
