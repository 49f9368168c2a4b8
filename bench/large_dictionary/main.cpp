// A dictionary of 100,000 articles, each tied to every book, must answer a passage's query within
// a frame on the window's thread, on two processors, however many articles the passage finds.
// Its first load goes on a worker, and is shown beside it, judged by nothing. With the links'
// bounds read at load, a query that finds every article takes about 10 ms, nearly all of it the
// copy of what it found; reading each link's bounds from its text at every query took 50 ms, and
// 36 ms for a passage where nothing is.

#include "bench/harness/benchmark.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QElapsedTimer>

#include <stdexcept>

namespace orvel::bench {
namespace {

constexpr int articleCount = 100'000;
/// The library whose first load the large one's is shown beside.
constexpr int fewerArticles = 10'000;
constexpr int bookCount = 66;
constexpr int rounds = 9;
/// One frame at 60 frames a second.
constexpr double frameBudgetMs = 16;
constexpr std::chrono::milliseconds loadTimeout{600'000};

/// One book folder's share of the articles: each spans the whole Bible, and every tenth also
/// names a verse of its own book, so that an article is found through more than one link.
QByteArray bookArticles(int book, int articles) {
    QString entries;
    for (int index = book - 1; index < articles; index += bookCount) {
        if (!entries.isEmpty()) {
            entries += u',';
        }
        const QString own = index % 10 == 0
                                ? uR"(, {"start_ref": "%1001001", "end_ref": "%1001003"})"_s.arg(
                                      book, 2, 10, QChar(u'0'))
                                : QString();
        entries += uR"({"title": "Word %1", "index_reference": "w%1", "language": "%2",
            "content_id": %1, "content": "<p>An article.</p>", "associations": {"passage":
            [{"start_ref": "01001001", "end_ref": "66022021"}%3]}})"_s.arg(index)
                       .arg(index % 3 == 0 ? u"fra"_s : u"eng"_s)
                       .arg(own);
    }
    return (uR"({"entries": [)"_s + entries + u"]}"_s).toUtf8();
}

struct Library {
    explicit Library(int articles) {
        const QString bundles = profile.supportPath(u"content_bundles"_s);
        for (int book = 1; book <= bookCount; ++book) {
            const QString folder = bundles + u"/dict/eng/"_s + QString::number(book);
            test::makeFile(folder + u"/manifest.json"_s,
                           R"({"contentType": "dictionary", "derivedFrom": "Words"})");
            test::makeFile(folder + u"/entries.json"_s, bookArticles(book, articles));
        }
    }

    ~Library() {
        (void)test::waitUntil([&] { return fingerprints.walksInFlight() == 0; });
    }

    test::TempProfile profile;
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints{storage};
    DictionaryContentService dictionary{{.preferences = profile.preferences(),
                                         .folders = profile.folders(),
                                         .storage = storage,
                                         .fingerprints = fingerprints}};
};

Milliseconds query(const DictionaryContentService& dictionary, const QString& passage,
                   qsizetype expected) {
    qsizetype found = 0;
    const Milliseconds time =
        timeOf([&] { found = dictionary.findEntriesForPassage(passage).size(); });
    if (found != expected) {
        throw std::runtime_error(
            u"%1 found %2 articles, not %3"_s.arg(passage).arg(found).arg(expected).toStdString());
    }
    return time;
}

/// How long the first load of a library of so many articles takes on its worker.
Milliseconds firstLoad(Library& library) {
    QElapsedTimer loading;
    loading.start();
    launch(library.dictionary.initialize());
    if (!test::waitUntil([&] { return library.dictionary.isLoaded(); }, loadTimeout)) {
        throw std::runtime_error("the dictionary did not load");
    }
    return Milliseconds(loading.elapsed());
}

void run(Report& report) {
    Milliseconds fewerLoad{};
    {
        Library fewer(fewerArticles);
        fewerLoad = firstLoad(fewer);
    }
    Library library(articleCount);
    report({.name = u"first load of 100,000 articles tied to every book, on a worker, against "
                    u"10,000"_s,
            .measured = firstLoad(library).count(),
            .baseline = fewerLoad.count(),
            .limit = std::nullopt});
    const qsizetype everyArticle = library.dictionary.entries().size();
    if (everyArticle != articleCount) {
        throw std::runtime_error("articles were lost");
    }
    report(
        {.name = u"a passage's query among 100,000 articles that all meet it"_s,
         .measured =
             median(rounds,
                    [&] { return query(library.dictionary, u"40005003-40005012"_s, everyArticle); })
                 .count(),
         .baseline = frameBudgetMs});
    report({.name = u"a query past the end of the Bible, where no article is"_s,
            .measured =
                median(rounds, [&] { return query(library.dictionary, u"66022022-66022030"_s, 0); })
                    .count(),
            .baseline = frameBudgetMs});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "large-dictionary"},
                                      orvel::bench::run);
}
