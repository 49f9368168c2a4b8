#include "providers/settings/settings_store.h"
#include "screenshots/scene.h"
#include "services/speech/speech_services.h"
#include "services/speech/tts_service.h"
#include "support/reference_cards/reference_card_gallery.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "views/kit/layout/scroll_column.h"
#include "views/reference_cards/translation_badge.h"

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// What a walk needs to find its players again: the references are the keys for playerOf, and the
// gallery is a widget that the application shows, so it is referred to and not owned here.
struct ShownGallery {
    FixtureReferences references;
    ReferenceCardGallery& gallery;
};

ShownGallery showGallery(TestApp& app) {
    const AppScope& scope = app.context();
    // Playback text is switched on for these four types before the gallery exists, so that its
    // cards are built with their text showing.
    for (const auto type : {PlaybackTextContentType::scripture, PlaybackTextContentType::fia,
                            PlaybackTextContentType::otn, PlaybackTextContentType::recording}) {
        scope.state.settings().setShowPlaybackText(type, true);
    }
    TtsService& tts = scope.speech.sharedRuntimeInstance();
    std::ignore = await(tts.initialize(u"en-US"_s));
    // The fixtures are installed under the same content_bundles path that the gallery is given
    // below. If the two differed, the cards would look for their bundles in the wrong folder.
    FixtureReferences references =
        installFixtureReferences(scope.preferences, scope.folders, scope.contentTerms.endUserTerms,
                                 app.profile.supportPath(u"content_bundles"_s));
    auto& gallery = app.show(
        new ReferenceCardGallery({.terms = scope.contentTerms,
                                  .clock = scope.clock,
                                  .tts = tts,
                                  .network = app.network,
                                  .bundlesFolder = app.profile.supportPath(u"content_bundles"_s)},
                                 references));
    return {references, gallery};
}

const Scene cards("reference-cards", [](TestApp& app, const Shoot& shoot) {
    auto [references, gallery] = showGallery(app);
    app->settle();
    shoot(u"reference-cards"_s);

    ReferenceAudioPlayerController& scripture = gallery.playerOf(references.scripture).controller();
    // Play, pause, then seek: with playback halted first, the position stays at 9 s and the
    // picture does not depend on how long the walk took.
    await(scripture.runPlayAction());
    await(scripture.transport().togglePlayPause());
    await(scripture.transport().seekAbsolute(9s));
    app->settle();
    shoot(u"reference-cards-scripture-paused"_s);

    ReferenceAudioPlayerController& note = gallery.playerOf(references.note).controller();
    await(note.runInlinePlayAction({.text = references.note.speakableText.trimmed()}));
    app->settle();
    const QStringList words = references.note.speakableText.split(u' ', Qt::SkipEmptyParts);
    // The scripted engine is told which word it has got to, as no real voice is speaking. The
    // middle is size / 2, so nine words give index 4, the fifth; value() yields an empty string
    // for an empty list where an index would be out of bounds.
    app.speech.engine->reach(words.value(words.size() / 2));
    app->settle();
    // Revealed anew after each change of size, since the cards' heights change with the width, and
    // in zero milliseconds so that no picture catches the scroll under way.
    shoot(u"reference-cards-note-reading"_s, [&] {
        gallery.findChild<ScrollColumn*>()->reveal(gallery.playerOf(references.note), 0.1,
                                                   std::chrono::milliseconds(0));
    });
    // Ends the reading before other cards are opened, with the text trimmed just as it was for the
    // start.
    await(note.inlineReading().toggle({.text = references.note.speakableText.trimmed()}));

    for (const ReferenceAudio* reference : {&references.recordedStep, &references.readStep,
                                            &references.take, &references.appOnlyScripture}) {
        await(gallery.playerOf(*reference).controller().setExpanded(true));
    }
    app->settle();
    shoot(u"reference-cards-open"_s, [&] {
        gallery.findChild<ScrollColumn*>()->reveal(gallery.playerOf(references.recordedStep), 0.0,
                                                   std::chrono::milliseconds(0));
    });

    // The older layout of the recording tab, one take open and a source paused in its middle.
    await(gallery.playerOf(references.take, false).controller().setExpanded(true));
    // The second argument picks the older layout. A reference can have a player in both, as the
    // take does, so it has to be passed at each lookup of an older one.
    ReferenceAudioPlayerController& source =
        gallery.playerOf(references.source, false).controller();
    await(source.runPlayAction());
    await(source.transport().togglePlayPause());
    await(source.transport().seekAbsolute(3500ms));
    app->settle();
    shoot(u"reference-cards-recording-tab"_s,
          [&] { gallery.findChild<ScrollColumn*>()->scrollToEnd(); });

    app->click(*gallery.playerOf(references.appOnlyScripture).findChild<TranslationBadge*>());
    app->settle();
    shoot(u"reference-copyright-app-only"_s);
    app->goBack();
    app->click(*gallery.playerOf(references.scripture).findChild<TranslationBadge*>());
    app->settle();
    shoot(u"reference-copyright-open"_s);
    app->goBack();
});

} // namespace
} // namespace orvel::test
