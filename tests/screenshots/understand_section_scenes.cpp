/*
 * Pictures four sections of the study tab (scripture, study guides, notes, and the guides' media)
 * in one scroll column, without the tab around them. A gallery object builds the data from fixture
 * references, and the scene fills its table of playback states before it creates a section. The
 * sections read those states through lookups that capture the gallery by reference, so the key
 * under which a state is stored decides which card appears open or paused. After the pictures of
 * the column, the scene opens an image and a video offline, then the same video on a metered
 * connection.
 */
#include "app/app_scope.h"
#include "providers/settings/settings_store.h"
#include "screenshots/scene.h"
#include "services/playback/playback_services.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/speech/speech_services.h"
#include "services/speech/tts_service.h"
#include "support/reference_cards/fixture_references.h"
#include "support/reference_cards/unpressed_section_actions.h"
#include "support/waiting.h"
#include "views/audio_cards/card_buttons.h"
#include "views/kit/layout/scroll_column.h"
#include "views/understand/notes_section.h"
#include "views/understand/scripture_section.h"
#include "views/understand/study_guide_media_section.h"
#include "views/understand/study_guide_section.h"

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// The study tab's sections by themselves, over the fixture content, with a passage paused in its
/// middle, a recorded step open and a note open.
struct SectionsGallery {
    // Waits for the speech service to initialise, then derives three guides and two notes cards
    // from the installed references. Both step references must hold a step, because their values
    // are dereferenced here.
    explicit SectionsGallery(TestApp& app)
        : scope(app.context()),
          tts(scope.speech.sharedRuntimeInstance()),
          references(installFixtureReferences(scope.preferences, scope.folders,
                                              scope.contentTerms.endUserTerms,
                                              app.profile.supportPath(u"content_bundles"_s))) {
        std::ignore = await(tts.initialize(u"en-US"_s));
        // The key is split at its colons: the first field is the language, and what lies between
        // the first and last fields is the guide's id. A key a:b:c:d gives language a and id b:c.
        // Taking both from the key keeps the guide in line with the state that the scene stores
        // under that same key.
        const QString stepKey = references.recordedStep.sourceId;
        // There are two text steps but one audio entry, so step 0 has a recording and step 1 has
        // none. The scene relies on this order when it opens step 1 for its read-aloud bar.
        guide = {.id = stepKey.section(u':', 1, -2),
                 .language = stepKey.section(u':', 0, 0),
                 .title = u"Mark 1:1-8"_s,
                 .indexReference = u"41001001-41001008"_s,
                 .audioMp3 = {references.recordedStep.audioUrl.value_or(QString())},
                 .textSteps = {*references.recordedStep.step, *references.readStep.step},
                 .maps = {{.title = u"Judea and the Jordan"_s,
                           .imageUrl = u"https://media.example/judea.png"_s}},
                 .images = {{.title = u"The wilderness"_s,
                             .imageUrl = u"https://media.example/wilderness.jpg"_s}},
                 .videos = {{.title = u"John in the desert"_s,
                             .videoUrl = u"https://media.example/john.mp4"_s}}};
        // Copied from the finished guide, so it keeps the steps, maps, images and passage
        // reference. It differs in id, language and title, and has no videos.
        FiaPericope french = guide;
        french.id = u"fr-mark-1"_s;
        french.language = u"fra"_s;
        french.title = u"Marc 1:1-8"_s;
        french.videos.clear();
        // A second passage of the same language, so that each shows its reference.
        FiaPericope next{.id = guide.id + u"-next"_s,
                         .language = guide.language,
                         .title = u"Mark 1:9-11"_s,
                         .indexReference = u"41001009-41001011"_s,
                         .textSteps = {*references.readStep.step}};
        guides = {guide, next, french};

        const ReferenceAudio& note = references.note;
        NotesCardSpec spec{.reference = note,
                           .title = note.label,
                           .html = note.html,
                           .accent = notesAccent(NotesKind::translatorNotes),
                           .locale = u"en-US"_s,
                           .contentLanguage = note.contentLanguage,
                           .plainText = note.speakableText.trimmed()};
        // Repeats the text of the first card under another title. The suffix on the source id
        // keeps the two references distinct.
        NotesCardSpec second = spec;
        second.reference.sourceId += u"-2"_s;
        second.title = u"Mark 1:4–5"_s;
        notes = {spec, second};
    }

    // Declared first because members are initialised in declaration order, and the speech service
    // and the references are both obtained through it.
    const AppScope& scope;
    TtsService& tts;
    FixtureReferences references;
    FiaPericope guide;
    QList<FiaPericope> guides;
    QList<NotesCardSpec> notes;
    // How each card should look, by its key. The lookups read it with value(), so a key that was
    // never stored gives a default state and reading adds no entry.
    QHash<QString, PreservedPlaybackState> states;
};

const Scene sections("understand-sections", [](TestApp& app, const Shoot& shoot) {
    UnpressedSectionActions unpressed;
    SectionsGallery gallery(app);
    const AppScope& scope = gallery.scope;
    const UnderstandConditions conditions{.uiLanguage = scope.l10n().localeName(),
                                          .showStudyGuideText = true,
                                          .showNotesText = true,
                                          .hasVoices = true};
    // Stands in for live playback: view states come from the gallery, reading aloud is idle, and a
    // voice is reported for whichever language is asked about, French included.
    CardPlaybackLookups cards{
        .viewState = [&](const QString& key) { return gallery.states.value(key); },
        .readAloud = [](const QString&, const QString&) { return InlineReadingState(); },
        .isLiveReadAloud = [](const QString&, const QString&) { return false; },
        .hasVoice = [](const QString&) { return true; }};
    const ScripturePassage passage = *gallery.references.scripture.passage;
    // Must be put together exactly as in the playback lookup given to the scripture section below.
    // If the two differed, that lookup would miss the paused state and return a default one.
    const QString scriptureKey = u"scripture:"_s + passage.translation + u':' + passage.reference;
    gallery.states[scriptureKey] = {.playerState = PlayerState::paused,
                                    .position = 9s,
                                    .duration = passage.totalDuration(),
                                    .isExpanded = true};
    gallery.states[gallery.references.recordedStep.sourceId] = {.isExpanded = true};
    // A step without a recording, open on its read-aloud bar.
    gallery.states[fiaStepReference(gallery.guide, 1).sourceId] = {.isExpanded = true};

    auto* scripture = new ScriptureSection(
        scope.ui, scope.clock,
        [&](const ScripturePassage& shown) {
            return ScripturePlayback{.view =
                                         gallery.states.value(u"scripture:"_s + shown.translation +
                                                              u':' + shown.reference),
                                     .totalMs = shown.totalDuration().count()};
        },
        unpressed);
    scripture->setEntries(
        {{.passage = passage, .translationInfo = gallery.references.scripture.translationInfo}});
    // Steps take their view from the same table of states, and each audio file is reported as
    // cached, so no step is presented as waiting for a download.
    auto* studyGuides = new StudyGuideSection(
        scope.ui, gallery.tts, scope.content.guides,
        {.cards = cards,
         .playback =
             [&](const QString& key) { return StepPlayback{.view = gallery.states.value(key)}; },
         .isCached = [](const QString&) { return true; }},
        unpressed);
    studyGuides->setPericopes(gallery.guides);
    auto* notes =
        new NotesSection(scope.ui, gallery.tts, NotesKind::translatorNotes, cards, unpressed);
    notes->setCards(gallery.notes);
    auto* media = new StudyGuideMediaSection(
        scope.ui, {.guides = scope.content.guides,
                   .cache = scope.contentCache,
                   .screenWake = scope.screenWake,
                   .coordinator = scope.understand.referencePlayer.core.playback.coordinator(),
                   .resourceRoot = [] { return std::optional<QString>(); }});
    media->setPericopes(gallery.guides);
    scripture->setConditions(conditions);
    studyGuides->setConditions(conditions);
    notes->setConditions(conditions);
    // Offline, so that the pictures and videos of the fixture reach for nothing.
    UnderstandConditions offline = conditions;
    // Changed on a copy, so the other three sections keep the conditions they were given above.
    offline.online = false;
    media->setConditions(offline);
    auto* list = new ScrollColumn({.padding = {0, 8}, .spacing = 8, .maxWidth = readingWidth},
                                  {scripture, studyGuides, notes, media});
    app.show(list);
    app->settle();
    shoot(u"understand-sections"_s);

    // Notes cards are made as they scroll into view.
    list->scrollToEnd();
    // The wait has to come before the click, since the expand button belongs to a card and
    // findChild has nothing to return until one is made.
    std::ignore = waitUntil([&] { return !notes->madeCardKeys().isEmpty(); });
    app->click(*notes->findChild<ExpandCollapseButton*>());
    app->settle();
    // The callback scrolls to the end again for each size pictured, because another width can
    // change the height of the column.
    shoot(u"understand-sections-end"_s, [&] { list->scrollToEnd(); });

    // The list joins one map and one image, so index 1 is the wilderness image and index 0 would
    // be the map. The media section still has its offline conditions here.
    media->showPictures(gallery.guide.maps + gallery.guide.images, 1);
    app->settle();
    shoot(u"understand-picture-offline"_s);
    // Closes the picture, so that the video opens from the column again.
    app->goBack();
    media->showVideos(gallery.guide.videos, 0);
    app->settle();
    shoot(u"understand-video"_s);
    app->goBack();

    // On a metered connection a video that is not downloaded asks first, and fetches nothing yet.
    UnderstandConditions metered = conditions;
    // Starts from the first conditions and not from the offline copy, so that being metered is the
    // one difference. It has to be set before the video is shown.
    metered.unmetered = false;
    media->setConditions(metered);
    media->showVideos(gallery.guide.videos, 0);
    app->settle();
    shoot(u"understand-video-metered"_s);
    app->goBack();
});

} // namespace
} // namespace orvel::test
