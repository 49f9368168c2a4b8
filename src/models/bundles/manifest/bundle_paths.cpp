/*
 * Tests the name as a whole, then part by part: "a..b" fails the first test, "a//b" and "a/" the
 * second.
 */
#include "models/bundles/manifest/bundle_paths.h"

namespace orvel {

bool isSafeBundlePath(QStringView path) {
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u"..") || path.contains(u'\\') ||
        path.contains(u':')) {
        return false;
    }
    for (const QStringView part : path.tokenize(u'/')) {
        if (part.isEmpty() || part == u".") {
            return false;
        }
    }
    return true;
}

} // namespace orvel
