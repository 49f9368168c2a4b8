/*
 * Checks the journal that lets a start clean up after an interrupted move of resource content from
 * one root to another. A move still in its copy phase is taken back by deleting copies at the
 * destination; one whose destination is already the chosen root is finished by deleting the
 * content at the source. Both the journal and the chosen root live in the preferences, while
 * ResourceStorageState tells recovery whether a move is running now. Further tests feed in
 * journals that no move would write, let a new move begin during recovery, and follow the steps of
 * a root change, which a wipe can interrupt.
 */
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_migration_journal.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_root_change.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;

TEST(MigrationJournal, ReadsOnlyAWholeJournal) {
    const auto read = [](const char* text) {
        return ResourceMigrationJournal::fromJson(parseJson(QByteArrayView(text)));
    };
    // The trailing slash of `/a/` is dropped on reading, so roots can be compared as text.
    EXPECT_EQ(read(R"({"sourceContentRoot":"/a/","destContentRoot":"/b","phase":"copy",)"
                   R"("destWasEmpty":true})"),
              (ResourceMigrationJournal{.sourceContentRoot = u"/a"_s,
                                        .destContentRoot = u"/b"_s,
                                        .phase = u"copy"_s,
                                        .destWasEmpty = true}));
    // A relative source is emptied while the rest of the journal is kept, because the destination
    // is still usable.
    EXPECT_EQ(read(R"({"sourceContentRoot":"a","destContentRoot":"/b","phase":"committed",)"
                   R"("destWasEmpty":false})")
                  ->sourceContentRoot,
              QString());
    // Each of these is rejected whole: an unknown phase, a string where a boolean belongs, two
    // ends that are both unusable, a missing source and a value that is not an object. A missing
    // source is thus treated more strictly than a relative one.
    for (
        const char* damaged :
        {R"({"sourceContentRoot":"/a","destContentRoot":"/b","phase":"verify","destWasEmpty":true})",
         R"({"sourceContentRoot":"/a","destContentRoot":"/b","phase":"copy","destWasEmpty":"true"})",
         R"({"sourceContentRoot":"a","destContentRoot":"b/..","phase":"copy","destWasEmpty":true})",
         R"({"destContentRoot":"/b","phase":"copy","destWasEmpty":true})", "[]"}) {
        EXPECT_EQ(read(damaged), std::nullopt) << damaged;
    }
    // Leaves out destWasEmpty and the copies: the first is written as false, the second does not
    // appear in the text at all.
    const ResourceMigrationJournal journal{
        .sourceContentRoot = u"/a"_s, .destContentRoot = u"/b"_s, .phase = u"committing"_s};
    EXPECT_EQ(journal.toJson().dump(),
              R"({"sourceContentRoot":"/a","destContentRoot":"/b","phase":"committing",)"
              R"("destWasEmpty":false})");
    ResourceMigrationJournal listing = journal;
    listing.copies = QStringList{u"content_bundles/x"_s, u"content_cache/y.mp3"_s};
    EXPECT_EQ(ResourceMigrationJournal::fromJson(listing.toJson()), listing);
    // One wrong element drops the whole list; the valid name `a` is not kept by itself. The
    // journal then equals one that never had a list.
    EXPECT_EQ(read(R"({"sourceContentRoot":"/a","destContentRoot":"/b","phase":"copy",)"
                   R"("destWasEmpty":false,"copies":["a",1]})"),
              (ResourceMigrationJournal{
                  .sourceContentRoot = u"/a"_s, .destContentRoot = u"/b"_s, .phase = u"copy"_s}))
        << "a damaged list of copies reads as none";
}

class MigrationRecovery : public testing::Test {
protected:
    // Writes a move from the internal root to the card, replacing any earlier journal. A move the
    // other way has to be written out by the test itself.
    void journal(const QString& phase, bool destWasEmpty,
                 std::optional<QStringList> copies = std::nullopt) {
        ASSERT_TRUE(test::await(
            writeResourceMigrationJournal(profile.preferences(), {.sourceContentRoot = internal,
                                                                  .destContentRoot = cardRoot,
                                                                  .phase = phase,
                                                                  .destWasEmpty = destWasEmpty,
                                                                  .copies = std::move(copies)})));
    }
    /// Whether it says that it took a move back.
    bool recover() {
        return test::await(
            recoverInterruptedResourceMigration(profile.preferences(), profile.folders(), storage));
    }
    // The preference holds the folder that the user picks, not the root: the root is
    // `orvel_resources` inside it.
    void activateCard() { profile.preferences().setString(resourceRootPathKey.toString(), card); }
    // True only for a journal that can be read, so a damaged text counts as none.
    bool hasJournal() { return readResourceMigrationJournal(profile.preferences()).has_value(); }

    // The paths below are taken from the profile, so it must stay the first of them.
    test::TempProfile profile;
    ResourceStorageState storage;
    const QString internal = profile.folders().orvelApplicationSupportDirectory();
    const QString card = profile.outsidePath(u"card"_s);
    const QString cardRoot = card + u"/orvel_resources"_s;
};

TEST_F(MigrationRecovery, UndoesACopyOnlyWhereTheDestinationHeldNothing) {
    makeFile(internal + u"/content_bundles/a"_s);
    makeFile(cardRoot + u"/content_bundles/a"_s);
    makeFile(cardRoot + u"/content_cache/b.mp3.migrating"_s);
    makeFile(cardRoot + u"/catalog_cache.enc"_s);
    makeFile(cardRoot + u"/mine.txt"_s);

    // The destination held content before the move and no list says which files were copied.
    // Nothing can be told apart, so recovery deletes nothing and keeps the journal.
    journal(u"copy"_s, false);
    EXPECT_FALSE(recover());
    EXPECT_TRUE(hasJournal());
    EXPECT_TRUE(QFile::exists(cardRoot + u"/content_bundles/a"_s));

    // The same files, but now the journal says that the destination was empty. All content there
    // must then come from the move, the half-written `.migrating` file and the catalogue cache
    // included.
    journal(u"copy"_s, true);
    EXPECT_TRUE(recover());
    EXPECT_FALSE(hasJournal());
    EXPECT_FALSE(resourceContentStillPresent(cardRoot));
    EXPECT_TRUE(QFile::exists(cardRoot + u"/mine.txt"_s)) << "only content is deleted";
    EXPECT_TRUE(QFile::exists(internal + u"/content_bundles/a"_s));
}

TEST_F(MigrationRecovery, UndoesOnlyTheListedCopiesWhereTheDestinationHeldContent) {
    makeFile(internal + u"/content_bundles/a/1"_s);
    makeFile(internal + u"/content_bundles/a/2"_s);
    makeFile(cardRoot + u"/content_bundles/a/1"_s);
    makeFile(cardRoot + u"/content_bundles/a/2.migrating"_s);
    makeFile(cardRoot + u"/content_bundles/own/1"_s);
    makeFile(cardRoot + u"/catalog_cache.enc"_s);
    makeFile(profile.outsidePath(u"beside"_s));
    // The last two names try to leave the root. From `card/orvel_resources`, `../../beside` climbs
    // to the folder that holds the card, where the file `beside` really exists.
    journal(u"copy"_s, false,
            QStringList{u"content_bundles/a/1"_s, u"content_bundles/a/2"_s, u"../../beside"_s,
                        profile.outsidePath(u"beside"_s)});
    EXPECT_TRUE(recover());
    EXPECT_FALSE(hasJournal());
    EXPECT_FALSE(QFile::exists(cardRoot + u"/content_bundles/a/1"_s));
    // The list names `a/2`, but only `a/2.migrating` had been written. A listed name therefore
    // also covers its unfinished copy.
    EXPECT_FALSE(QFile::exists(cardRoot + u"/content_bundles/a/2.migrating"_s));
    // Content that the list does not name was there before the move and stays, even in the same
    // content folder.
    EXPECT_TRUE(QFile::exists(cardRoot + u"/content_bundles/own/1"_s));
    EXPECT_TRUE(QFile::exists(cardRoot + u"/catalog_cache.enc"_s));
    EXPECT_TRUE(QFile::exists(profile.outsidePath(u"beside"_s))) << "nothing outside the root";
    EXPECT_TRUE(QFile::exists(internal + u"/content_bundles/a/1"_s));
    EXPECT_TRUE(QFile::exists(internal + u"/content_bundles/a/2"_s));
}

// Journals that this application never writes: whatever they name, nothing outside what a move
// may touch changes, and a start that meets them goes on.
TEST_F(MigrationRecovery, AHostileJournalTouchesNothingBeyondTheCopiesOfARoot) {
    const QString outside = profile.outsidePath(u"outside"_s);
    const QString documents = profile.outsidePath(u"Documents"_s);
    const QString alias = profile.outsidePath(u"alias"_s);
    struct Case {
        const char* what;
        QString text;
        // Whether the card is the chosen root when recovery runs. The cases that need it name a
        // source whose content would be deleted to finish the switch.
        bool active = false;
    };
    // Builds the text by hand, so that it can hold shapes which toJson() never gives. `copies`
    // goes in as raw JSON, and an empty string leaves the key out.
    const auto journalText = [](const QString& source, const QString& dest, const char* phase,
                                bool destWasEmpty, const QString& copies) {
        // Passing all values to one arg() call fills the markers in a single pass, so a percent
        // sign inside a path is not taken for another marker.
        return u"{\"sourceContentRoot\":\"%1\",\"destContentRoot\":\"%2\",\"phase\":\"%3\","
               "\"destWasEmpty\":%4%5}"_s.arg(
                   source, dest, QString::fromLatin1(phase), destWasEmpty ? u"true"_s : u"false"_s,
                   copies.isEmpty() ? QString() : u",\"copies\":"_s + copies);
    };
    QStringList many;
    for (int index = 0; index < 100'000; ++index) {
        many.append(u"\"content_bundles/n/%1\""_s.arg(index));
    }
    // Comes after 100,000 harmless names, so the name that leads through the link is met only at
    // the very end of the list.
    many.append(u"\"content_bundles/link/kept\""_s);
    // The truncated text loses nine characters, `ty":true}`, and so breaks off inside the key
    // destWasEmpty. Where the root in use is named at both ends, by a trailing slash or through a
    // link, finishing the move would delete the very content that is in use, although the two
    // paths differ as text.
    const std::vector<Case> cases{
        {"a way up and out", journalText(internal, cardRoot, "copy", false,
                                         u"[\"../../outside/kept\",\"content_bundles/../../"
                                         "../outside/kept\"]"_s)},
        {"an absolute path",
         journalText(internal, cardRoot, "copy", false, u"[\"%1/kept\"]"_s.arg(outside))},
        {"a link in the destination",
         journalText(internal, cardRoot, "copy", false,
                     u"[\"content_bundles/link/kept\",\"content_bundles/file\"]"_s)},
        {"a huge list",
         journalText(internal, cardRoot, "copy", false, u"[%1]"_s.arg(many.join(u',')))},
        {"wrong types", journalText(internal, cardRoot, "copy", false, u"{\"a\":1}"_s)},
        {"wrong types in the list",
         journalText(internal, cardRoot, "copy", false, u"[\"content_bundles/link/kept\",null]"_s)},
        {"a truncated file", journalText(internal, cardRoot, "copy", true, QString()).chopped(9)},
        {"a destination that is no root", journalText(internal, documents, "copy", true, {})},
        {"a listed destination that is no root",
         journalText(internal, documents, "copy", false, u"[\"content_bundles/mine\"]"_s)},
        {"a source that is no root", journalText(documents, cardRoot, "committed", true, {}), true},
        {"the root in use at both ends",
         journalText(cardRoot + u'/', cardRoot, "committed", true, {}), true},
        {"the root in use named through a link",
         journalText(alias + u"/orvel_resources"_s, cardRoot, "committed", true, {}), true},
        {"the folder that holds the card",
         journalText(internal, card + u"/.."_s, "copy", true, {})},
    };
    for (const Case& hostile : cases) {
        SCOPED_TRACE(hostile.what);
        // Clears everything outside the profile, links included, so that no case sees what an
        // earlier one left.
        deleteTreeQuietly(profile.outsidePath(QString()));
        makeFile(outside + u"/kept"_s, "kept");
        // These files carry names that a move treats as its own, so only the check of the root
        // itself keeps them from being deleted.
        makeFile(documents + u"/content_bundles/mine"_s, "mine");
        makeFile(documents + u"/deep/thesis.odt.migrating"_s, "mine");
        makeFile(documents + u"/catalog_cache.json"_s, "mine");
        makeFile(cardRoot + u"/content_bundles/own"_s, "own");
        ensureFolder(cardRoot + u"/content_bundles"_s);
        // Makes `content_bundles/link/kept` lead to the file `kept` in the outside folder, while
        // `content_bundles/file` is itself a link to that file.
        ASSERT_TRUE(QFile::link(outside, cardRoot + u"/content_bundles/link"_s));
        ASSERT_TRUE(QFile::link(outside + u"/kept"_s, cardRoot + u"/content_bundles/file"_s));
        ASSERT_TRUE(QFile::link(card, alias));
        if (hostile.active) {
            activateCard();
        } else {
            // An earlier case may have made the card active, and the preferences outlive each
            // case.
            profile.preferences().remove(resourceRootPathKey.toString());
        }
        // Stored directly, since the ordinary writer takes a journal and could not produce these
        // texts.
        profile.preferences().setString(resourceMigrationJournalKey.toString(), hostile.text);
        // The answer differs between the cases and is not checked; what counts is that recovery
        // returns and the files below are still there.
        recover();
        EXPECT_TRUE(QFile::exists(outside + u"/kept"_s));
        EXPECT_TRUE(QFile::exists(documents + u"/content_bundles/mine"_s));
        EXPECT_TRUE(QFile::exists(documents + u"/deep/thesis.odt.migrating"_s));
        EXPECT_TRUE(QFile::exists(documents + u"/catalog_cache.json"_s));
        EXPECT_TRUE(QFile::exists(cardRoot + u"/content_bundles/own"_s));
        // Looks at the link itself, because QFile::exists() would follow it and say nothing about
        // whether the entry is still a link.
        EXPECT_TRUE(QFileInfo(cardRoot + u"/content_bundles/file"_s).isSymLink());
    }
}

TEST_F(MigrationRecovery, FinishesASwitchOnceTheSourceCanBeReached) {
    makeFile(cardRoot + u"/content_bundles/a"_s);
    makeFile(internal + u"/content_bundles/a"_s);
    activateCard();
    // The card is already the chosen root, so the switch took effect and only the deletion at the
    // source remains.
    journal(u"committing"_s, true);
    EXPECT_FALSE(recover()) << "a move that went through was not taken back";
    EXPECT_FALSE(hasJournal());
    EXPECT_FALSE(QFile::exists(internal + u"/content_bundles"_s));
    EXPECT_TRUE(QFile::exists(cardRoot + u"/content_bundles/a"_s));

    // Back from the card to the internal root, with the card pulled out meanwhile.
    profile.preferences().remove(resourceRootPathKey.toString());
    ASSERT_TRUE(test::await(
        writeResourceMigrationJournal(profile.preferences(), {.sourceContentRoot = cardRoot,
                                                              .destContentRoot = internal,
                                                              .phase = u"committed"_s,
                                                              .destWasEmpty = true})));
    // The trailing slash must not hide that this is the root which the journal names.
    EXPECT_TRUE(
        resourceMigrationJournalProtectsContentRoot(profile.preferences(), cardRoot + u'/'));
    // Renaming the folder stands for pulling out the card. Its old content cannot be deleted now,
    // so the journal has to wait for a later start.
    ASSERT_TRUE(QDir(card).rename(card, card + u"-out"_s));
    recover();
    EXPECT_TRUE(hasJournal());
    ASSERT_TRUE(QDir(card).rename(card + u"-out"_s, card));
    recover();
    EXPECT_FALSE(hasJournal());
    EXPECT_FALSE(QFile::exists(cardRoot + u"/content_bundles"_s));
}

TEST_F(MigrationRecovery, LeavesAMoveAloneWhileItRuns) {
    makeFile(cardRoot + u"/content_bundles/a"_s);
    journal(u"copy"_s, true);
    // The journal alone would have the copy undone, as the destination was empty. The running flag
    // must prevent that, or recovery would delete files under the move that is writing them.
    storage.setMigrationRunning(true);
    recover();
    EXPECT_TRUE(hasJournal());
    EXPECT_TRUE(QFile::exists(cardRoot + u"/content_bundles/a"_s));
}

TEST_F(MigrationRecovery, KeepsTheJournalOfAMoveThatStartsWhileItAsksTheDisk) {
    // A move to the card once more, still running or already cut short where it stood.
    for (const bool stillRunning : {true, false}) {
        makeFile(cardRoot + u"/content_bundles/a"_s);
        journal(u"copy"_s, true);
        // Started on the old journal but not awaited, so that the lines below happen while it is
        // under way.
        auto recovery =
            recoverInterruptedResourceMigration(profile.preferences(), profile.folders(), storage);
        // The move notes where it stands before the answer from the disk comes back.
        const ResourceMigrationJournal next{.sourceContentRoot = internal,
                                            .destContentRoot = cardRoot,
                                            .phase = stillRunning ? u"copy"_s : u"committed"_s,
                                            .destWasEmpty = true};
        storage.setMigrationRunning(true);
        auto noting = writeResourceMigrationJournal(profile.preferences(), next);
        // In the second pass the flag has already dropped when recovery goes on. What gives the
        // move away then is the changed phase in the journal.
        storage.setMigrationRunning(stillRunning);
        EXPECT_FALSE(test::await(std::move(recovery)));
        EXPECT_TRUE(test::await(std::move(noting)));
        EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), next) << stillRunning;
        // Needed before the next pass, whose recovery would otherwise start with a move marked as
        // running.
        storage.setMigrationRunning(false);
    }
}

TEST(ResourceRootChange, RaisesTheGenerationAndStopsForTheWipe) {
    ResourceStorageState state;
    int catalogue = 0;
    int cache = 0;
    // The comma operator counts the call and then returns a finished task.
    state.setRootFollowers({.reloadCatalog = [&] { return ++catalogue, readyTask(); },
                            .reloadMediaCache = [&] { return ++cache, readyTask(); }});
    test::await(applyResourceStorageRootChange(state));
    // The step passed in takes the place of reloading the catalogue, so that count stays at 1
    // while the media cache is reloaded by both calls.
    test::await(applyResourceStorageRootChange(state, [] { return readyTask(); }));
    EXPECT_EQ(state.resourceRootGeneration(), 2);
    EXPECT_EQ(catalogue, 1);
    EXPECT_EQ(cache, 2);

    state.setRootFollowers({.reloadCatalog = [&] {
        // The wipe begins in the middle of the change: the generation has already risen to 3 when
        // the call throws. The next call finds the wipe under way and throws before raising it
        // again.
        state.setWipeStarted();
        return readyTask();
    }});
    EXPECT_THROW(test::await(applyResourceStorageRootChange(state)), ResourceStorageWipeInterrupt);
    EXPECT_EQ(state.resourceRootGeneration(), 3);
    EXPECT_THROW(test::await(applyResourceStorageRootChange(state)), ResourceStorageWipeInterrupt);
    EXPECT_EQ(state.resourceRootGeneration(), 3);
}

} // namespace
} // namespace orvel
