/*
 * Imports audio, label tracks and photos into the translate tab through its own controls, then
 * checks the stores and the disk as well as the screen. Paths are laid in
 * app.fileDialogs.filesToPick before the control that asks for a file is used, and the snack bar
 * tells when the import has ended. Audio becomes a take, a label track sets the markers of a take,
 * and a photo becomes a picture of the selected passage. Failed imports are held to leave no
 * trace.
 */
#include "translate_tab_fixture.h"

#include "providers/images/image_store.h"

#include "support/audio/sound.h"
#include "utils/files.h"

#include <QDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST_F(TranslateTab, ImportsWavMp3AndOpusAndThenALabelTrack) {
    for (const QString& name : {u"one.WAV"_s, u"two.mp3"_s, u"three.opus"_s}) {
        upload(u"Upload audio"_s, test::writeAudioFile(outside(name), test::tone(440, 3s)));
        ASSERT_TRUE(says(u"Add section markers for this audio?"_s));
        const TranslationRecording take = takes().currentRecordings().back();
        EXPECT_TRUE(app->shows(name.section(u'.', 0, 0)));
        // The stored file is named after the take's id and ends in .m4a whatever was picked, so
        // one.WAV leaves neither its name nor its format behind. The decoded pitch, within 5 Hz of
        // the 440 Hz written, shows that the sound itself came through.
        EXPECT_EQ(take.filePath, app.profile.supportPath(u"recordings/%1.m4a"_s.arg(take.id)));
        EXPECT_NEAR(test::pitchOf(test::decodeAudioFile(take.filePath)), 440, 5);
    }
    // The lines end in CRLF as well as being tab separated, and their times are seconds with a
    // fraction: 2.5 must arrive as 2500 ms in the third marker.
    app.fileDialogs.filesToPick = {{test::makeFile(
        outside(u"labels.txt"_s), "0\t0\t3:16\r\n1\t1\t3:17\r\n2.5\t2.5\t3:18\r\n")}};
    app->click(u"Add"_s);
    EXPECT_TRUE(says(u"3 markers imported"_s));
    EXPECT_EQ(takes().currentRecordings().back().verseMarkers.at(2).positionMs, 2500);
}

// The offer ends by itself long before the Tab key would come round to it past the takes.
TEST_F(TranslateTab, AnAudioImportFromTheKeyboardHandsItTheOfferOfMarkers) {
    QWidget& add = app->find(app.l10n().moreActions());
    // Each inner list answers one file dialog, in order: the audio goes to the upload, the label
    // track to the Add that Return presses below.
    app.fileDialogs.filesToPick = {
        {test::writeAudioFile(outside(u"one.wav"_s), test::tone(440, 2s))},
        {test::makeFile(outside(u"labels.txt"_s), "0\t0\t3:16\n")}};
    ASSERT_TRUE(app->chooseByKeyboard(add, u"Upload audio"_s));
    ASSERT_TRUE(says(u"Add section markers for this audio?"_s));
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"Add"_s));
    app->press(Qt::Key_Return);
    EXPECT_TRUE(says(u"1 marker imported"_s));
    EXPECT_EQ(QApplication::focusWidget(), &add) << "back where the import began";
}

TEST_F(TranslateTab, WhatIsNoAudioFailsAndLeavesNothingBehind) {
    test::writeAudioFile(outside(u"private.mp3"_s), test::tone(440, 1s));
    // The second and third contents are playlists that name private.mp3, a real sound written just
    // above. An importer that followed them would succeed with the audio of a file nobody picked,
    // so they must fail like the plain text does.
    for (const char* content :
         {"plain text", "ffconcat version 1.0\nfile private.mp3\n",
          "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nprivate.mp3\n#EXT-X-ENDLIST\n"}) {
        upload(u"Upload audio"_s, test::makeFile(outside(u"fake.mp3"_s), content));
        EXPECT_TRUE(says(u"Import failed. Please check the file and try again."_s)) << content;
    }
    // The list of takes and the folder are checked apart, since a failed import could drop its
    // record and still leave a half-written file. QDir::Hidden makes a dot file count too.
    EXPECT_TRUE(takes().allRecordings().isEmpty());
    EXPECT_TRUE(QDir(app.profile.supportPath(u"recordings"_s))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(TranslateTab, AFileWithoutMarkersLeavesTheTakesOwn) {
    const TranslationRecording take = addTake();
    // Text that can be read but holds no times gets its own message. The bytes FF FE cannot occur
    // in UTF-8, so that file counts as a failed import although its line begins with two numbers.
    const std::pair<QByteArray, QString> cases[] = {
        {"no times here", u"No markers found in file"_s},
        {"0 0 \xff\xfe", u"Import failed. Please check the file and try again."_s}};
    for (const auto& [content, message] : cases) {
        app.fileDialogs.filesToPick = {{test::makeFile(outside(u"labels.txt"_s), content)}};
        chooseFromMenu(u"Import markers"_s);
        EXPECT_TRUE(says(message));
        // Cleared so that the message of one case is gone before the next is looked for.
        app.context().ui.snackBars.clear();
    }
    EXPECT_EQ(takes().recordingById(take.id), take);
}

TEST_F(TranslateTab, ALabelTrackKeepsTheTextsOfTheVersesItMarksAgain) {
    TranslationRecording take = addTake();
    take.verseMarkers[0].transcription = u"For God so loved"_s;
    takes().setRecordingMarkers(take.id, take.verseMarkers);
    app.fileDialogs.filesToPick = {{test::makeFile(
        outside(u"labels.txt"_s), "0.5\t0.5\t3:16\n2\t2\t3:17\n4\t4\t3:17\n6\t6\t3:18\n")}};
    chooseFromMenu(u"Import markers"_s);
    ASSERT_TRUE(says(u"4 markers imported"_s));

    // Texts go by verse and not by position: 3:16 moves to 500 ms with its transcription. Verse 17
    // is marked twice, and only its first mark, at 2000 ms, takes the text, so that nothing is
    // doubled.
    const QList<TranslationVerseMarker> expected{{16, {}, 500, {}, u"For God so loved"_s},
                                                 {17, {}, 2000, u"God did not send"_s},
                                                 {17, {}, 4000},
                                                 {18, {}, 6000}};
    EXPECT_EQ(takes().recordingById(take.id)->verseMarkers, expected);
}

// Passages without a reference each show their own pictures, whatever passage came between.
TEST_F(TranslateTab, APassageWithoutAReferenceShowsOnlyItsOwnPictures) {
    // Both pictures belong to the same project, so the passage id is all that tells them apart
    // once the reference is empty.
    const auto picture = [&](const QString& passageId, const QString& name) {
        const QString path = test::makeFile(
            app.profile.supportPath(u"images/"_s + name + u".jpg"_s), test::rotatedPhoto({40, 30}));
        app.state().images().addImageReference({u"project-1"_s, passageId, {name, path, name}});
    };
    picture(u"song-a"_s, u"Well"_s);
    picture(u"song-b"_s, u"Spring"_s);
    app.state().selection().selectPericope(test::makePericope(u"song-a"_s, QString()));
    ASSERT_TRUE(app->waitFor(u"Well"_s));
    // A passage with a reference comes between, and the first picture must be gone before song-b
    // is chosen. If the two passages were taken for one, Well would come back with Spring.
    app.state().selection().selectPericope(test::makePericope());
    ASSERT_TRUE(app->waitForGone(u"Well"_s));
    app.state().selection().selectPericope(test::makePericope(u"song-b"_s, QString()));
    ASSERT_TRUE(app->waitFor(u"Spring"_s));
    EXPECT_FALSE(app->shows(u"Well"_s));
}

TEST_F(TranslateTab, APhotoIsStoredUprightAndCanBeRenamedAndRemoved) {
    ASSERT_NO_FATAL_FAILURE(addPhoto(u"well"_s, {4000, 3000}));
    const QString path = app.state()
                             .images()
                             .imageReferencesFor(test::makePericope().indexReference)
                             .at(0)
                             .image.path;
    const QImage stored(path, "jpeg");
    // Upright, the photo is 3000 by 4000; scaled by 0.4 it is 1200 by 1600. The red pixel near the
    // middle of the top edge tells this from a picture that was turned the wrong way.
    EXPECT_EQ(stored.size(), QSize(1200, 1600));
    EXPECT_TRUE(test::isRed(stored.pixelColor(600, 100)));
    // Without Exif data no orientation tag can turn the picture again, so the stored pixels
    // themselves have to be upright.
    EXPECT_FALSE(readFile(path).contains("Exif"));

    app->rightClick(u"well"_s);
    app->click(u"Edit name"_s);
    std::ignore = app->find(u"Save"_s);
    // The letter is added to the name already in the field, which makes "wells" of "well".
    app->type(u"s"_s);
    app->click(u"Save"_s);
    app->rightClick(u"wells"_s);
    app->click(u"Remove"_s);
    EXPECT_TRUE(app->waitForGone(u"wells"_s));
    // The file may go later than the chip, so its removal is waited for and not checked at once.
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(path); }));
}

TEST_F(TranslateTab, APhotoRenamedFromTheKeyboardKeepsItsChipFocused) {
    ASSERT_NO_FATAL_FAILURE(addPhoto(u"well"_s, {40, 30}));
    chooseForPhoto(u"well"_s, u"Edit name"_s);
    std::ignore = app->find(u"Save"_s);
    app->type(u"s"_s);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"wells"_s));
    // The focus is judged only once the new name is shown and the dialog is gone; before that it
    // may still be in the dialog.
    ASSERT_TRUE(app->waitForGone(u"Save"_s));
    expectKeyboardOnPhoto(u"wells"_s);
}

TEST_F(TranslateTab, APhotoRemovedFromTheKeyboardHandsItsFocusToTheNextChip) {
    // The order matters: river is added after well and is the chip left to take the focus.
    for (const QString& name : {u"well"_s, u"river"_s}) {
        ASSERT_NO_FATAL_FAILURE(addPhoto(name, {40, 30}));
    }
    chooseForPhoto(u"well"_s, u"Remove"_s);
    ASSERT_TRUE(app->waitForGone(u"well"_s));
    expectKeyboardOnPhoto(u"river"_s);
}

} // namespace
} // namespace orvel
