#include "app/app_scope.h"
#include "services/key_terms/term_audio_folders.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/platform/temp_profile.h"
#include "utils/literals.h"
#include "views/key_terms/key_terms_context.h"
#include "views/understand_terms/term_sheets.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(TermSheets, ATermPlaysOnlyWebAudioAndFilesOfTheInstalledContent) {
    test::TestApp app;
    const AppScope& scope = app.context();
    const TermSheetServices services{.app = scope.keyTerms,
                                     .tts = scope.speech.sharedRuntimeInstance(),
                                     .connectivity = scope.understand.referencePlayer.connectivity,
                                     .contentCache = scope.contentCache};
    const KeyTermSheetOptions options = keyTermSheetOptions(services);
    const QString root = scope.keyTerms.termAudioFolders.resourceRoot();
    const QString installed =
        test::makeFile(root + u"/content_bundles/ofxguide/eng/41/audio/t101.m4a"_s);
    const QString elsewhere = test::makeFile(app.profile.outsidePath(u"t101.m4a"_s));
    const std::pair<QString, bool> cases[] = {
        {u"https://media.example/terms/t101.mp3"_s, true},
        {installed, true},
        {elsewhere, false},
        {root + u"/../t101.m4a"_s, false},
        {u"content_bundles/ofxguide/eng/41/audio/t101.m4a"_s, false},
    };
    for (const auto& [address, plays] : cases) {
        EXPECT_EQ(options.audioSource(address).has_value(), plays) << address.toStdString();
    }
}

} // namespace
} // namespace orvel
