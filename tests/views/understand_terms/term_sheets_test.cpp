/*
 * Checks what the sheets for terms and articles share: cleaned titles, the audio addresses a term
 * may play, and the reading settings behind a sheet. The tests that need an app take their
 * services from the scope of a TestApp, so a change made through a sheet can be read back from
 * that app's own settings store. The TestApp is declared first in them, because the scope,
 * services and contexts are drawn from it.
 */
#include "app/app_scope.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/key_terms/term_audio_folders.h"
#include "services/playback/playback_services.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/key_terms/key_terms_context.h"
#include "views/understand_terms/term_sheet_context.h"
#include "views/understand_terms/term_sheets.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TermSheetServices termSheetServicesOf(const AppScope& scope) {
    return {.app = scope.keyTerms,
            .tts = scope.speech.sharedRuntimeInstance(),
            .connectivity = scope.understand.referencePlayer.core.connectivity,
            .contentCache = scope.contentCache};
}

// An article's title or a term's name comes from installed content: the sheet keeps a few lines of
// it, and no override in it turns the title around.
TEST(TermSheets, TitlesKeepAFewLinesAndNoOverride) {
    // U+202E begins a right-to-left override and U+202C ends it. Both are dropped, and the letters
    // between them keep their stored order.
    EXPECT_EQ(termSheetTitle(u"\u202Eecarg\u202C of God"_s), u"ecarg of God"_s);
    // An override before 600,000 characters: the title has to lose the mark and still be cut below
    // 1,000.
    const QString title = termSheetTitle(u"\u202E"_s + u"Grace "_s.repeated(100'000));
    EXPECT_TRUE(title.startsWith(u"Grace Grace"_s));
    EXPECT_LT(title.size(), 1'000);
}

TEST(TermSheets, ATermPlaysOnlyWebAudioAndFilesOfTheInstalledContent) {
    test::TestApp app;
    const AppScope& scope = app.context();
    const TermSheetServices services = termSheetServicesOf(scope);
    const KeyTermSheetOptions options = keyTermSheetOptions(services);
    const QString root = scope.keyTerms.termAudioFolders.resourceRoot();
    const QString installed =
        test::makeFile(root + u"/content_bundles/ofxguide/eng/41/audio/t101.m4a"_s);
    // The file exists, so its refusal comes from where it lies and not from its absence.
    const QString elsewhere = test::makeFile(app.profile.outsidePath(u"t101.m4a"_s));
    // The fourth address begins with the root as text but steps out of it, and the fifth names the
    // installed file by a relative path. Both are refused.
    const std::pair<QString, bool> cases[] = {
        {u"https://media.example/terms/t101.mp3"_s, true},
        {installed, true},
        {elsewhere, false},
        {root + u"/../t101.m4a"_s, false},
        {u"content_bundles/ofxguide/eng/41/audio/t101.m4a"_s, false},
    };
    for (const auto& [address, plays] : cases) {
        EXPECT_EQ(options.audio.audioSource(address).has_value(), plays) << address.toStdString();
    }
}

TEST(TermSheets, AGlossarySheetStepsTheStoredRateAndTheTextChoiceOfItsOwnKind) {
    test::TestApp app;
    const AppScope& scope = app.context();
    const TermSheetServices services = termSheetServicesOf(scope);
    SettingsStore& settings = app.state().settings();
    using enum PlaybackTextContentType;
    const TermSheetContext context =
        termSheetContext(services, u"projectKeyTerm:source:7"_s, dictionary);
    TermSheetReading& reading = *context.reading;

    const double before = settings.ttsSpeechRate();
    EXPECT_EQ(reading.speechRate(), before);
    test::await(reading.cycleSpeechRate());
    EXPECT_NE(settings.ttsSpeechRate(), before);
    EXPECT_EQ(reading.speechRate(), settings.ttsSpeechRate());

    const bool shown = settings.showPlaybackText(dictionary);
    // Read beforehand to show below that a dictionary sheet's toggle leaves the choice for key
    // terms as it was.
    const bool keyTermShown = settings.showPlaybackText(keyTerm);
    ASSERT_EQ(reading.showsText(), shown);
    ASSERT_TRUE(context.textToggle());
    // The toggle is handed out as a callable that may be empty, so it is checked before the second
    // parentheses call it.
    context.textToggle()();
    EXPECT_EQ(settings.showPlaybackText(dictionary), !shown);
    EXPECT_EQ(reading.showsText(), !shown);
    EXPECT_EQ(settings.showPlaybackText(keyTerm), keyTermShown);

    // Without a host's choice the text always shows and offers no toggle.
    const TermSheetContext plain{.tts = services.tts,
                                 .coordinator = scope.keyTerms.playback.coordinator()};
    EXPECT_EQ(plain.reading->showsText(), std::nullopt);
    EXPECT_FALSE(plain.textToggle());
}

} // namespace
} // namespace orvel
