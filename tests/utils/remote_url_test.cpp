/*
 * Checks which URLs are kept as remote HTTP ones, and which relative paths count as staying inside
 * a bundle.
 */
#include "utils/literals.h"
#include "utils/remote_url.h"
#include <gmock/gmock.h>

namespace orvel {
namespace {

TEST(RemoteUrl, LowersOnlyTheSchemeAndDropsDuplicates) {
    EXPECT_EQ(onlyRemoteHttpUrls({u" HTTPS://A/b "_s, u"ftp://a"_s, u"http:/a"_s, u"https://A/b"_s,
                                  u"Http://c"_s}),
              QStringList({u"https://A/b"_s, u"http://c"_s}));
}

TEST(BundlePath, MustStayInsideOnEverySystem) {
    for (const QStringView path : {u"a", u" media/a..b.mp3 ", u".hidden/x"}) {
        EXPECT_TRUE(isInBundleRelativePath(path)) << path.toString().toStdString();
    }
    for (const QStringView path :
         {u" ", u"/a", u"//host/a", u"a/../b", u"./a", u" .. ", u"a\\b", u"C:/a", u"D:x",
          u"m/a:stream", u"https://a", u"a\u001b[2J.mp3", u"a\u0085b"}) {
        EXPECT_FALSE(isInBundleRelativePath(path)) << path.toString().toStdString();
    }
    // A QStringView made from a bare literal would end at the NUL, so this path is passed as a
    // QString, which carries its length.
    EXPECT_FALSE(isInBundleRelativePath(u"a/\u0000b"_s)) << "a NUL in the middle";
}

} // namespace
} // namespace orvel
