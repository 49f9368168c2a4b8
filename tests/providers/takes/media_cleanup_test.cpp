#include "stores_fixture.h"
#include "support/child_test.h"
#include "support/thread_clock.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using MediaCleanup = test::StoresFixture;

const QString take = u"rec_1"_s;
constexpr const char* profileVariable = "ORVEL_INTERRUPTED_CLEANUP_PROFILE";

// As a damaged or hand-edited store may name them: the application writes its media only in the
// media folders of its support folder, so a file anywhere else, or reached there through a link,
// is not its to delete.
TEST_F(MediaCleanup, LeavesFilesOutsideTheMediaFolders) {
    const QString outside = test::makeFile(profile.outsidePath(u"thesis.odt"_s));
    const QString climbing = profile.supportPath(
        QDir(profile.supportPath()).relativeFilePath(test::makeFile(profile.outsidePath(u"n"_s))));
    ASSERT_TRUE(QFile::link(profile.outsidePath({}), profile.supportPath(u"away"_s)));
    const QString linked = test::makeFile(profile.supportPath(u"away/letter.odt"_s));
    // The preferences lie beside the support folder.
    const QString preferences = profile.supportPath(
        QDir(profile.supportPath()).relativeFilePath(profile.folders().preferencesPath()));
    ASSERT_TRUE(QFile::exists(preferences));
    // What the support folder holds beside its media: markers, journals and installed content.
    const QString marker = test::makeFile(profile.supportPath(u"pending_take.json"_s));
    const QString content = test::makeFile(profile.supportPath(u"content_bundles/b/a.mp3"_s));
    const QString backup = test::makeFile(profile.supportPath(u"managed_cloud_backup/p.bin"_s));
    const QString own = file(u"note.m4a"_s);

    const QStringList kept{outside, climbing, linked, preferences, marker, content, backup};
    const QStringList paths = kept + QStringList{own};
    for (const QString& path : paths) {
        RefineComment comment = test::makeComment(path);
        comment.audioPath = path;
        comment.images = {{path, path}};
        comments().addRefineComment(comment);
    }
    for (const QString& path : paths) {
        comments().deleteRefineComment(take, path);
    }
    flush();

    for (const QString& path : kept) {
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
    }
    EXPECT_FALSE(QFile::exists(own));
}

TEST_F(MediaCleanup, KeepsATakesFileThatACommentNamesTheOtherWayThroughALink) {
    ASSERT_TRUE(
        QFile::link(QFileInfo(file(u"x"_s)).absolutePath(), profile.supportPath(u"alias"_s)));
    const auto linked = [this](const QString& path) {
        return profile.supportPath(u"alias/"_s + QFileInfo(path).fileName());
    };
    for (const bool takeThroughLink : {false, true}) {
        TranslationRecording recorded = newTake(take);
        const QString audio = recorded.filePath;
        if (takeThroughLink) {
            recorded.filePath = linked(audio);
        }
        takes().addRecording(recorded);
        RefineComment comment = test::makeComment();
        comment.audioPath = takeThroughLink ? audio : linked(audio);
        comments().addRefineComment(comment);

        comments().deleteRefineComment(take, comment.id);
        flush();
        EXPECT_TRUE(QFile::exists(audio)) << takeThroughLink;
        takes().permanentlyDeleteRecording(take);
        flush();
    }
}

TEST_F(MediaCleanup, KeepsATakesFileThatACommentNamesThroughALinkToTheFileItself) {
    TranslationRecording recorded = newTake(take);
    takes().addRecording(recorded);
    const QString named = QFileInfo(recorded.filePath).dir().filePath(u"named.m4a"_s);
    ASSERT_TRUE(QFile::link(recorded.filePath, named));
    RefineComment comment = test::makeComment(u"kept"_s, u"rec_2"_s);
    comment.audioPath = named;
    comments().addRefineComment(comment);

    takes().permanentlyDeleteRecording(take);
    flush();
    EXPECT_TRUE(QFile::exists(recorded.filePath));
}

// A damaged or hand-edited record may name a take's audio as its picture, or a picture as its
// voice note: a file goes only once no record names it in either way.
TEST_F(MediaCleanup, KeepsAFileThatARecordNamesAsTheOtherKind) {
    const QString audio = addTake(take).filePath;
    const QString picture = test::makeFile(profile.supportPath(u"comment_images/p.jpg"_s));
    RefineComment onPicture = test::makeComment(u"on picture"_s);
    onPicture.images = {{picture, picture}};
    comments().addRefineComment(onPicture);
    RefineComment audioAsPicture = test::makeComment(u"audio as picture"_s);
    audioAsPicture.images = {{audio, audio}};
    comments().addRefineComment(audioAsPicture);
    RefineComment pictureAsAudio = test::makeComment(u"picture as audio"_s);
    pictureAsAudio.audioPath = picture;
    comments().addRefineComment(pictureAsAudio);
    flush();

    comments().deleteRefineComment(take, audioAsPicture.id);
    comments().deleteRefineComment(take, pictureAsAudio.id);
    flush();

    EXPECT_TRUE(QFile::exists(audio));
    EXPECT_TRUE(QFile::exists(picture));
}

// The tests that other parts of the application ask before they delete a file or a folder of their
// own judge "the same file" as the deletions do. A folder goes with all that lies in it.
TEST_F(MediaCleanup, TellsAFileNamedThroughALinkForTheSameFile) {
    const QString audio = file(u"rec_9.m4a"_s);
    const QString folder = QFileInfo(audio).absolutePath();
    const QString alias = profile.supportPath(u"alias"_s);
    ASSERT_TRUE(QFile::link(folder, alias));
    const QString throughFolder = profile.supportPath(u"alias/rec_9.m4a"_s);
    const QString toFile = QDir(folder).filePath(u"named.m4a"_s);
    ASSERT_TRUE(QFile::link(audio, toFile));
    const QString pictures = profile.supportPath(u"comment_images"_s);
    const QString fromElsewhere = QDir(pictures).filePath(u"named.m4a"_s);
    ASSERT_TRUE(QDir().mkpath(pictures) && QFile::link(audio, fromElsewhere));
    const QString sameName = file(u"other/rec_9.m4a"_s);
    const auto withTakeNaming = [&](const QString& named, const std::function<void()>& ask) {
        // The take's removal deletes what it named.
        file(u"rec_9.m4a"_s);
        QFile::link(audio, toFile);
        QFile::link(audio, fromElsewhere);
        addTake(take, [&named](TranslationRecording& recorded) { recorded.filePath = named; });
        ask();
        takes().removeRecording(take);
        flush();
    };
    const MediaIndex& media = core().media();

    const struct {
        QString named;
        QString asked;
        bool isSame;
    } files[] = {
        {audio, throughFolder, true},
        {throughFolder, audio, true},
        {toFile, audio, true},
        {audio, folder + u"/../"_s + QFileInfo(folder).fileName() + u"/rec_9.m4a"_s, true},
        {audio, sameName, false},
        {throughFolder, sameName, false},
        {audio, toFile, false},
    };
    for (const auto& [named, asked, isSame] : files) {
        withTakeNaming(named, [&] {
            EXPECT_EQ(media.isAudioFileReferenced(asked), isSame) << qPrintable(asked);
            EXPECT_EQ(media.mustKeepAudioFile(asked), isSame) << qPrintable(asked);
            EXPECT_EQ(media.audioReferencePredicate()(asked), isSame) << qPrintable(asked);
            EXPECT_FALSE(media.isImageFileReferenced(asked)) << qPrintable(asked);
        });
    }

    const struct {
        QString named;
        QString asked;
        bool holds;
    } folders[] = {
        {audio, alias, true},
        {throughFolder, folder, true},
        {fromElsewhere, folder, true},
        {fromElsewhere, alias, true},
        {throughFolder, QFileInfo(sameName).absolutePath(), false},
        {audio, pictures, false},
        {audio, folder + u"/missing"_s, false},
    };
    for (const auto& [named, asked, holds] : folders) {
        withTakeNaming(named, [&] {
            const QString what = named + u" in "_s + asked;
            EXPECT_EQ(media.isAudioReferencedWithin(asked), holds) << qPrintable(what);
            EXPECT_EQ(media.mustKeepAudioWithin(asked), holds) << qPrintable(what);
        });
    }
}

// A folder's removal takes the links in it with it, and a record that reaches its file through one
// of them loses the file, though the file lies elsewhere.
TEST_F(MediaCleanup, TellsALinkOnTheWayToANamedFileWithItsFolder) {
    const QString audio = file(u"far/rec_9.m4a"_s);
    const QString folder = profile.supportPath(u"recordings/session"_s);
    const QString innerFolder = folder + u"/inner"_s;
    const QString innerFile = folder + u"/inner.m4a"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(QFileInfo(audio).absolutePath(), innerFolder));
    ASSERT_TRUE(QFile::link(innerFolder, profile.supportPath(u"outer"_s)));
    const auto linkFiles = [&] {
        // The take's removal deletes what it named.
        file(u"far/rec_9.m4a"_s);
        QFile::link(audio, innerFile);
        QFile::link(innerFile, profile.supportPath(u"outer.m4a"_s));
    };
    const MediaIndex& media = core().media();

    // With the link that the named path passes, which a file's own removal would take as well.
    const struct {
        QString named;
        bool holds;
        QString passed;
    } cases[] = {
        {profile.supportPath(u"outer/rec_9.m4a"_s), true, {}},
        {profile.supportPath(u"outer.m4a"_s), true, innerFile},
        {innerFolder + u"/rec_9.m4a"_s, true, {}},
        {audio, false, {}},
    };
    for (const auto& [named, holds, passed] : cases) {
        linkFiles();
        addTake(take, [&named](TranslationRecording& recorded) { recorded.filePath = named; });
        EXPECT_EQ(media.isAudioReferencedWithin(folder), holds) << qPrintable(named);
        EXPECT_EQ(media.mustKeepAudioWithin(folder), holds) << qPrintable(named);
        if (!passed.isEmpty()) {
            EXPECT_TRUE(media.mustKeepAudioFile(passed)) << qPrintable(named);
            EXPECT_TRUE(media.audioReferencePredicate()(passed)) << qPrintable(named);
        }
        takes().removeRecording(take);
        flush();
    }
}

// A folder may hold, or lead to, far more files than the records name, as a link to the whole
// disk does, and the window waits for the answer.
TEST_F(MediaCleanup, AsksAboutAFolderInTimeThatTheFilesInItDoNotLengthen) {
    addTake(take);
    const QString crowded = profile.supportPath(u"recordings/crowded"_s);
    for (int number = 0; number < 10'000; ++number) {
        QFile(test::makeFile(QDir(crowded).filePath(u"segment_%1.m4a"_s.arg(number)))).close();
    }
    const QString linked = profile.supportPath(u"recordings/linked"_s);
    ASSERT_TRUE(QFile::link(crowded, linked));
    const QString empty = profile.supportPath(u"recordings/empty"_s);
    ASSERT_TRUE(QDir().mkpath(empty));
    const auto askingTime = [this](const QString& folder) {
        const MediaIndex& media = core().media();
        const test::ThreadClock clock;
        for (int round = 0; round < 10; ++round) {
            EXPECT_FALSE(media.isAudioReferencedWithin(folder)) << qPrintable(folder);
            EXPECT_FALSE(media.mustKeepAudioWithin(folder)) << qPrintable(folder);
        }
        return clock.elapsed();
    };
    const qint64 few = askingTime(empty);
    for (const QString& folder : {crowded, linked}) {
        const qint64 many = askingTime(folder);
        EXPECT_LT(many, 4 * few + 20)
            << few << " ms for an empty folder, " << many << " ms for " << qPrintable(folder);
    }
}

// A row cut short may have named the file, so nothing goes while one is there.
TEST_F(MediaCleanup, DeletesNothingWhileACommentOrPictureRowIsCutShort) {
    const std::pair<QString, PreferenceRow> cases[] = {
        {u"refine_sessions"_s, {take, u"cut"_s, R"({"id":"cut","audioPath":"recordings/rec_1)"}},
        {u"user_image_references"_s, {{}, u"cut"_s, R"({"projectId":"project-1","image":{"pa)"}},
    };
    for (const auto& [key, row] : cases) {
        const QString audio = addTake(take).filePath;
        const UserImageReference picture{context.activeId, u"ref"_s, {u"i"_s, file(u"i.jpg"_s)}};
        images().addImageReference(picture);
        flush();
        profile.preferences().putRow(key, row);
        restart();

        takes().permanentlyDeleteRecording(take);
        images().deleteImageReference(u"i"_s);
        flush();
        EXPECT_TRUE(QFile::exists(audio)) << qPrintable(key);
        EXPECT_TRUE(QFile::exists(picture.image.path)) << qPrintable(key);
        EXPECT_EQ(profile.preferences().findRow(key, row.group, row.id), row) << qPrintable(key);
        profile.preferences().removeRow(key, row.group, row.id);
        restart();
    }
}

QString noteId(int turn) {
    return u"note-%1"_s.arg(turn);
}

QString turnTakeId(int turn) {
    return u"take-%1"_s.arg(turn);
}

struct Install : test::ReopenedStores {
    using ReopenedStores::ReopenedStores;

    [[nodiscard]] std::optional<RefineComment> note(int turn) const {
        for (const RefineComment& comment : comments.refineCommentsFor(take)) {
            if (comment.id == noteId(turn)) {
                return comment;
            }
        }
        return std::nullopt;
    }
};

/// Kills at random moments of a few turns each.
const test::ChildLives cleanupLives{.lives = 8, .mostFurther = 5, .within = 100ms};

/// In the child: each turn records a voice note; a newer voice note of the turn before arrives in
/// place of its first, and a take on that newer file; the note of two turns before is deleted. It
/// then says the turn once all of it is durable.
TEST(InterruptedCleanup, ChildReplacesAndDeletesVoiceNotes) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    Install install(base);
    int turn = 1;
    while (install.takes.recordingById(turnTakeId(turn))) {
        ++turn;
    }
    for (;; ++turn) {
        install.comments.addRefineComment(
            {.id = noteId(turn),
             .recordingId = take,
             .audioPath = test::makeFile(install.audioPath(noteId(turn) + u"-a"_s), "note"),
             .audioDurationMs = 1000,
             .createdAt = install.clock.now()});
        TranslationRecording recorded = test::makeTake(turnTakeId(turn));
        recorded.filePath = test::makeFile(install.audioPath(turnTakeId(turn)), "take");
        if (std::optional<RefineComment> before = install.note(turn - 1)) {
            before->audioPath =
                test::makeFile(install.audioPath(noteId(turn - 1) + u"-b"_s), "newer");
            install.comments.importOrMergeRefineComment(*before);
            recorded.filePath = *before->audioPath;
        }
        install.takes.addRecording(recorded);
        install.comments.deleteRefineComment(take, noteId(turn - 2));
        EXPECT_TRUE(test::await(install.core.flush()));
        test::tellParent(turn);
    }
}

TEST(InterruptedCleanup, AKillNeverLeavesARecordWithoutItsFile) {
    test::killLifeAfterLifeReopening<Install>(
        u"InterruptedCleanup.ChildReplacesAndDeletesVoiceNotes"_s, profileVariable, cleanupLives,
        [](const Install& install, int saved, int life) {
            for (const RefineComment& comment : install.comments.refineCommentsFor(take)) {
                EXPECT_TRUE(QFile::exists(comment.audioPath.value_or(QString())))
                    << comment.id.toStdString() << " in life " << life;
            }
            for (int turn = 1; turn <= saved; ++turn) {
                const auto recorded = install.takes.recordingById(turnTakeId(turn));
                ASSERT_TRUE(recorded) << "turn " << turn << " in life " << life;
                EXPECT_TRUE(QFile::exists(recorded->filePath))
                    << "turn " << turn << " in life " << life;
                // The turn after the last saved one may have deleted the note before it.
                if (turn != saved - 1) {
                    EXPECT_EQ(install.note(turn).has_value(), turn == saved)
                        << "turn " << turn << " in life " << life;
                }
            }
        });
}

constexpr const char* picturesProfileVariable = "ORVEL_INTERRUPTED_PICTURES_PROFILE";

QString pictureId(int turn) {
    return u"picture-%1"_s.arg(turn);
}

struct PictureInstall : Install {
    using Install::Install;

    [[nodiscard]] QString picturePath(int turn) const {
        return QDir(core.supportFolder())
            .filePath(u"comment_images/"_s + pictureId(turn) + u".jpg"_s);
    }

    [[nodiscard]] QList<UserImageReference> pictures() const {
        return images.imageReferencesForProject(context.activeId);
    }

    [[nodiscard]] int lastTurn() const {
        int last = 0;
        for (const UserImageReference& picture : pictures()) {
            last = std::max(last, picture.image.id.section(u'-', 1).toInt());
        }
        return last;
    }
};

/// In the child: each turn pictures the passage; a note on the take shows the turn before's
/// picture, whose reference goes, and the note before it, which showed the picture of two turns
/// before, goes too, and with it that picture's file. It then says the turn once it is durable.
TEST(InterruptedCleanup, ChildPicturesAndDeletesPictures) {
    ORVEL_CHILD_TEST_VALUE(base, picturesProfileVariable);
    PictureInstall install(base);
    for (int turn = install.lastTurn() + 1;; ++turn) {
        const QString path = test::makeFile(install.picturePath(turn), "picture");
        install.images.addImageReference(
            {install.context.activeId, u"ref"_s, {pictureId(turn), path}});
        if (turn > 1) {
            RefineComment note = test::makeComment(noteId(turn), take);
            note.images = {{pictureId(turn - 1), install.picturePath(turn - 1)}};
            install.comments.addRefineComment(note);
            install.images.deleteImageReference(pictureId(turn - 1));
            install.comments.deleteRefineComment(take, noteId(turn - 1));
        }
        EXPECT_TRUE(test::await(install.core.flush()));
        test::tellParent(turn);
    }
}

TEST(InterruptedCleanup, AKillNeverLeavesAPictureWithoutItsFile) {
    test::killLifeAfterLifeReopening<PictureInstall>(
        u"InterruptedCleanup.ChildPicturesAndDeletesPictures"_s, picturesProfileVariable,
        cleanupLives, [](const PictureInstall& install, int saved, int life) {
            // The turn after the last saved one may be durable too, but never a part of it.
            const int last = install.lastTurn();
            ASSERT_TRUE(last == saved || last == saved + 1) << "life " << life;
            ASSERT_EQ(install.pictures().size(), 1) << "life " << life;
            EXPECT_TRUE(QFile::exists(install.picturePath(last))) << "life " << life;
            const QList<RefineComment> notes = install.comments.refineCommentsFor(take);
            ASSERT_EQ(notes.size(), last > 1 ? 1 : 0) << "life " << life;
            for (const RefineComment& note : notes) {
                ASSERT_EQ(note.images.size(), 1) << "life " << life;
                EXPECT_EQ(note.images[0].path, install.picturePath(last - 1)) << "life " << life;
                EXPECT_TRUE(QFile::exists(note.images[0].path)) << "life " << life;
            }
        });
}

constexpr const char* deletionProfileVariable = "ORVEL_INTERRUPTED_DELETION_PROFILE";

/// In the child: a project of three takes, one of whose files a take of another project names
/// too, and another a comment there. The project's takes are removed and that is made durable,
/// and the child is killed before any of their files goes.
TEST(InterruptedDeletion, ChildRemovesAProjectsTakesAndIsKilledBeforeTheirFilesGo) {
    ORVEL_CHILD_TEST_VALUE(base, deletionProfileVariable);
    test::ReopenedStores install(base);
    const auto addTake = [&install](const QString& id, const QString& projectId,
                                    const QString& file) {
        TranslationRecording recorded = test::makeTake(id, u"passage-1"_s, projectId);
        recorded.filePath = test::makeFile(install.audioPath(file), "take");
        install.takes.addRecording(recorded);
    };
    for (const QString& id : {u"alone"_s, u"shared"_s, u"commented"_s}) {
        addTake(id, u"doomed"_s, id);
    }
    addTake(u"elsewhere"_s, u"kept"_s, u"shared"_s);
    RefineComment comment = test::makeComment(u"note"_s, u"elsewhere"_s);
    comment.audioPath = install.audioPath(u"commented"_s);
    install.comments.addRefineComment(comment);
    ASSERT_TRUE(test::await(install.core.flush()));

    // The batch holds the deletion back once its removals are durable.
    const StoreCore::Batch batch(install.core);
    install.takes.removeProjectTakes(u"doomed"_s);
    ASSERT_TRUE(test::await(install.core.flush()));
    test::tellParentAndAwaitTheKill("removed");
}

TEST(InterruptedDeletion, TheNextStartDeletesWhatAKillLeftAndKeepsWhatARecordNames) {
    const QTemporaryDir base;
    ASSERT_TRUE(test::killChildTestOnLine(
        {u"InterruptedDeletion.ChildRemovesAProjectsTakesAndIsKilledBeforeTheirFilesGo"_s,
         deletionProfileVariable, base.path()},
        "removed"));

    test::ReopenedStores install(base.path());
    const QString alone = install.audioPath(u"alone"_s);
    ASSERT_TRUE(QFile::exists(alone)) << "The kill came after the deletion";
    EXPECT_TRUE(install.takes.recordingsForProjectId(u"doomed"_s).isEmpty());

    // As a damaged or hand-edited queue may name them: files that are not the application's.
    const QString outside = test::makeFile(base.path() + u"/outside/thesis.odt"_s);
    const QString climbing = QDir(install.core.supportFolder()).relativeFilePath(outside);
    for (const QString& named : {outside, climbing}) {
        install.profile.preferences.putRow(u"media_deletion_queue"_s,
                                           {.group = u"audio"_s, .id = named, .json = "{}"});
    }

    install.core.resumeDeletions();
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(alone); }));
    ASSERT_TRUE(test::await(install.core.flush()));
    EXPECT_TRUE(QFile::exists(install.audioPath(u"shared"_s)));
    EXPECT_TRUE(QFile::exists(install.audioPath(u"commented"_s)));
    EXPECT_TRUE(QFile::exists(outside));
    // Nothing is left to do at the start after.
    EXPECT_TRUE(test::waitUntil([&] {
        return !install.profile.preferences.hasPendingWrites() &&
               !install.profile.preferences.containsKey(u"media_deletion_queue"_s);
    }));
}

} // namespace
} // namespace orvel
