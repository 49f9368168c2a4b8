/*
 * Checks which languages discoverInstalledLanguages finds in a tree of publisher folders that hold
 * language folders. The tests build temporary trees and compare the returned set. The names of the
 * folders decide, so no tree needs a manifest.
 */
#include "services/content/install/content_bundle_languages.h"

#include "support/platform/temp_profile.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ContentBundleLanguages, FindsThreeLetterLanguageFoldersUnderEveryPublisher) {
    const QTemporaryDir root;
    const auto folder = [&](const QString& path) { QDir(root.path()).mkpath(path); };
    folder(u"qv/eng/41"_s);
    folder(u"qv/spa"_s);
    folder(u"other/eng/1"_s);
    folder(u"other/hin"_s);
    // As an older install filed a bundle whose manifest had blanks around its language.
    folder(u"other/ fra "_s);
    // Too short, too long, upper case, a digit, a letter outside ASCII, one level too deep and one
    // level too high: none of these may add a language.
    for (const QString& passedOver : {u"qv/en"_s, u"qv/engl"_s, u"qv/Eng"_s, u"qv/e1g"_s,
                                      u"qv/ñan"_s, u"qv/eng/fra"_s, u"fra"_s}) {
        folder(passedOver);
    }
    // Plain files with well-formed names, one among the languages and one among the publishers,
    // must not count either.
    test::makeFile(root.filePath(u"qv/por"_s));
    test::makeFile(root.filePath(u"ind"_s));

    // The two "eng" folders give one entry, and " fra " is returned without its blanks.
    EXPECT_EQ(discoverInstalledLanguages(root.path()),
              (QSet<QString>{u"eng"_s, u"spa"_s, u"hin"_s, u"fra"_s}));
}

// What a link leads to is not installed: the scans read nothing through one.
TEST(ContentBundleLanguages, FindsNoLanguageThroughALink) {
    const QTemporaryDir root;
    const QTemporaryDir elsewhere;
    QDir(root.path()).mkpath(u"qv/eng/41"_s);
    QDir(elsewhere.path()).mkpath(u"publisher/fra/41"_s);
    QDir(elsewhere.path()).mkpath(u"spa/41"_s);
    ASSERT_TRUE(QFile::link(elsewhere.filePath(u"publisher"_s), root.filePath(u"linked"_s)));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(u"spa"_s), root.filePath(u"qv/spa"_s)));

    EXPECT_EQ(discoverInstalledLanguages(root.path()), QSet<QString>{u"eng"_s});
}

TEST(ContentBundleLanguages, AFolderThatCannotBeListedFailsTheCall) {
    const QTemporaryDir root;
    EXPECT_TRUE(discoverInstalledLanguages(root.path()).isEmpty());
    // An empty root gives an empty set, but a file in the root's place throws, so a caller can
    // tell the two apart.
    const QString notAFolder = test::makeFile(root.filePath(u"content_bundles"_s));
    EXPECT_THROW(std::ignore = discoverInstalledLanguages(notAFolder), FileError);
}

} // namespace
} // namespace orvel
