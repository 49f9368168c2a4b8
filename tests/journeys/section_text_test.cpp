#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/audio/virtual_sound.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/snack_bar.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// A take of John 3:16–18 with three markers, whose back translation is open for editing.
class SectionTextJourney : public testing::Test {
protected:
    SectionTextJourney() {
        Project project = *app.state().projects().activeProject();
        project.projectType = ProjectType::ancient;
        app.state().projects().updateProject(project);
        take.verseMarkers = test::makeMarkers(3);
        take = app.addTake(take);
        app.state().takes().focus().openVerseTextForRecording(test::makePericope(), take,
                                                              u"back_translation"_s);
        std::ignore = app->find(u"Play all"_s);
    }

    TextField& field(int index) { return *app->all<TextField>().at(index); }
    QStringList shownTexts() { return {field(0).text(), field(1).text(), field(2).text()}; }

    void choose(const QStringList& menuPath, const QString& expectedMessage) {
        app->click(u"More"_s);
        for (const QString& name : menuPath) {
            app->click(name);
        }
        EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == expectedMessage; }))
            << app.snackBarText().toStdString();
        app.context().ui.snackBars.clear();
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

TEST_F(SectionTextJourney, ExportedTextsComeBackTheSameInBothFormats) {
    const QStringList texts{u"God loved the world"_s, u"He did not send him to judge"_s,
                            u"Whoever trusts is free"_s};
    for (int index = 0; index < texts.size(); ++index) {
        app->fill(field(index), texts.at(index));
    }
    const std::tuple<QString, QString, QByteArray> formats[] = {
        {u"Plain text"_s, u".txt"_s, "JHN 3:16\tGod loved the world"},
        {u"USFM"_s, u".usfm"_s, "\\v 16 God loved the world"}};
    for (const auto& [format, extension, line] : formats) {
        const QString path = app.profile.outsidePath(u"texts"_s + extension);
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
        ASSERT_EQ(shownTexts(), QStringList(3));
        app.fileDialogs.filesToPick = {{path}};
        choose({u"Import text"_s, u"From file"_s}, u"Imported 3 filled, 0 added, 0 skipped"_s);
        EXPECT_EQ(shownTexts(), texts);
    }
    saveAndReturn();
    EXPECT_EQ(shownTexts(), texts);
}

TEST_F(SectionTextJourney, ASelectedVerseIsHeardAndPlaybackReturnsToItsStart) {
    test::Listener listener;
    app->click(u"17"_s);
    app->click(u"Play all"_s);
    ASSERT_TRUE(test::waitUntil([&] { return listener.hasHeardSound(); }));
    const auto heard = test::lengthOf(listener.heardUntilQuiet());
    EXPECT_GT(heard, std::chrono::seconds(2));
    EXPECT_LT(heard, std::chrono::seconds(5));
    EXPECT_TRUE(app->waitFor(u"0:03 / 0:10"_s));
}

#ifdef ORVEL_HAS_POCKETSPHINX

TEST_F(SectionTextJourney, DictatedWordsFollowTheTypedOnes) {
    const SpeechRecognizer& recognizer = app.context().speech.recognizer();
    app->fill(field(0), u"Typed"_s);
    app->click(u"Voice typing"_s);
    ASSERT_TRUE(test::waitUntil([&] { return recognizer.isListening(); }));
    test::await(test::playIntoMicrophone(u"/usr/share/pocketsphinx/test/data/librivox/"
                                         u"sense_and_sensibility_01_austen_64kb-0920.wav"_s));
    ASSERT_TRUE(test::waitUntil([&] { return field(0).text().contains(u"respectable"_s); }))
        << field(0).text().toStdString();
    saveAndReturn();
    EXPECT_TRUE(field(0).text().startsWith(u"Typed "_s));
    EXPECT_TRUE(field(0).text().contains(u"respectable"_s));
}

#endif

} // namespace
} // namespace orvel
