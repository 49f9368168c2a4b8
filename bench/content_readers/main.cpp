// Finding everything installed for a passage must not slow down as the library grows: with 66
// books of study guides, translator notes, translation notes and dictionary articles in three
// languages, against the same with one book. And a reload after one more book is installed parses
// that book's folders alone.

#include "bench/harness/benchmark.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QCoreApplication>

using namespace orvel;

namespace {

const QStringList languages{u"eng"_s, u"spa"_s, u"fra"_s};
constexpr int passagesPerBook = 40;

QString verse(int book, int chapter, int verse) {
    return u"%1"_s.arg(book * 1'000'000 + chapter * 1000 + verse, 8, 10, QChar(u'0'));
}

void writeBook(const QString& root, const QString& language, int book) {
    const QString number = QString::number(book);
    QString pericopes;
    QString notes;
    QString entries;
    for (int passage = 1; passage <= passagesPerBook; ++passage) {
        const QString range = verse(book, passage, 1) + u'-' + verse(book, passage, 20);
        pericopes += uR"(%1{"id": "p%2", "title": "Book %3 %2:1-20", "index_reference": "%4",
            "key_terms": ["word%2"], "text_steps": [{"html": "<p>Step text of the passage.</p>"}],
            "audio_mp3": ["audio/s%2.mp3"]})"_s.arg(passage == 1 ? u""_s : u","_s,
                                                    QString::number(passage), number, range);
        for (int note = 1; note <= 20; note += 4) {
            const QString key = verse(book, passage, note);
            notes += uR"(%1{"title": "Book %2 %3:%4", "index_reference": "%5", "content_id": %4,
                "content": "<p>A note on the verse, long enough to look like one.</p>"})"_s.arg(
                notes.isEmpty() ? u""_s : u","_s, number, QString::number(passage),
                QString::number(note), key);
        }
        entries += uR"(%1{"title": "Word %2 %3", "index_reference": "w-%2-%3", "language": "%4",
            "content_id": %3, "content": "<p>An article.</p>", "associations": {"passage":
            [{"start_ref": "%5", "end_ref": "%6"}]}})"_s.arg(
            passage == 1 ? u""_s : u","_s, number, QString::number(passage), language,
            verse(book, passage, 1), verse(book, passage, 5));
    }
    const auto bundle = [&](const QString& publisher, const QByteArray& type, const QString& file,
                            const QString& body) {
        const QString folder = root + u'/' + publisher + u'/' + language + u'/' + number;
        test::makeFile(folder + u"/manifest.json"_s, "{\"contentType\":\"" + type + "\"}");
        test::makeFile(folder + u'/' + file, body.toUtf8());
    };
    bundle(u"guides"_s, "study_guide", u"book.json"_s,
           uR"({"book_number": %1, "book_name": "Book %1", "pericopes": [%2]})"_s.arg(number,
                                                                                      pericopes));
    bundle(u"otn"_s, "translator_notes", u"notes.json"_s, uR"({"notes": [%1]})"_s.arg(notes));
    bundle(u"tn"_s, "translation_notes", u"notes.json"_s, uR"({"notes": [%1]})"_s.arg(notes));
    bundle(u"dict"_s, "dictionary", u"entries.json"_s, uR"({"entries": [%1]})"_s.arg(entries));
}

struct Library {
    explicit Library(int books) {
        const QString root = profile.supportPath(u"content_bundles"_s);
        for (const QString& language : languages) {
            for (int book = 1; book <= books; ++book) {
                writeBook(root, language, book);
            }
        }
        test::await(guides.initialize(u"spa"_s));
        test::await(otn.refresh(u"spa"_s));
        test::await(notes.refresh(u"spa"_s));
        test::await(dictionary.initialize());
    }

    ~Library() {
        (void)test::waitUntil([&] { return fingerprints.walksInFlight() == 0; });
    }

    /// What the Understand tab gathers for one passage.
    qsizetype findEverything(const QString& range) const {
        qsizetype found = 0;
        if (guides.findForPericope({.indexReference = range})) {
            ++found;
        }
        found += guides.findOverlappingPericopes(range).size();
        found += groupOtnNotesBySection(otn.findNotesForPassage(range)).size();
        found += groupTranslationNotes(notes.findNotesForPassage(range)).size();
        found += dictionary.findEntriesForPassage(range).size();
        return found;
    }

    bench::Milliseconds timeLookups() const {
        return bench::median(3, [&] {
            qsizetype found = 0;
            const auto time = bench::timeOf([&] {
                for (int round = 0; round < 50; ++round) {
                    for (int passage = 1; passage <= passagesPerBook; ++passage) {
                        found += findEverything(verse(1, passage, 3) + u'-' + verse(1, passage, 9));
                    }
                }
            });
            if (found == 0) {
                qFatal("Nothing was found");
            }
            return time;
        });
    }

    test::TempProfile profile;
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints{storage};
    const ContentBundleReaderDependencies dependencies{.preferences = profile.preferences(),
                                                       .folders = profile.folders(),
                                                       .storage = storage,
                                                       .fingerprints = fingerprints};
    FiaContentService guides{dependencies};
    OtnContentService otn{dependencies};
    TranslationNotesService notes{dependencies};
    DictionaryContentService dictionary{dependencies};
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    bool ok = true;
    {
        const Library one(1);
        const Library whole(66);
        // They take turns, and each counts at its best, so that other load weighs on none alone.
        auto wholeTime = bench::Milliseconds::max();
        auto oneTime = wholeTime;
        for (int round = 0; round < 3; ++round) {
            oneTime = std::min(oneTime, one.timeLookups());
            wholeTime = std::min(wholeTime, whole.timeLookups());
        }
        ok &= bench::report({.name = u"find everything for a passage, 66 books against one"_s,
                             .measured = wholeTime.count(),
                             .baseline = oneTime.count(),
                             .limit = 1.2});
    }
    {
        Library library(66);
        const qint64 before = library.guides.parsedFolders().parses();
        writeBook(library.profile.supportPath(u"content_bundles"_s), u"eng"_s, 67);
        test::await(library.guides.reload());
        // The new book brings one folder of each of the four kinds; the guide reader looks into
        // every new folder's manifest, and into nothing else.
        ok &= bench::report({.name = u"folders parsed by a guide reload after one more book"_s,
                             .measured = double(library.guides.parsedFolders().parses() - before),
                             .baseline = 4,
                             .limit = 1,
                             .unit = u"folders"_s});
    }
    return ok ? 0 : 1;
}
