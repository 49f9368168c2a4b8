#include "services/understand/content_licenses.h"

#include "models/content/catalog_rules.h"
#include "services/content/install/content_bundle_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(LicenceNotice, NamesTheWorkItsHolderSourcesAndTheLicence) {
    const QString licence = u"Licensed under Creative Commons Attribution-ShareAlike 4.0 "
                            u"International (CC BY-SA 4.0).\n\n"
                            u"https://creativecommons.org/licenses/by-sa/4.0/"_s;
    // The title, holder and address stand on consecutive lines, each source is a paragraph of its
    // own, and the licence closes the notice.
    EXPECT_EQ(ccBySaNotice({.holderLine = u"© 2025 Holder"_s,
                            .sourceAddress = u"https://holder.example"_s,
                            .provenance = {u"First source"_s, u"Second source"_s},
                            .workTitle = u"The Work"_s}),
              u"The Work\n© 2025 Holder\nhttps://holder.example\n\n"
              u"Derived from First source\n\nDerived from Second source\n\n"_s +
                  licence);
    // Names that are not configured leave their lines out.
    EXPECT_EQ(ccBySaNotice({.holderLine = u"© 2022 Qv"_s}), u"© 2022 Qv\n\n"_s + licence);
}

TEST(TranslationWordsLicence, NamesTheHolderThatAnInstalledBundleGivesElseThePublisher) {
    test::TempProfile profile;
    ResourceStorageState storage;
    const auto bundles = std::make_shared<ContentBundleService>(ContentBundleServiceDependencies{
        .preferences = profile.preferences(),
        .folders = profile.folders(),
        .storage = storage,
        .termsAccepted = [] { return true; },
        .migrateEmbeddedAudio = [](QString, std::optional<QString>) { return readyTask(); }});
    // Given with the second source first; the notice must list them sorted.
    QStringList provenance{u"Second source"_s, u"First source"_s};
    // Captures by reference, so each call uses the provenance as it stands at that moment.
    const auto notice = [&] {
        return test::await(translationWordsLicenseNotice(bundles, provenance));
    };

    const QString none = notice();
    EXPECT_TRUE(none.startsWith(resourceCopyright({}) + u'\n')) << none;
    EXPECT_TRUE(none.contains(u"Derived from First source\n\nDerived from Second source"_s))
        << "the sources in order";

    // The path repeats what the manifest says: publisher qv, language eng and book number 0.
    const QString folder = profile.supportPath(u"content_bundles/qv/eng/0"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFileDurably(folder + u"/manifest.json"_s,
                     R"({"contentType":"translation_words","publisher":"qv","languageCode":"eng",)"
                     R"("bookNumber":0,"copyright":"© 2024 Holder"})");
    EXPECT_TRUE(notice().startsWith(u"© 2024 Holder\n"_s)) << notice();

    // Both come from installed bundles: each keeps to its line, and no override turns it around.
    writeFileDurably(folder + u"/manifest.json"_s,
                     R"({"contentType":"translation_words","publisher":"qv","languageCode":"eng",)"
                     R"("bookNumber":0,"copyright":"\u202E© 2024\nHolder"})");
    // Only the override is removed: the letters keep their stored order, so the notice reads
    // "ecruos".
    provenance = {u"\u202Eecruos"_s};
    EXPECT_TRUE(notice().startsWith(u"© 2024 Holder\n"_s)) << notice();
    EXPECT_TRUE(notice().contains(u"\n\nDerived from ecruos\n\n"_s)) << notice();
}

} // namespace
} // namespace orvel
