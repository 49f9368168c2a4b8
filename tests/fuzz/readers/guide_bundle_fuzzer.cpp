// Installs the input as one file of a study guide: its "book.json", its own or the language's
// "key_terms.json", or a media index. Whatever it holds, the guide reader loads without failing,
// answers every query, and hands on no media reference that leads outside the bundles.

#include "fuzz/readers/reader_fuzzing.h"
#include "services/readers/guides/fia_content_service.h"

#include <cstdint>

namespace {

using namespace orvel;

// A complete small guide stands ready in these constants, and each input takes the place of one of
// its files or joins them as one more. The reader therefore meets the input among well-formed
// neighbours, and the queries still have entries to follow from one file to another.
const auto guide = u"ofxguide/eng/41/"_s;
const QByteArray manifest =
    R"({"contentType": "study_guide", "publisher": "ofxguide", "version": "1.0.0"})";
// The audio list holds a path inside the bundle and a web address, so that both kinds reach the
// media check. The key term is given by the name that `keyTerms` defines, not by its id "t101".
const QByteArray book = R"({"book_number": 41, "book_name": "Mark", "pericopes": [
    {"id": "p1", "title": "Mark 1:1-8", "index_reference": "41001001-41001008",
     "audio_mp3": ["audio/step1.m4a", "https://media.test/step2.mp3"],
     "text_steps": [{"html": "<p>Listen.</p>"}, {"html": "<p>Tell it.</p>"}],
     "key_terms": ["messenger"], "images": [{"title": "Map", "image_url": "https://media.test/map.png"}],
     "videos": [{"title": "Intro", "video_url": "https://media.test/intro.mp4"}]}]})";
const QByteArray keyTerms =
    R"({"t101": {"name": "messenger", "definition_html": "<p>Sent ahead.</p>",
                 "audio_mp3": "audio/t101.m4a"}})";

// Follows what the reader itself lists, so the ids, terms and ranges it is asked for come from the
// loaded files, the input's among them. `bundles` is the folder that media references are checked
// against.
void query(const FiaContentService& guides, const QString& bundles) {
    const auto checkPericope = [&](const FiaPericope& pericope) {
        // Audio is checked just as the pericope holds it, while pictures and videos are first
        // resolved through the reader.
        for (const QString& audio : pericope.audioMp3) {
            fuzzing::expectSafeMedia(audio, bundles);
        }
        for (const auto* items : {&pericope.maps, &pericope.images}) {
            for (const FiaMediaItem& item : *items) {
                fuzzing::expectSafeMedia(guides.resolveImageUrl(item.imageUrl), bundles);
            }
        }
        for (const FiaVideoItem& video : pericope.videos) {
            fuzzing::expectSafeMedia(guides.resolveVideoUrl(video.videoUrl), bundles);
        }
        for (const QString& term : pericope.keyTerms) {
            std::ignore = guides.occurrenceRefsForTerm(term);
            std::ignore = guides.lookupKeyTerm(term);
        }
        for (qsizetype step = 0; step < pericope.textSteps.size(); ++step) {
            std::ignore = FiaContentService::stepSourceId(pericope, step);
        }
    };
    for (const FiaBookContent& found : guides.books()) {
        std::ignore = guides.getPericopesForBook(found.bookNumber);
        for (const FiaPericope& pericope : found.pericopes) {
            checkPericope(pericope);
            std::ignore = guides.findOverlappingPericopes(pericope.indexReference);
            std::ignore = guides.findFiaPericope(pericope.id);
        }
    }
    // The same check again for what a lookup by passage returns, which may be nothing.
    for (const Pericope& passage : guides.allPericopes()) {
        if (const auto found = guides.findForPericope(passage)) {
            checkPericope(*found);
        }
    }
    for (const QString& language : guides.loadedLanguages()) {
        for (const FiaKeyTerm& term : guides.keyTermsForLanguage(language)) {
            fuzzing::expectSafeMedia(term.audioMp3, bundles);
            std::ignore = guides.lookupKeyTermByTid(term.name, language);
        }
    }
    // Asked whatever was loaded, so a lookup runs even when the loops above had nothing to go
    // through.
    std::ignore = guides.findForPericope({.indexReference = u"41001001-41001008"_s});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::ReaderInstall& install = fuzzing::ReaderInstall::instance();
    const auto [choice, input] = fuzzing::splitChoice(data, size, 5);
    // The order matters: the switch replaces the book as item 1 and the guide's key terms as item
    // 2.
    QList<std::pair<QString, QByteArray>> files{{guide + u"manifest.json"_s, manifest},
                                                {guide + u"book.json"_s, book},
                                                {guide + u"key_terms.json"_s, keyTerms}};
    switch (choice) {
    case 0:
        files[1].second = input;
        break;
    case 1:
        files[2].second = input;
        break;
    // The language's key terms lie in folder 0 with a manifest of their own, beside the guide's,
    // so terms from both places load together.
    case 2:
        files.append({u"ofxguide/eng/0/manifest.json"_s, R"({"contentType": "key_terms"})"});
        files.append({u"ofxguide/eng/0/key_terms.json"_s, input});
        break;
    case 3:
        files.append({u"ofxguide/eng/-1/image_index.json"_s, input});
        break;
    default:
        files.append({u"ofxguide/eng/-2/video_index.json"_s, input});
        break;
    }
    install.install(files);
    {
        FiaContentService guides(install.dependencies());
        test::await(guides.initialize(u"eng"_s));
        query(guides, install.bundles());
    }
    // The inner block has already destroyed the reader here, so settling comes after its end.
    install.settle();
    return 0;
}
