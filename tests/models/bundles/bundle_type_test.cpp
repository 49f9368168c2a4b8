/*
 * Checks how codes and file names are sorted into kinds: bundle codes must match exactly, while
 * path endings match in any letter case.
 */
#include "models/bundles/bundle_type.h"

#include "models/bundles/owned_file_kind.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(BundleTypes, AreReadByExactCode) {
    using enum BundleType;
    // Two codes lead to refine. Another letter case or the enumerator's own spelling gives no
    // type, not a default.
    const std::pair<QStringView, std::optional<BundleType>> cases[] = {
        {u"refine", refine},
        {u"back_translation", backTranslation},
        {u"resources", resources},
        {u"contribute", contribute},
        {u"sync", sync},
        {u"delivery", delivery},
        {u"Sync", {}},
        {u"refine_response", refine},
        {u"", {}},
        {u"backTranslation", {}},
    };
    for (const auto& [code, type] : cases) {
        EXPECT_EQ(bundleTypeFromCode(code), type) << qPrintable(code.toString());
    }
}

TEST(IncomingPaths, AreSortedByTheirEndingInAnyCase) {
    EXPECT_EQ(classifyOwnedOrvelPath(uR"(C:\a\b.Orvel-Starter)"_s), OrvelOwnedKind::starter);
    EXPECT_EQ(classifyOwnedOrvelPath(u"a.orvel-backup"_s), OrvelOwnedKind::backup);
    EXPECT_EQ(classifyOwnedOrvelPath(u"a.ORVEL"_s), OrvelOwnedKind::bundle);
    // The name has to end in the bundle ending; having it in the middle does not count.
    EXPECT_FALSE(isOrvelBundlePath(u"a.orvel.zip"_s));
    EXPECT_TRUE(isToolImportPath(u"a.PTF"_s));
    EXPECT_FALSE(isToolImportPath(u"a.tr.zip"_s));
}

} // namespace
} // namespace orvel
