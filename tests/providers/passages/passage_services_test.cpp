/*
 * Checks passage lists that several short-lived services read and write through one shared
 * preferences store. Most steps make a new service for a single write, so an edit reaches the next
 * step only through the store. The tests then read the list back as one string of ids and titles,
 * often after reopening the preferences, to show that order, edits and removals were really
 * stored.
 */
#include "providers/passages/custom_passage_service.h"
#include "providers/passages/imported_passage_service.h"
#include "support/platform/temp_profile.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

class PassageServices : public testing::Test {
protected:
    CustomPassageService loaded(const QString& scope = u"p1"_s) {
        CustomPassageService service(profile.preferences());
        service.load(scope);
        return service;
    }

    // Joins id and title without a separator, in list order: a titled 1, b titled 2 and an
    // untitled c give "a1b2c".
    static QString idsOf(const CustomPassageService& service) {
        QString ids;
        for (const auto& passage : service.passages()) {
            ids += passage.id + passage.title;
        }
        return ids;
    }

    QString storedIds(const QString& scope = u"p1"_s) { return idsOf(loaded(scope)); }

    test::TempProfile profile;
};

TEST_F(PassageServices, TwoServicesOfAScopeNeverOverwriteEachOther) {
    {
        auto chooser = loaded();
        chooser.add({.id = u"a"_s});
        // Written behind the chooser's back: b is new, a gains a title, and the entry with a
        // deletion time must not be listed. The chooser then loads again before it adds c.
        loaded().upsertPassages({{.id = u"b"_s},
                                 {.id = u"a"_s, .title = u"1"_s},
                                 {.id = u"gone"_s, .deletedAt = Timestamp()}});
        chooser.load(u"p1"_s);
        chooser.add({.id = u"c"_s});
        chooser.update({.id = u"b"_s, .title = u"2"_s});
        // Updating an id that the list lacks adds nothing, so "unknown" is missing from the
        // result.
        chooser.update({.id = u"unknown"_s});
    }
    profile.reopenPreferences();
    EXPECT_EQ(storedIds(), u"a1b2c"_s);
    EXPECT_EQ(storedIds(u"p2"_s), QString());
}

// A service keeps the list it read. What others write meanwhile, as an import, the undoing of one
// or the removal of the project, shows in it all the same, and its own writes keep theirs.
TEST_F(PassageServices, AKeptListFollowsWhatOthersWrite) {
    auto kept = loaded();
    kept.add({.id = u"a"_s});
    loaded().add({.id = u"b"_s});
    kept.add({.id = u"c"_s});
    EXPECT_EQ(idsOf(kept), u"abc"_s);
    loaded().update({.id = u"a"_s, .title = u"1"_s});
    loaded().remove(u"b"_s);
    loaded().add({.id = u"gone"_s, .deletedAt = Timestamp()});
    kept.update({.id = u"c"_s, .title = u"2"_s});
    EXPECT_EQ(idsOf(kept), u"a1c2"_s);

    CustomPassageService::clearScope(profile.preferences(), u"p1"_s);
    EXPECT_EQ(idsOf(kept), QString());
    // Puts a whole list under the scope's key as text, past any service. The kept service must
    // take d from it before adding e, or the result would lack "d3".
    profile.preferences().setString(u"custom_passages_p1"_s, uR"([{"id":"d"}])"_s);
    kept.add({.id = u"e"_s});
    kept.update({.id = u"d"_s, .title = u"3"_s});
    profile.reopenPreferences();
    EXPECT_EQ(storedIds(), u"d3e"_s);
}

// Unchanged, a kept list is not read again; a write that the store refused, or a wipe, makes it so.
TEST_F(PassageServices, AKeptListShowsWhatTheStoreHoldsAfterARefusedWriteOrAWipe) {
    auto kept = loaded();
    kept.add({.id = u"a"_s});
    profile.preferences().setWritesStopped(true);
    kept.add({.id = u"refused"_s});
    // The second id is the one that moves, to just before the first. Both edits fail here, so the
    // kept list must fall back to the stored a.
    kept.moveActiveBefore(u"a"_s, u"refused"_s);
    profile.preferences().setWritesStopped(false);
    EXPECT_EQ(idsOf(kept), u"a"_s);
    profile.preferences().clear();
    EXPECT_EQ(idsOf(kept), QString());
}

TEST_F(PassageServices, PassagesKeepTheOrderTheyWereMovedTo) {
    // The repeated d is stored twice, and one remove below takes both away.
    for (const auto& id : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"d"_s}) {
        loaded().add({.id = id});
    }
    EXPECT_EQ(storedIds(), u"abcdd"_s);
    loaded().remove(u"d"_s);
    loaded().moveActiveBefore(u"a"_s, u"c"_s);
    EXPECT_EQ(storedIds(), u"cab"_s);
    // An unknown target sends the passage to the end, so "cab" becomes "cba". Moving c before
    // itself changes nothing.
    loaded().moveActiveBefore(u"unknown"_s, u"a"_s);
    loaded().moveActiveBefore(u"c"_s, u"c"_s);
    profile.reopenPreferences();
    EXPECT_EQ(storedIds(), u"cba"_s);
}

TEST_F(PassageServices, TheFirstProjectTakesTheGlobalListOver) {
    profile.preferences().setString(
        u"custom_passages"_s, uR"([{"id":"a"},{"id":"b","deleted_at":"2025-03-01T08:00:00Z"}])"_s);
    // Clearing the empty scope leaves the global list alone, as p1 still receives a from it.
    CustomPassageService::clearScope(profile.preferences(), {});
    // This load by p1 has to come before the one by p2: whichever project loads first takes the
    // list, and the later one finds nothing.
    EXPECT_EQ(storedIds(), u"a"_s);
    EXPECT_EQ(storedIds(u"p2"_s), QString());
    CustomPassageService::clearScope(profile.preferences(), u"p1"_s);
    EXPECT_TRUE(profile.preferences().keys().isEmpty());
}

TEST_F(PassageServices, APassageAddedToAListStoredAsTextJoinsIt) {
    profile.preferences().setString(u"custom_passages"_s, uR"([{"id":"a"}])"_s);
    CustomPassageService(profile.preferences()).add({.id = u"b"_s});
    profile.reopenPreferences();
    EXPECT_EQ(storedIds({}), u"ab"_s);
}

TEST_F(PassageServices, ADamagedRowStaysStoredAndHarmsNoOther) {
    // The JSON lacks its closing brace. The row shares the id a with a good passage added below,
    // yet must stay byte for byte as it is.
    const PreferenceRow damaged{.id = u"a"_s, .json = R"({"id":7)"};
    profile.preferences().putRow(u"custom_passages_p1"_s, damaged);
    loaded().upsertPassages({{.id = u"a"_s}, {.id = u"b"_s}});
    loaded().moveActiveBefore({}, u"a"_s);
    profile.reopenPreferences();
    EXPECT_EQ(storedIds(), u"ba"_s);
    EXPECT_EQ(profile.preferences().findRow(u"custom_passages_p1"_s, {}, u"a"_s), damaged);
}

TEST_F(PassageServices, ImportedPassagesAreReplacedById) {
    ImportedPassageService service(profile.preferences());
    EXPECT_EQ(service.upsertPassages({{.id = u"a"_s}, {.id = u"b"_s}}), 2);
    // The result counts only added passages: 2 for two new ids, 0 when a known one is replaced.
    EXPECT_EQ(service.upsertPassages({{.id = u"a"_s, .title = u"new"_s}}), 0);
    const auto passages = ImportedPassageService(profile.reopenPreferences()).passages();
    ASSERT_EQ(passages.size(), 2);
    EXPECT_EQ(passages.front().title, u"new"_s);
}

} // namespace
} // namespace orvel
