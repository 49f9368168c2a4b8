#include "services/images/unsent_image_journal.h"

#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace orvel {
namespace {

class UnsentImages : public testing::Test {
protected:
    UnsentImages() { QDir().mkpath(folder); }

    /// The journal of the next run of the application on this profile.
    UnsentImageJournal run() {
        ++runs;
        return sameRun();
    }
    /// Another journal of the latest run, as another tab that attaches pictures keeps.
    UnsentImageJournal sameRun() {
        return {WorkJournal(profile.preferences(), unsentImageJournalKey),
                [this] { return folder; }, u"run %1"_s.arg(runs)};
    }

    /// Notes `path` in a run that is killed before its comment is sent.
    void noteInAKilledRun(const QString& path) {
        test::await(run().note(path));
        profile.reopenPreferences();
    }

    /// The start after a kill, where no comment names any picture and none is attached yet.
    void startAgainNamingNothing() {
        profile.reopenPreferences();
        run().sweep(namedByNoComment, {});
    }

    static bool namedByNoComment(const QString& /*path*/) { return false; }

    QString picture(const QString& name) {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture");
        return path;
    }

    test::TempProfile profile;
    QString folder = profile.supportPath(u"comment_images"_s);
    int runs = 0;
};

TEST_F(UnsentImages, AStartAfterAKillDeletesOnlyThePicturesThatNoCommentNames) {
    const QString sent = picture(u"sent.jpg"_s);
    const QString unsent = picture(u"unsent.jpg"_s);
    const QString removed = picture(u"removed.jpg"_s);
    const QString other = picture(u"never-noted.jpg"_s);
    {
        UnsentImageJournal killed = run();
        for (const QString& path : {sent, unsent, removed}) {
            test::await(killed.note(path));
        }
        QFile::remove(removed);
        killed.forget(removed);
    }
    profile.reopenPreferences();

    UnsentImageJournal next = run();
    next.sweep([&](const QString& path) { return path == sent; }, {});
    EXPECT_TRUE(QFile::exists(sent));
    EXPECT_FALSE(QFile::exists(unsent));
    EXPECT_TRUE(QFile::exists(other));

    // Looked at once: a later start leaves the sent picture alone even once nothing names it.
    startAgainNamingNothing();
    EXPECT_TRUE(QFile::exists(sent));
}

TEST_F(UnsentImages, APictureAttachedAgainBeforeTheSweepStaysForItsComment) {
    const QString held = picture(u"held.jpg"_s);
    noteInAKilledRun(held);

    UnsentImageJournal next = run();
    next.sweep(namedByNoComment, {held});
    EXPECT_TRUE(QFile::exists(held));
    // Still noted, for the start after a kill that comes before its comment is sent.
    startAgainNamingNothing();
    EXPECT_FALSE(QFile::exists(held));
}

TEST_F(UnsentImages, TheAttachingsOfOneRunShareTheJournalAndSweepOnlyWhatEarlierRunsLeft) {
    const QString left = picture(u"left.jpg"_s);
    noteInAKilledRun(left);

    UnsentImageJournal comments = run();
    UnsentImageJournal passages = sameRun();
    const QString stored = picture(u"stored.jpg"_s);
    test::await(passages.note(stored));
    const QString attached = picture(u"attached.jpg"_s);
    test::await(comments.note(attached));
    // Stored by the other, and not yet listed under its passage when this one sweeps; nor does a
    // tab made again later in the run take it.
    comments.sweep(namedByNoComment, {});
    sameRun().sweep(namedByNoComment, {});
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(stored));
    EXPECT_TRUE(QFile::exists(attached));

    // Neither note overwrote the other: a kill now leaves both to the next start.
    startAgainNamingNothing();
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_FALSE(QFile::exists(attached));
}

TEST_F(UnsentImages, NamesEditedFromOutsideReachNoFileBeyondThePicturesFolder) {
    const QString outside = profile.supportPath(u"precious.jpg"_s);
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString linked = QDir(folder).filePath(u"link.jpg"_s);
    ASSERT_TRUE(QFile::link(outside, linked));
    Json names = Json::array();
    for (const QString& name : {u"../precious.jpg"_s, outside, u"link.jpg"_s, u"."_s, u""_s}) {
        names.push_back(name);
        names.push_back(JsonWriter().set("name", name).set("run", "earlier").take());
    }
    profile.preferences().setString(unsentImageJournalKey, toJsonText(names));

    run().sweep(namedByNoComment, {});
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
}

} // namespace
} // namespace orvel
