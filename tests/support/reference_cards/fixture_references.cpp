/*
 * Unpacks four fixture bundles, reads them back through the content services and copies what those
 * give into reference records. The steps build on each other: the bundles must be on disk before
 * the services load, and the terms accepted before the app-only passage is looked up. The takes
 * borrow the audio file of the first passage's first segment. An address is mapped to a bundle
 * file by the same PUBLISHER/LANGUAGE/BOOK folders that the unpacking creates.
 */
#include "support/reference_cards/fixture_references.h"

#include "models/content_text/html_text.h"
#include "services/content/end_user_terms.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/content/fixture_content.h"
#include "support/readers/installed_readers.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QFile>

namespace orvel::test {
namespace {

// Book 41, chapter 1, verses 1 to 8. The scripture, guide and note lookups share it, so their
// references belong to one passage.
const QString mark1 = u"41001001-41001008"_s;

// Folder entries are skipped because each file's own path creates the folders it needs; a file
// that is already there is overwritten.
void extractBundle(const QString& zipPath, const QString& folder) {
    ZipReader reader(zipPath);
    for (const ZipEntry& entry : reader.entries()) {
        if (!entry.isFile) {
            continue;
        }
        const QString path = folder + u'/' + entry.name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(reader.read(entry, entry.size));
        }
    }
}

} // namespace

// Only an address that starts with https is mapped; anything else, such as a take's path, comes
// back unchanged, so a path that was mapped once can pass through again.
QString installedChapterAudio(const QString& bundlesFolder, const QString& address) {
    if (!address.startsWith(u"https://")) {
        return address;
    }
    // ".../bible/PUBLISHER/LANGUAGE/BOOK/NAME.mp3" is "PUBLISHER/LANGUAGE/BOOK/audio/NAME.m4a".
    const QStringList parts = address.split(u'/');
    // For parts ending in ofxbible, eng, 41 and ch1.mp3 the name is ch1, and the three parts
    // before the file name give ofxbible/eng/41. The result is ofxbible/eng/41/audio/ch1.m4a below
    // the bundles folder.
    const QString name = QFileInfo(parts.value(parts.size() - 1)).completeBaseName();
    return bundlesFolder + u'/' + parts.mid(parts.size() - 4, 3).join(u'/') + u"/audio/"_s + name +
           u".m4a"_s;
}

FixtureReferences installFixtureReferences(PreferenceStore& preferences, const AppFolders& folders,
                                           EndUserTermsStore& terms, const QString& bundles) {
    extractBundle(fixtureBundle(u"ofxbible-eng-41"_s), bundles + u"/ofxbible/eng/41"_s);
    extractBundle(fixtureBundle(u"ofxlocked-eng-43"_s), bundles + u"/ofxlocked/eng/43"_s);
    extractBundle(fixtureBundle(u"ofxguide-eng-41"_s), bundles + u"/ofxguide/eng/41"_s);
    extractBundle(fixtureBundle(u"ofxotn-eng-41"_s), bundles + u"/ofxotn/eng/41"_s);

    ResourceStorageState storage;
    // The app-only edition serves only once its terms are accepted.
    await(terms.accept());
    InstalledReaders readers(preferences, folders, storage, terms);
    BibleService& bibles = readers.bible;
    FiaContentService& guides = readers.guides;
    await(bibles.reload());
    await(guides.initialize(u"eng"_s));
    OtnContentService notes{readers.dependencies()};
    await(notes.initialize(u"eng"_s));
    std::ignore = readers.walksEnded();

    FixtureReferences references;
    const ScripturePassage mark = *bibles.findPassage(mark1);
    // If the passage had no audio segments, `value(0)` would yield a default one instead of
    // failing.
    references.scripture = {.type = ReferenceKind::scripture,
                            .sourceId = mark.translation,
                            .label = mark.reference,
                            .audioUrl = mark.audioSegments.value(0).audioUrl,
                            .passage = mark,
                            .translationInfo = bibles.translationInfo(mark.translation)};
    const ScripturePassage john = *bibles.findPassage(u"43001001-43001005"_s);
    // `audioUrl` is left unset, which makes this the scripture reference without audio.
    references.appOnlyScripture = {.type = ReferenceKind::scripture,
                                   .sourceId = john.translation,
                                   .label = john.reference,
                                   .passage = john,
                                   .translationInfo = bibles.translationInfo(john.translation)};

    const FiaPericope guide = *guides.findForPericope({.indexReference = mark1});
    // The index must lie within `textSteps`. Beyond the end of `audioMp3`, a step asked for as
    // recorded gets no address; with `recorded` false it gets none even if the guide has a
    // recording.
    const auto step = [&](qsizetype index, bool recorded) {
        ReferenceAudio reference{.type = ReferenceKind::fiaStep,
                                 .sourceId = FiaContentService::stepSourceId(guide, index),
                                 .label = guide.textSteps.at(index).title,
                                 .step = guide.textSteps.at(index),
                                 .contentLanguage = u"eng"_s};
        if (recorded && index < guide.audioMp3.size()) {
            reference.audioUrl = guides.resolveVideoUrl(guide.audioMp3.at(index));
        }
        return reference;
    };
    references.recordedStep = step(0, true);
    references.readStep = step(1, false);

    const OtnNote note = notes.findNotesForPassage(mark1).value(0);
    // Both forms of the note are kept: the markup, and plain text made with the same language and
    // script setting that the reference carries.
    references.note = {.type = ReferenceKind::otn,
                       .sourceId = u"eng:"_s + note.indexReference,
                       .label = note.title,
                       .speakableText =
                           htmlToPlainText(note.content, {.contentLanguage = u"eng"_s,
                                                          .dropOriginalScripts = true}),
                       .html = note.content,
                       .contentLanguage = u"eng"_s,
                       .dropOriginalScripts = true};

    const QString takeAudio = installedChapterAudio(bundles, mark.audioSegments.value(0).audioUrl);
    TranslationRecording take;
    take.id = u"rec_1700000000000"_s;
    take.label = u"Take 2"_s;
    take.filePath = takeAudio;
    take.durationMs = 6000;
    // Over 6000 ms this gives verse 1 from 0 to 2500, verses 2 and 3 together up to 4500, and
    // verse 4 to the end. The last one has a transcription in place of a back translation.
    take.verseMarkers = {
        {.verseStart = 1,
         .positionMs = 0,
         .backTranslation = u"This is how the good news starts."_s},
        {.verseStart = 2,
         .verseEnd = 3,
         .positionMs = 2500,
         .backTranslation = u"A messenger goes ahead to prepare the way."_s},
        {.verseStart = 4, .positionMs = 4500, .transcription = u"John baptised in the desert."_s}};
    references.take = {.type = ReferenceKind::recording,
                       .sourceId = take.id,
                       .label = *take.label,
                       .audioUrl = takeAudio,
                       .recording = take};
    // The copy keeps the file, label and duration; only the id and the markers differ, and these
    // markers carry no text.
    TranslationRecording sourceTake = take;
    sourceTake.id = u"rec_1700000000001"_s;
    sourceTake.verseMarkers = {{.verseStart = 1, .positionMs = 0},
                               {.verseStart = 2, .positionMs = 3000}};
    references.source = {.type = ReferenceKind::source,
                         .sourceId = sourceTake.id,
                         .label = u"Source"_s,
                         .badgeLabel = u"Hausa source"_s,
                         .subtitle = u"Mark 1:1–8 · read by Musa"_s,
                         .audioUrl = takeAudio,
                         .recording = sourceTake};
    references.audioOnly = {.type = ReferenceKind::fiaStep,
                            .sourceId = u"intro"_s,
                            .label = u"Introduction to Mark"_s,
                            .audioUrl = takeAudio};
    return references;
}

} // namespace orvel::test
