/*
 * Drives starters from one install to another and checks what the receiver ends up with. The
 * fixture holds a sender and a receiver, each with its own stores and services; tests change the
 * sender's project, takes or comments, export an archive, and import it as a new copy or as an
 * update of an existing project. An update finds its project by the target id passed in, while the
 * origin id stored at the first export links a copy to its source. Several tests rewrite the
 * archive between export and import, and the last ones measure how long an import holds up the
 * event loop.
 */
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/bundles/bundle_limits.h"
#include "services/bundles/bundle_service.h"
#include "services/bundles/starter/starter_bundle_service.h"
#include "support/audio/sound.h"
#include "support/content/test_archive.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/files.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::await;

/// One install with its own bundle service and starter service.
struct Install {
    explicit Install(const QString& fingerprint) {
        state->identities().setLocalFingerprint(fingerprint);
    }

    // Gives tests the app state directly, so `sender->projects()` reaches the stores while
    // `sender.state` stays the install around them, with its folders, clock and helpers.
    OrvelAppState* operator->() { return &state.state(); }

    // The order of these members matters: C++ initializes them as declared, and the bundle service
    // takes folders and clock from the install, while the starter service takes the bundle
    // service. Destruction runs the other way, so the services go before the state they refer to.
    test::TestInstall state;
    BundleService bundles{state.folders(), state.clock()};
    StarterBundleService starters{bundles, state.state(), state.preferences()};
    int imports = 0;

    QString freshImportFolder() {
        // Counts up before use, so the first import extracts into `import_1` and the second into
        // `import_2`. One test looks for a folder by that number.
        return state.supportPath(u"recordings/import_%1"_s.arg(++imports));
    }
};

class StarterBundles : public testing::Test {
protected:
    Install sender{u"Sender-Sender-Sender"_s};
    Install receiver{u"Receiver-Receiver-Receiver"_s};
    // The three terms cover the cases an export must tell apart: `live` was never deleted, `stale`
    // has a deletion and no known update, and `revived` was updated an hour after its deletion,
    // which makes it live again.
    Project project = [] {
        Project made = test::makeProject(u"p1"_s);
        made.name = u"Mark"_s;
        made.bookCodes = {u"MRK"_s};
        made.keyTerms.insert(u"live"_s, {.id = u"live"_s, .term = {.label = u"grace"_s}});
        made.keyTerms.insert(
            u"stale"_s,
            {.id = u"stale"_s, .updatedAt = unknownTimestamp, .deletedAt = test::recordTime()});
        made.keyTerms.insert(u"revived"_s, {.id = u"revived"_s,
                                            .updatedAt = test::recordTime() + 1h,
                                            .deletedAt = test::recordTime()});
        return made;
    }();
    // These three are what the export is handed, and it takes them as arguments. A test that adds
    // a take must therefore put it in the store and in both `takes` and `paths`.
    QList<TranslationRecording> takes;
    QHash<QString, QString> paths;
    QList<RefineComment> comments;

    void SetUp() override {
        sender->projects().createProject(project);
        // Both takes belong to `passage-1` and hold the same tone, so neither passage nor length
        // sets them apart.
        for (const QString& id : {u"rec_a"_s, u"rec_b"_s}) {
            TranslationRecording take = test::makeTake(id, u"passage-1"_s, u"p1"_s);
            take.filePath = test::writeTakeAudio(sender.state, id, test::tone(440, 300ms));
            take.authorFingerprint = u"Sender-Sender-Sender"_s;
            takes.append(sender.state.addTake(take));
            paths.insert(id, take.filePath);
        }
        RefineComment comment = test::makeComment(u"c1"_s, u"rec_a"_s);
        comment.authorFingerprint = u"Sender-Sender-Sender"_s;
        comment.round = 2;
        // The comment goes into the list for the export but not into the sender's own comment
        // store. A later test relies on that to see it arrive from the starter.
        comments = {comment};
    }

    QString exportStarter() {
        // Reads the project from the store each time, because the first export writes the origin
        // id there. The fixture's own `project` would still lack it, as well as changes a test
        // made through `updateProject`.
        const Project current = *sender->projects().findProject(u"p1"_s);
        return await(sender.starters.exportStarter(comments, {}, {}, current, paths, takes));
    }

    // Without a target the import has no project to update, which suits `create`. Each call
    // extracts into a new folder, so a second import cannot touch the files of the first.
    StarterImportResult importInto(const QString& path, StarterImportMode mode,
                                   std::optional<QString> target = {}) {
        return await(
            receiver.starters.importStarter(target, receiver.freshImportFolder(), path, mode));
    }
};

TEST_F(StarterBundles, ExportGivesTheProjectAnOriginOnceAndCarriesOnlyLiveTerms) {
    const QString first = exportStarter();
    const QString origin = sender->projects().findProject(u"p1"_s)->starterOriginId;
    EXPECT_EQ(QUuid::fromString(origin).version(), QUuid::Random);
    EXPECT_TRUE(first.endsWith(u".orvel-starter"));
    // The second export must reuse the stored origin: with a new one, copies made from the first
    // starter could no longer be traced to this project.
    const QString second = exportStarter();
    EXPECT_EQ(sender->projects().findProject(u"p1"_s)->starterOriginId, origin);

    ZipReader archive(second);
    const ZipEntry* entry = archive.find(u"starter.json");
    ASSERT_TRUE(entry);
    const Json gift = parseJson(archive.read(*entry, entry->size));
    QStringList keys;
    for (const auto& [key, value] : gift.items()) {
        keys.append(QString::fromStdString(key));
    }
    // The lists are compared in order, so the test pins the sequence of the keys as well as their
    // names. A key added to the gift fails here until it is listed.
    EXPECT_EQ(keys, (QStringList{u"format"_s, u"version"_s, u"name"_s, u"bookCodes"_s,
                                 u"projectType"_s, u"starterOriginId"_s}));
    EXPECT_EQ(QString::fromStdString(gift["starterOriginId"].get<std::string>()), origin);
    const auto read = await(StarterBundleService::readStarterGift(second));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->starterOriginId, origin);

    const auto result = importInto(second, StarterImportMode::create);
    EXPECT_EQ(result, (StarterImportResult{.recordingsImported = 2, .updatedExisting = false}));
    const auto copy = StarterBundleService::liveProjectForOrigin(receiver.state.state(), origin);
    ASSERT_TRUE(copy);
    // The copy gets an id of its own, and only the origin ties it to the sender's `p1`.
    EXPECT_NE(copy->id, u"p1"_s);
    EXPECT_EQ(copy->name, u"Mark"_s);
    EXPECT_EQ(copy->creatorFingerprint, u"Receiver-Receiver-Receiver"_s);
    EXPECT_TRUE(copy->keyTerms.contains(u"live"_s));
    EXPECT_TRUE(copy->keyTerms.contains(u"revived"_s));
    EXPECT_FALSE(copy->keyTerms.contains(u"stale"_s));
}

TEST_F(StarterBundles, TheReceiverOwnsACopyAndAnUpdateAddsOnlyWhatItLacks) {
    const QString path = exportStarter();
    importInto(path, StarterImportMode::create);
    const QString origin = sender->projects().findProject(u"p1"_s)->starterOriginId;
    // Taken by value, so the id stays at hand for the update below whatever that does to the
    // stored project.
    const Project copy =
        *StarterBundleService::liveProjectForOrigin(receiver.state.state(), origin);
    const TakeList received = receiver->takes().recordingsForProjectId(copy.id);
    ASSERT_EQ(received.size(), 2);
    for (const TranslationRecording& take : received) {
        EXPECT_FALSE(take.id.startsWith(u"rec_")) << "a fresh id";
        EXPECT_EQ(take.authorFingerprint, u"Receiver-Receiver-Receiver"_s);
        EXPECT_TRUE(QFile::exists(take.filePath));
    }
    // Collected over both takes because their new ids do not tell which was `rec_a`. Only that one
    // had a comment, so exactly one is expected in all.
    QList<RefineComment> notes;
    for (const TranslationRecording& take : received) {
        notes += receiver->comments().refineCommentsFor(take.id);
    }
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first().authorFingerprint, u"Receiver-Receiver-Receiver"_s);
    EXPECT_FALSE(notes.first().authorIsImported);
    // The author becomes the receiver, but the time and the round of the comment stay as the
    // sender wrote them.
    EXPECT_TRUE(notes.first().createdAt.isSameInstant(comments.first().createdAt));
    EXPECT_EQ(notes.first().round, 2);

    // Both incoming takes match ones the copy already holds, so none is counted as imported,
    // although the project itself counts as updated.
    const auto again = importInto(exportStarter(), StarterImportMode::update, copy.id);
    EXPECT_EQ(again, (StarterImportResult{.recordingsImported = 0, .updatedExisting = true}));
    EXPECT_EQ(receiver->takes().recordingsForProjectId(copy.id).size(), 2);
    QList<RefineComment> after;
    for (const TranslationRecording& take : received) {
        after += receiver->comments().refineCommentsFor(take.id);
    }
    EXPECT_EQ(after.size(), 1);
    // The folder is looked for only after the install has settled, so that removal still under way
    // has finished. It is `import_2` because this was the receiver's second import.
    receiver.state.settle();
    EXPECT_FALSE(QDir(receiver.state.supportPath(u"recordings/import_2"_s)).exists())
        << "nothing of the second copy was adopted";

    // A target that no longer exists does not fail the update: a new copy is made, with both takes
    // and `updatedExisting` false.
    const auto gone = importInto(exportStarter(), StarterImportMode::update, u"no-such"_s);
    EXPECT_FALSE(gone.updatedExisting);
    EXPECT_EQ(gone.recordingsImported, 2);
}

// A copy is the receiver's own work: as a resource project it would never be made active, nor be
// backed up.
TEST_F(StarterBundles, MakesNoResourceProjectOfACopy) {
    Project resource = *sender->projects().findProject(u"p1"_s);
    resource.projectType = ProjectType::resource;
    // The change must reach the store before the export, which reads the project from there.
    sender->projects().updateProject(resource);
    importInto(exportStarter(), StarterImportMode::create);

    const QString origin = sender->projects().findProject(u"p1"_s)->starterOriginId;
    const auto copy = StarterBundleService::liveProjectForOrigin(receiver.state.state(), origin);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->projectType, ProjectType::tradition);
    // The receiver had no project before, and the copy is made active by the import itself.
    EXPECT_EQ(receiver->projects().activeProjectId(), copy->id);
}

// The update gives the window turns while its takes go in, and the user may delete a take of the
// copy that an incoming one was matched to: its comments then have nowhere to go.
TEST_F(StarterBundles, AnUpdateLeavesNoCommentOnATakeDeletedWhileItRan) {
    const QString origin = [&] {
        importInto(exportStarter(), StarterImportMode::create);
        return sender->projects().findProject(u"p1"_s)->starterOriginId;
    }();
    const Project copy =
        *StarterBundleService::liveProjectForOrigin(receiver.state.state(), origin);
    QString matched;
    // The copy's takes have fresh ids, so the counterpart of `rec_a` is found by the one thing
    // that marks it, its comment.
    for (const TranslationRecording& take : receiver->takes().recordingsForProjectId(copy.id)) {
        if (!receiver->comments().refineCommentsFor(take.id).isEmpty()) {
            matched = take.id;
        }
    }
    ASSERT_FALSE(matched.isEmpty());
    // Enough new takes for the window to have turns, and a new comment on the matched one after
    // all of them.
    constexpr int newTakes = 300;
    for (int index = 0; index < newTakes; ++index) {
        const QString id = u"rec_new_%1"_s.arg(index);
        TranslationRecording take = test::makeTake(id, u"passage-%1"_s.arg(index), u"p1"_s);
        take.filePath = test::makeFile(sender.state.supportPath(u"recordings/new/%1.m4a"_s.arg(id)),
                                       id.toUtf8());
        // Each new file holds its own id as bytes, so none can be taken for a copy of another or
        // of the two tones. All 300 must therefore be added.
        takes.append(sender.state.addTake(take));
        paths.insert(id, take.filePath);
    }
    RefineComment later = test::makeComment(u"c2"_s, u"rec_a"_s);
    later.text = u"A later thought"_s;
    comments.append(later);
    const QString update = exportStarter();

    // A timer with interval 0 fires whenever the event loop gets a turn. The copy starts with two
    // takes, so a count above two shows that new ones are going in, and the matched take is
    // deleted at that moment, in the middle of the update.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (receiver->takes().recordingsForProjectId(copy.id).size() > 2) {
            receiver->takes().permanentlyDeleteRecording(matched);
            watch.stop();
        }
    });
    watch.start(0);
    const auto result = importInto(update, StarterImportMode::update, copy.id);
    // The timer stops only once it has deleted the take. If it still runs, the import never let
    // the loop turn midway, and the checks below would prove nothing about a deletion during an
    // update.
    ASSERT_FALSE(watch.isActive()) << "the window had no turn while the takes went in";
    EXPECT_EQ(result.recordingsImported, newTakes);
    EXPECT_FALSE(receiver->takes().recordingById(matched));
    EXPECT_TRUE(receiver->comments().refineCommentsFor(matched).isEmpty());
}

// A copy carries the origin of the project it came from, and so does a starter made from it: the
// origin may be updated from what it sent, where its takes were recorded and never hashed.
TEST_F(StarterBundles, AnUpdateFromAStarterOfTheSameWorkAddsNoTakeTwice) {
    // Here the sender imports its own starter into the project it was made from, so the takes
    // compared are its own recordings and not an earlier import's.
    const QString path = exportStarter();
    const auto again = await(sender.starters.importStarter(u"p1"_s, sender.freshImportFolder(),
                                                           path, StarterImportMode::update));
    // No take is added, yet the comment still lands on `rec_a`: matching a take skips its audio
    // but not the comments that came with it.
    EXPECT_EQ(again, (StarterImportResult{.recordingsImported = 0, .updatedExisting = true}));
    EXPECT_EQ(sender->takes().recordingsForProjectId(u"p1"_s).size(), 2);
    EXPECT_EQ(sender->comments().refineCommentsFor(u"rec_a"_s).size(), 1)
        << "the comment that only the starter held";
}

// Takes of one passage may have files of one size: only the one of the same bytes stands for an
// incoming take, and one whose file is gone stands for none, so the update brings it back.
TEST_F(StarterBundles, AnUpdateOfTheOriginMatchesEachTakeByTheBytesOfItsFile) {
    QByteArray other = readFile(paths.value(u"rec_a"_s));
    // Flipping one bit of the last byte keeps the size and changes the content. `rec_b` then
    // agrees with `rec_a` in passage and file size, and only a comparison of the bytes can tell
    // them apart.
    other.back() = char(other.back() ^ 1);
    test::makeFile(paths.value(u"rec_b"_s), other);
    comments.append(test::makeComment(u"c2"_s, u"rec_b"_s));
    const QString path = exportStarter();
    // Comments are compared by text, which shows whose comment arrived on which take without
    // relying on the ids they have after the import.
    const auto textsOn = [this](const QString& takeId) {
        QStringList texts;
        for (const RefineComment& comment : sender->comments().refineCommentsFor(takeId)) {
            texts.append(comment.text);
        }
        return texts;
    };

    // The same archive is imported each time. It was written while both files existed, so it still
    // holds the audio of `rec_a` after that file is removed below.
    const auto update = [&] {
        return await(sender.starters.importStarter(u"p1"_s, sender.freshImportFolder(), path,
                                                   StarterImportMode::update));
    };
    EXPECT_EQ(update().recordingsImported, 0);
    // Had the two takes been matched the wrong way round, these texts would be swapped.
    EXPECT_EQ(textsOn(u"rec_a"_s), QStringList(u"Text of c1"_s));
    EXPECT_EQ(textsOn(u"rec_b"_s), QStringList(u"Text of c2"_s));

    // Only the file goes; the record of `rec_a` stays in the store. That is why three takes are
    // held afterwards: `rec_a` without audio, `rec_b`, and the one brought back under a fresh id.
    ASSERT_TRUE(QFile::remove(paths.value(u"rec_a"_s)));
    EXPECT_EQ(update().recordingsImported, 1);
    EXPECT_EQ(textsOn(u"rec_b"_s), QStringList(u"Text of c2"_s));
    const TakeList held = sender->takes().recordingsForProjectId(u"p1"_s);
    ASSERT_EQ(held.size(), 3);
    const auto brought = std::ranges::find_if(
        held, [](const TranslationRecording& take) { return !take.id.startsWith(u"rec_"); });
    ASSERT_NE(brought, held.end());
    // The audio must not be that of `rec_b`, the other take of the same passage and size.
    EXPECT_NE(readFile(brought->filePath), other) << "the audio of the take that was gone";
    EXPECT_EQ(textsOn(brought->id), QStringList(u"Text of c1"_s));
}

// The sender's lengths and sizes are its word. The size of a file here costs one look and
// is stored; the length would take a decoder, and the copy keeps the one declared.
TEST_F(StarterBundles, ACopysTakesAreAsLargeAsTheirFiles) {
    // The archive is rebuilt entry by entry, with the manifest alone altered, so that the false
    // sizes are the only difference from a genuine starter.
    ZipReader honest(exportStarter());
    QList<test::ArchiveEntry> entries;
    for (const ZipEntry& entry : honest.entries()) {
        QByteArray bytes = honest.read(entry, entry.size);
        if (entry.name == u"manifest.json") {
            Json manifest = parseJson(bytes);
            for (Json& take : manifest["recordings"]) {
                take["fileSizeBytes"] = 1;
            }
            bytes = toJsonBytes(manifest);
        }
        entries.append({.name = entry.name, .bytes = bytes});
    }
    const QString lying =
        test::writeArchive(receiver.state.outsidePath(u"lying.orvel-starter"_s), entries);

    // A wrong declared size is no reason to refuse the takes: both come in, and the size is
    // corrected on the way.
    EXPECT_EQ(importInto(lying, StarterImportMode::create).recordingsImported, 2);
    const Project copy = *StarterBundleService::liveProjectForOrigin(
        receiver.state.state(), sender->projects().findProject(u"p1"_s)->starterOriginId);
    for (const TranslationRecording& take : receiver->takes().recordingsForProjectId(copy.id)) {
        EXPECT_EQ(take.fileSizeBytes, QFileInfo(take.filePath).size());
        // The first check compares with the file itself; this one makes sure the declared 1 was
        // not what both sides happened to hold.
        EXPECT_GT(take.fileSizeBytes, 1);
    }
}

TEST_F(StarterBundles, RefusesWhatIsNoStarter) {
    // All three files have the same content, which is no archive, so the message depends on the
    // name alone. The first two are turned away by their ending; the third passes that step and
    // fails for want of `starter.json`.
    const std::pair<QString, QString> cases[] = {
        {u"x.orvel"_s, u"Not a starter file (classified as bundle)"_s},
        {u"x.zip"_s, u"Not a starter file (classified as other)"_s},
        {u"x.orvel-starter"_s, u"Not a starter file (no starter.json)"_s},
    };
    for (const auto& [name, message] : cases) {
        const QString path = test::makeFile(receiver.state.outsidePath(name), "not an archive");
        try {
            importInto(path, StarterImportMode::create);
            ADD_FAILURE() << name.toStdString();
        } catch (const BundleException& error) {
            EXPECT_EQ(error.message(), message);
        }
    }
    // A starter is never sealed: of a sealed bundle, nothing but its envelope can be read here.
    const QString sealed = test::writeArchive(
        receiver.state.outsidePath(u"sealed.orvel-starter"_s),
        {{.name = u"envelope.json"_s, .bytes = "{}"},
         {.name = u"manifest.enc"_s, .bytes = QByteArray(64, 'x')},
         {.name = u"starter.json"_s, .bytes = R"({"format": "orvel-starter", "name": "Sealed"})"}});
    // Counted before the attempt, to show that a refused starter leaves no project behind.
    const qsizetype projects = receiver->projects().projects().size();
    try {
        importInto(sealed, StarterImportMode::create);
        ADD_FAILURE() << "a sealed starter was taken";
    } catch (const BundleException& error) {
        EXPECT_EQ(error.message(), u"Not a starter file (encrypted)"_s);
    }
    EXPECT_EQ(receiver->projects().projects().size(), projects);
}

// Its gift is read before anything else of it: from an archive of any size, the records of all its
// entries would be.
TEST_F(StarterBundles, ReadsNoGiftFromMoreEntriesThanABundleHolds) {
    const QString path = receiver.state.outsidePath(u"many.orvel-starter"_s);
    ZipWriter writer(path, ZipCompression::store);
    // The gift is valid and comes first, so nothing but the number of entries can be the reason
    // for refusing it.
    writer.addBytes(u"starter.json"_s, R"({"format": "orvel-starter", "version": 1})");
    // Counting from 1 up to the limit adds `maxBundleEntries` entries beside `starter.json`, one
    // more in total than is allowed. They are empty, which keeps the archive small.
    for (qsizetype entry = 1; entry <= maxBundleEntries; ++entry) {
        writer.addBytes(u"x/%1"_s.arg(entry), {});
    }
    writer.finish();
    // Too many entries give an empty result here, not an exception.
    EXPECT_FALSE(await(StarterBundleService::readStarterGift(path)));
}

TEST_F(StarterBundles, ReadsAPaddedGiftWhileTheWindowGoesOn) {
    // A few kilobytes of archive may inflate to a gift of megabytes, which take many frames to
    // read and to free.
    const QString exported = exportStarter();
    QList<test::ArchiveEntry> entries;
    {
        // The inner scope closes the reader before the padded archive is written to the same
        // folder.
        ZipReader archive(exported);
        for (const ZipEntry& entry : archive.entries()) {
            QByteArray bytes = archive.read(entry, entry.size);
            if (entry.name == u"starter.json"_s) {
                Json gift = parseJson(bytes);
                gift["padding"] = Json::array();
                // Each element takes at least two characters, `0` and a comma, so the gift grows
                // to about 3 MB of text that compresses to very little.
                for (int index = 0; index < 1'500'000; ++index) {
                    gift["padding"].push_back(0);
                }
                bytes = toJsonBytes(gift);
            }
            entries.append({.name = entry.name, .bytes = bytes});
        }
    }
    const QString padded =
        test::writeArchive(QFileInfo(exported).dir().filePath(u"padded.orvel-starter"_s), entries);

    test::WindowBeat beat;
    const auto result = importInto(padded, StarterImportMode::create);
    // Runs the events still pending before the beat stops, so that a pause caused by cleaning up
    // after the import is measured too.
    test::drainEvents();
    beat.stop();
    EXPECT_EQ(result.recordingsImported, 2);
    // Freeing the parsed file alone takes a fifth of the whole; the window must not wait for it.
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 10) << "of " << beat.elapsed() << " ms";
}

TEST_F(StarterBundles, ACopyOfThousandsOfTakesGoesInWhileTheWindowGoesOn) {
    constexpr int takeCount = 1500;
    for (int index = 0; index < takeCount; ++index) {
        const QString id = u"rec_many_%1"_s.arg(index);
        // The 1500 takes spread over 300 passages, five to each: takes 0, 300, 600, 900 and 1200
        // all belong to `passage-0`. Each has different bytes and a comment of its own.
        TranslationRecording take = test::makeTake(id, u"passage-%1"_s.arg(index % 300), u"p1"_s);
        take.filePath = test::makeFile(
            sender.state.supportPath(u"recordings/many/%1.m4a"_s.arg(id)), id.toUtf8());
        takes.append(sender.state.addTake(take));
        paths.insert(id, take.filePath);
        comments.append(test::makeComment(u"c_many_%1"_s.arg(index), id));
    }
    const QString starter = exportStarter();

    test::WindowBeat beat;
    const auto result = importInto(starter, StarterImportMode::create);
    // A turn of the window's own, so that a hold of the import's last turn counts too.
    test::drainEvents();
    beat.stop();
    // The two extra are the takes that `SetUp` added.
    EXPECT_EQ(result.recordingsImported, takeCount + 2);
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 10) << "of " << beat.elapsed() << " ms";
}

// A glossary of thousands of terms takes seconds to read, rehome and encode for the disk.
TEST_F(StarterBundles, ACopyOfAGlossaryOfThousandsOfTermsGoesInWhileTheWindowGoesOn) {
    constexpr int termCount = 4000;
    // Built under the id `p1`, so that the update below replaces the fixture's project, its three
    // terms included. The copy must then hold exactly 4000.
    Project large = test::makeProjectWithKeyTerms(u"p1"_s, termCount);
    large.name = u"Mark"_s;
    sender.state.voiceKeyTerms(large);
    sender->projects().updateProject(large);
    const QString starter = exportStarter();

    test::WindowBeat beat;
    (void)importInto(starter, StarterImportMode::create);
    test::drainEvents();
    beat.stop();
    const Project copy = *StarterBundleService::liveProjectForOrigin(
        receiver.state.state(), sender->projects().findProject(u"p1"_s)->starterOriginId);
    ASSERT_EQ(copy.keyTerms.size(), termCount);
    // The copy keeps the term's own id as its key. A missing term would give a default value with
    // no audio path, and the read below would not match.
    const ProjectKeyTerm& term = copy.keyTerms.value(u"term-7"_s);
    // The audio of a voiced term holds the term's id, so this shows that the file came across and
    // that the path in the copy leads to the right one.
    EXPECT_EQ(readFile(term.translation.audioPath), "term-7");
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 10) << "of " << beat.elapsed() << " ms";
}

} // namespace
} // namespace orvel
