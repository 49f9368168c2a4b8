/*
 * Drives the section text editor through the running app, using menus, typing, dictation and
 * sound, and checks what the user would see or hear. The fixture stores a take with three markers
 * and opens its editor before each test. One test sends the three texts through export, clearing
 * and import in two formats, then through a restart. The other measures how long playback of one
 * selected verse sounds.
 */
#include "app/app_navigator.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/audio/virtual_sound.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/snack_bar.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// A take of John 3:16–18 with three markers, whose back translation is open for editing.
class SectionTextJourney : public testing::Test {
protected:
    SectionTextJourney() {
        // This is a copy, so the new type takes effect only through updateProject.
        Project project = *app.state().projects().activeProject();
        project.projectType = ProjectType::ancient;
        app.state().projects().updateProject(project);
        take.verseMarkers = test::makeMarkers(3);
        // The markers must be set before this call, and the member then holds the take that
        // addTake returns, which the editor is opened with.
        take = app.addTake(take);
        app.navigator().openVerseText(test::makePericope(), take, u"back_translation"_s);
        std::ignore = app->find(u"Play all"_s);
    }

    // Looks the field up afresh on each call, so it still works after saveAndReturn has restarted
    // the app. The index must be below the number of text fields shown.
    TextField& field(int index) { return *app->all<TextField>().at(index); }
    QStringList shownTexts() { return {field(0).text(), field(1).text(), field(2).text()}; }

    void choose(const QStringList& menuPath, const QString& expectedMessage) {
        app->click(u"More"_s);
        for (const QString& name : menuPath) {
            app->click(name);
        }
        EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == expectedMessage; }))
            << app.snackBarText().toStdString();
        // Clearing the message keeps it from satisfying a later wait for the same words.
        app.context().ui.snackBars.clear();
    }

    /// Speaks a reading into the section's field after its typed text. Without a recogniser in
    /// the build the field keeps only what was typed.
    void dictate(int index) {
#ifdef ORVEL_HAS_POCKETSPHINX
        const SpeechRecognizer& recognizer = app.context().speech.recognizer();
        const QString typed = field(index).text();
        QList<IconButton*> microphones = app->all<IconButton>();
        microphones.removeIf(
            [](const IconButton* button) { return button->toolTip() != u"Voice typing"_s; });
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_GT(microphones.size(), index);
        app->click(*microphones.at(index));
        ASSERT_TRUE(test::waitUntil([&] { return recognizer.isListening(); }));
        // The recogniser reports its final words just before it is done.
        bool isDone = false;
        // Connected before the audio plays so that the done status cannot be missed. The flag is
        // OR-ed, so a later status does not reset it.
        const auto watch = QObject::connect(&recognizer, &SpeechRecognizer::statusChanged,
                                            [&](SpeechRecognizerStatus status) {
                                                isDone |= status == SpeechRecognizerStatus::done;
                                            });
        test::await(test::playIntoMicrophone(u"/usr/share/pocketsphinx/test/data/librivox/"
                                             u"sense_and_sensibility_01_austen_64kb-0920.wav"_s));
        ASSERT_TRUE(test::waitUntil([&] { return isDone; }));
        QObject::disconnect(watch);
        EXPECT_TRUE(field(index).text().contains(u"respectable"_s))
            << field(index).text().toStdString();
        // The dictated words must follow the typed text after one space, leaving the typed part
        // unchanged.
        EXPECT_TRUE(field(index).text().startsWith(typed + u' '));
#else
        std::ignore = index;
#endif
    }

    /// Saves, starts the application again, and opens the editor from the take's card.
    void saveAndReturn() {
        app->click(u"Save"_s);
        app.save();
        app.restart();
        app->click(app.l10n().navTranslate());
        app->click(u"Back Translation"_s);
        std::ignore = app->find(u"Play all"_s);
    }

    test::TestApp app{{.realSound = true}};
    TranslationRecording take = test::makeTake();
};

TEST_F(SectionTextJourney, TypedAndDictatedTextsComeBackTheSameInBothFormats) {
    app->fill(field(0), u"God loved the world"_s);
    app->fill(field(1), u"He did not send him to judge"_s);
    app->fill(field(2), u"Whoever trusts is free"_s);
    dictate(2);
    // Taken after dictation, so the comparisons below hold whether or not the build has a
    // recogniser.
    const QStringList texts = shownTexts();

    const std::tuple<QString, QString, QByteArray> formats[] = {
        {u"Plain text"_s, u".txt"_s, "JHN 3:16\tGod loved the world"},
        {u"USFM"_s, u".usfm"_s, "\\v 16 God loved the world"}};
    for (const auto& [format, extension, line] : formats) {
        const QString path = app.profile.outsidePath(u"texts"_s + extension);
        // Set before choose, which runs the whole export before it returns.
        app.fileDialogs.saveTargets = {path};
        choose({u"Export text"_s, format, app.l10n().exportDestinationSaveButton()},
               u"Text exported"_s);
        EXPECT_TRUE(app.fileDialogs.suggestedNames.last().endsWith(extension));
        EXPECT_TRUE(readFile(path).contains(line));

        for (int index = 0; index < texts.size(); ++index) {
            app->click(field(index));
            app->press(Qt::Key_A, Qt::ControlModifier);
            app->press(Qt::Key_Delete);
        }
        // Three null strings compare equal to three empty fields. This proves the fields are
        // blank, so the texts seen after the import must come from the file.
        ASSERT_EQ(shownTexts(), QStringList(3));
        app.fileDialogs.filesToPick = {{path}};
        choose({u"Import text"_s, u"From file"_s}, u"Imported 3 filled, 0 added, 0 skipped"_s);
        EXPECT_EQ(shownTexts(), texts);
    }
    saveAndReturn();
    EXPECT_EQ(shownTexts(), texts);
}

TEST_F(SectionTextJourney, ASelectedVerseIsHeardAndPlaybackReturnsToItsStart) {
    // Created before playback starts so that it can catch the beginning of the sound.
    test::Listener listener;
    app->click(u"17"_s);
    app->click(u"Play all"_s);
    ASSERT_TRUE(test::waitUntil([&] { return listener.hasHeardSound(); }));
    const auto heard = test::lengthOf(listener.heardUntilQuiet());
    // The bounds tell one verse from a longer run: playing on from 0:03 to the end at 0:10 would
    // last about 7 seconds and fail the upper one.
    EXPECT_GT(heard, std::chrono::seconds(2));
    EXPECT_LT(heard, std::chrono::seconds(5));
    EXPECT_TRUE(app->waitFor(u"0:03 / 0:10"_s));
}

} // namespace
} // namespace orvel
