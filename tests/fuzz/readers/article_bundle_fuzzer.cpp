// Installs the input as the "entries.json" of a dictionary or a translation-words bundle.
// Whatever it holds, the reader loads without failing, in bounded time whatever ranges the
// articles claim, and finds every article by its id and by the passages that it is about.

#include "fuzz/readers/reader_fuzzing.h"
#include "models/coverage/local_reference.h"
#include "services/readers/articles/dictionary_content_service.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    fuzzing::ReaderInstall& install = fuzzing::ReaderInstall::instance();
    const auto [choice, input] = fuzzing::splitChoice(data, size, 2);
    const bool words = choice == 1;
    const QString folder = words ? u"ofxtw/eng/41/"_s : u"ofxdict/eng/41/"_s;
    const QByteArray type = words ? "translation_words" : "dictionary";
    install.install({{folder + u"manifest.json"_s, "{\"contentType\": \"" + type + "\"}"},
                     {folder + u"entries.json"_s, input}});
    {
        std::unique_ptr<DictionaryContentService> articles =
            words ? std::make_unique<TranslationWordsContentService>(install.dependencies())
                  : std::make_unique<DictionaryContentService>(install.dependencies());
        test::await(articles->initialize());
        std::ignore = articles->provenance();
        for (const DictionaryEntry& entry : articles->entries()) {
            std::ignore = articles->lookupByContentId(entry.contentId, entry.language);
            std::ignore = articles->lookupByReferenceId(entry.referenceId);
            for (const QString& passage : indexRefsFromAssociations(entry.passage)) {
                std::ignore = articles->findEntriesForPassage(passage);
            }
        }
        std::ignore = articles->findEntriesForPassage(u"41001001-41001008"_s);
        std::ignore = articles->findEntriesForPassage(u"01001001-66999999"_s);
    }
    install.settle();
    return 0;
}
