// Installs the input as the "notes.json" of a translator-notes or a translation-notes bundle.
// Whatever it holds, the reader loads without failing and finds, groups and labels the notes of
// any passage that the notes name.

#include "fuzz/readers/reader_fuzzing.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"

#include <cstdint>

namespace {

using namespace orvel;

// Writes one input as the notes of an installed bundle, then loads it through one of two services
// and looks up notes for the three ranges here: eight verses, all of book 41, and books 01 to 66.
// Results are thrown away, so a run fails only by crashing, throwing or hanging. The install is
// shared by every run and must be settled before the next.
const QStringList passages{u"41001001-41001008"_s, u"41001001-41999999"_s, u"01001001-66999999"_s};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::ReaderInstall& install = fuzzing::ReaderInstall::instance();
    // The first byte picks the service: even means translator notes, odd translation notes. An
    // empty input gives choice 0 and an empty notes.json.
    const auto [choice, input] = fuzzing::splitChoice(data, size, 2);
    const bool translatorNotes = choice == 0;
    const QString folder = translatorNotes ? u"ofxotn/eng/41/"_s : u"ofxtn/eng/41/"_s;
    const QByteArray type = translatorNotes ? "translator_notes" : "translation_notes";
    install.install({{folder + u"manifest.json"_s, "{\"contentType\": \"" + type + "\"}"},
                     {folder + u"notes.json"_s, input}});
    if (translatorNotes) {
        OtnContentService notes(install.dependencies());
        test::await(notes.initialize(u"eng"_s));
        for (const QString& passage : passages) {
            const QList<OtnNote> found = notes.findNotesForPassage(passage);
            // Each note's own reference is looked up too, which reaches passages that the fixed
            // ranges don't spell.
            for (const OtnNote& note : found) {
                std::ignore =
                    groupOtnNotesBySection(notes.findNotesForPassage(note.indexReference));
            }
            std::ignore = groupOtnNotesBySection(found);
        }
    } else {
        TranslationNotesService notes(install.dependencies());
        test::await(notes.initialize(u"eng"_s));
        for (const QString& passage : passages) {
            const QList<TranslationNote> found = notes.findNotesForPassage(passage);
            for (const TranslationNote& note : found) {
                std::ignore = groupTranslationNotes(notes.findNotesForPassage(note.indexReference));
            }
            std::ignore = groupTranslationNotes(found);
        }
    }
    // Fingerprint walks may outlast the service, and the next input deletes the folders they read.
    install.settle();
    return 0;
}
