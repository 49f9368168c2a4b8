/*
 * Fills a profile with one project and a chosen number of takes, comments and key terms, written
 * through the application's own stores. Takes and key terms are dealt out over the chapters in
 * turn, and comments over the takes, starting again from the first when the list runs out. Ids,
 * texts and waveforms follow from running numbers, so the same size yields the same content. The
 * state must have loaded before anything is added and must be flushed before it goes away.
 */
#include "bench/profile/generated_profile.h"

#include "platform/preferences/preference_store.h"
#include "providers/comments/comment_store.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "scripture/index_reference.h"
#include "scripture/versification.h"
#include "utils/files.h"
#include "utils/text.h"

#include <QRandomGenerator>

namespace orvel::bench {
namespace {

constexpr int waveformSamples = 12'000;
constexpr int markersPerTake = 10;
// One sample stands for 100 ms, so 12,000 samples make a take of 1,200,000 ms, or twenty minutes.
constexpr qint64 takeDurationMs = waveformSamples * 100;
// The project, its takes and its key terms are tied together by this id, so all of them must use
// the same one.
const auto projectId = u"whole-bible"_s;

QList<IndexRange> allChapters() {
    QList<IndexRange> chapters;
    for (int book = 1; book <= bookCount; ++book) {
        for (int chapter = 1; chapter <= staticChapterCount(book); ++chapter) {
            // A range runs from the key of the chapter's first verse to that of its last, in order
            // of book and chapter. Callers index the list by remainder, so it must not be empty.
            chapters.append({VerseAddress{book, chapter, 1}.key(),
                             VerseAddress{book, chapter, staticVerseCount(book, chapter)}.key()});
        }
    }
    return chapters;
}

Waveform waveform(int seed) {
    // The take's number is the seed, so take 7 gets the same samples in every run while other
    // takes get their own.
    QRandomGenerator random(seed);
    QList<double> samples(waveformSamples);
    std::ranges::generate(samples, [&random] { return random.generateDouble(); });
    return Waveform(samples);
}

QList<TranslationVerseMarker> markers(int takeNumber) {
    QList<TranslationVerseMarker> result;
    for (int verse = 1; verse <= markersPerTake; ++verse) {
        const QString text = u"Verse %1 of take %2, as the team told it again in their own words "
                             u"so that a visitor can follow what was said."_s.arg(verse)
                                 .arg(takeNumber);
        result.append({.verseStart = verse,
                       .positionMs = (verse - 1) * takeDurationMs / markersPerTake,
                       .backTranslation = text});
    }
    return result;
}

QString makeAudioFile(const AppFolders& folders, const QString& takeId) {
    const QString folder = folders.orvelApplicationSupportDirectory() + "/recordings/"_L1 + takeId;
    ensureFolder(folder);
    QFile file(folder + "/final_output.m4a"_L1);
    // The file must exist because the take stores its path, but its five bytes are not playable
    // audio. A failed open or write throws, so no take is added for it.
    if (!file.open(QFile::WriteOnly) || file.write("audio") < 0) {
        throw FileError(file.fileName(), file.errorString());
    }
    return file.fileName();
}

void addTakes(OrvelAppState& state, const AppFolders& folders, int count, const QString& author) {
    const QList<IndexRange> chapters = allChapters();
    for (int number = 0; number < count; ++number) {
        const IndexRange chapter = chapters[number % chapters.size()];
        const QString id = generatedTakeId(number);
        state.takes().addRecording({
            .id = id,
            .projectId = projectId,
            .pericopeId = "chapter-"_L1 + zeroPadded(chapter.start / verseKeyChapterUnit, 5),
            .filePath = makeAudioFile(folders, id),
            .durationMs = takeDurationMs,
            .orderIndex = static_cast<int>(number / chapters.size()),
            .indexReference = chapter.indexReference(),
            .waveformSamples = waveform(number),
            .waveformEnvelopeKnown = true,
            .verseMarkers = markers(number),
            .authorFingerprint = author,
        });
    }
}

void addComments(OrvelAppState& state, ProfileSize size, const QString& author) {
    for (int number = 0; number < size.comments; ++number) {
        state.comments().addRefineComment({
            .id = u"comment-%1"_s.arg(number),
            .recordingId = generatedTakeId(number % size.takes),
            .authorFingerprint = author,
            .text = u"The elders would say this part more gently. Could we try it again?"_s,
        });
    }
}

void addKeyTerms(OrvelAppState& state, int count) {
    const QList<IndexRange> chapters = allChapters();
    QList<ProjectKeyTerm> terms;
    for (int number = 0; number < count; ++number) {
        const IndexRange chapter = chapters[number % chapters.size()];
        terms.append({.id = u"term-%1"_s.arg(number),
                      .term = {.label = u"Term %1"_s.arg(number)},
                      .translation = {.text = u"Rendering %1"_s.arg(number)},
                      .handPassageRefs = {{chapter.start, chapter.end}}});
    }
    // The terms are gathered first and handed over in one save, not one save per term.
    state.keyTerms().saveProjectKeyTerms(terms, projectId);
}

} // namespace

AppFolders foldersIn(const QString& root) {
    return AppFolders(
        {.profile = root + "/profile"_L1, .systemTemporary = root, .documents = root});
}

void generateProfile(const AppFolders& folders, ProfileSize size, const QString& author) {
    PreferenceStore preferences(folders.preferencesPath());
    SensitiveAssetService assets;
    const SystemClock clock;
    // The state is built on the preferences, folders, assets and clock, so they are declared
    // before it and outlive it.
    OrvelAppState state(preferences, folders, assets, clock);
    QCoro::waitFor(state.initialLoadComplete());

    state.projects().createProject({.id = projectId,
                                    .name = u"Whole Bible"_s,
                                    .projectType = ProjectType::ancient,
                                    .creatorFingerprint = author});
    addTakes(state, folders, size.takes, author);
    addComments(state, size, author);
    addKeyTerms(state, size.keyTerms);
    // The wait lets the stores finish saving before the state is destroyed at the end of the
    // function; a failed save throws, so no half-written profile is measured.
    if (!QCoro::waitFor(state.flush())) {
        throw std::runtime_error("The generated profile could not be saved");
    }
}

QString generatedTakeId(int number) {
    // Comments find their take, and takes their audio folder, through this id, so its form is kept
    // in one place.
    return u"rec_%1"_s.arg(number);
}

} // namespace orvel::bench
