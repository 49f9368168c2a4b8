/*
 * Saves a choice of content language with the recent ones and loads it after a restart, then puts
 * stored texts of many shapes in its place to show which of them load accepts. Both tests restart
 * the install before they load, so that what they compare has been through the stored preferences.
 */
#include "providers/settings/content_language_preference.h"

#include "support/state/test_install.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Has to match the key that ContentLanguagePreference uses, since the tests read and write the
// stored text directly.
const auto key = u"content_language_preference"_s;

class ContentLanguagePreferenceTest : public testing::Test {
protected:
    std::optional<ContentLanguagePreference> load() {
        return ContentLanguagePreference::load(install->core());
    }

    test::TestInstall install;
};

TEST_F(ContentLanguagePreferenceTest, ASavedChoiceComesBackAfterARestart) {
    EXPECT_EQ(load(), std::nullopt);

    // The empty code is dropped and the second "spa" is left out, so the first keeps its place:
    // spa, eng, hin.
    ContentLanguagePreference::save(install->core(), u"spa"_s,
                                    {u"spa"_s, u""_s, u"eng"_s, u"spa"_s, u"hin"_s});
    install.settle();
    install.restart();
    EXPECT_EQ(load(), (ContentLanguagePreference{u"spa"_s, {u"spa"_s, u"eng"_s, u"hin"_s}}));
    EXPECT_EQ(install.preferences().getString(key),
              uR"({"language":"spa","recent":["spa","eng","hin"]})"_s);

    // Having no language is a choice too, and is not the same as having nothing saved.
    ContentLanguagePreference::save(install->core(), std::nullopt, {u"eng"_s});
    install.settle();
    install.restart();
    EXPECT_EQ(load(), (ContentLanguagePreference{std::nullopt, {u"eng"_s}}));
}

TEST_F(ContentLanguagePreferenceTest, ReadsOnlyWhatIsUsable) {
    // A bad "recent" costs only its unusable entries, or the whole list if it is no array. A
    // "language" that is missing, empty or not a string discards everything, while "*" loads as no
    // language.
    const std::pair<QString, std::optional<ContentLanguagePreference>> cases[] = {
        {uR"({"language": "fra", "recent": ["*", "fra", 3, null, "fra", "eng", ""]})"_s,
         ContentLanguagePreference{u"fra"_s, {u"fra"_s, u"eng"_s}}},
        {uR"({"language": "*", "recent": "eng"})"_s, ContentLanguagePreference{std::nullopt, {}}},
        {uR"({"language": "ind"})"_s, ContentLanguagePreference{u"ind"_s, {}}},
        {uR"({"language": "", "recent": ["eng"]})"_s, std::nullopt},
        {uR"({"language": 7, "recent": ["eng"]})"_s, std::nullopt},
        {uR"({"recent": ["eng"]})"_s, std::nullopt},
        {uR"(["eng"])"_s, std::nullopt},
        {uR"("eng")"_s, std::nullopt},
        {u"{language"_s, std::nullopt},
    };
    for (const auto& [stored, expected] : cases) {
        // Written past save, which would have tidied the list.
        install.preferences().setString(key, stored);
        install.restart();
        EXPECT_EQ(load(), expected) << qPrintable(stored);
    }
}

} // namespace
} // namespace orvel
