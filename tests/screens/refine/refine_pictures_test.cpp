/*
 * Drives the whole application through picking, removing, cropping, sending and opening pictures,
 * and checks the stored comments against the files in the profile's comment_images folder. A take
 * is opened in the Refine tab first, since the composer belongs to it; attach then answers the
 * file dialog, and the send button turns what the composer holds into a comment. Stopping and
 * starting the application shows which picture files outlive it.
 */
#include "refine_screen_fixture.h"

#include "support/refine/refine_stage.h"
#include "utils/files.h"
#include "views/images/image_pager.h"
#include "views/images/image_thumbnail.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

TEST_F(RefineScreenTest, OnlyPicturesThatWereSentKeepTheirFiles) {
    openInRefine(app);
    const auto stored = [&] {
        return QDir(app.profile.supportPath(u"comment_images"_s)).entryList(QDir::Files).size();
    };
    const QStringList pictures{makePictureFile(app, u"a.png"_s), makePictureFile(app, u"b.png"_s)};
    attach(l10n.uploadImage(), pictures);
    app->click(l10n.removeImage());
    app->click(l10n.sendTooltip());
    EXPECT_EQ(commentsOn(app).value(0).images.size(), 1);

    attach(l10n.uploadImage(), pictures);
    ASSERT_TRUE(app->waitFor(l10n.removeImage()));
    // One file of the sent picture and two of the new, unsent ones. Had the removed picture kept
    // its file, there would be four.
    EXPECT_EQ(stored(), 3);
    app.save();
    app.stop();
    EXPECT_EQ(stored(), 1);
}

TEST_F(RefineScreenTest, PicturesThatAKillLeftUnsentGoAtTheNextStart) {
    openInRefine(app);
    const QDir folder(app.profile.supportPath(u"comment_images"_s));
    const QStringList pictures{makePictureFile(app, u"a.png"_s), makePictureFile(app, u"b.png"_s)};
    attach(l10n.uploadImage(), pictures);
    app->click(l10n.sendTooltip());
    QStringList sent;
    for (const ImageAsset& image : commentsOn(app).value(0).images) {
        sent.append(image.path);
    }
    attach(l10n.uploadImage(), pictures);
    ASSERT_TRUE(app->waitFor(l10n.removeImage()));
    app.save();
    // The bytes are read while the application still runs, because an orderly stop deletes the
    // unsent files, as the test above expects.
    QMap<QString, QByteArray> unsent;
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (!sent.contains(folder.filePath(name))) {
            unsent.insert(name, readFile(folder.filePath(name)));
        }
    }
    ASSERT_EQ(unsent.size(), 2);
    app.stop();
    // What a kill would have left: the files that only the composer held.
    for (const auto& [name, bytes] : unsent.asKeyValueRange()) {
        makeFile(folder.filePath(name), bytes);
    }

    app.start();
    // The count alone would also fit two wrong files, so the loop below asks for the sent ones by
    // path.
    EXPECT_TRUE(waitUntil([&] { return folder.entryList(QDir::Files).size() == sent.size(); }));
    for (const QString& path : sent) {
        EXPECT_TRUE(QFile::exists(path)) << path;
    }
}

TEST_F(RefineScreenTest, APickedFileThatHoldsNoPictureIsToldAndTheOthersAreKept) {
    openInRefine(app);
    const QString notAPicture = makeFile(app.profile.outsidePath(u"notes.png"_s), "GIF89a, no");
    const QList<QStringList> picks{{notAPicture}, {notAPicture, makePictureFile(app, u"a.png"_s)}};
    for (const QStringList& files : picks) {
        attach(l10n.uploadImage(), files);
        EXPECT_TRUE(waitUntil([&] { return app.snackBarText() == l10n.importFailed(); }))
            << files.size();
        // Cleared so that the second round has to bring its own message instead of meeting the
        // first one's.
        app.context().ui.snackBars.clear();
    }
    // Of the two rounds only the second held a real picture, so one thumbnail is right.
    EXPECT_EQ(app->all<ImageThumbnail>().size(), 1);
}

TEST_F(RefineScreenTest, ASinglePictureIsCroppedFirstAndOpensFromItsBubble) {
    openInRefine(app);
    attach(l10n.uploadImage(), {makePictureFile(app, u"a.png"_s)});
    ASSERT_TRUE(app->waitFor(l10n.cropImageTitle()));
    // Done takes no tap until the picture has been decoded.
    app->clickWhenReady(l10n.doneButton());
    app->click(l10n.sendTooltip());
    app->click(l10n.openImage());
    EXPECT_TRUE(app->find<ImagePager>().current() == commentsOn(app).value(0).images.value(0));
}

} // namespace
} // namespace orvel::test
