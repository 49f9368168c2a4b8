// Finding everything installed for a passage must not slow down as the library grows: with 66
// books of Bible text, study guides, translator notes, translation notes, dictionary articles and
// translation words in three languages, against the same with one book. The application's first
// load of such a library, and a change of language afterwards, must leave the window free to draw
// every frame in time. And a reload after one more book is installed reads that book's folders
// alone.
//
// It runs on two processors, as on the modest laptops that the application is made for, unless it
// is given "--all-cores".

#include "app/content_library.h"
#include "bench/harness/benchmark.h"
#include "bench/profile/generated_library.h"
#include "providers/orvel_app_state.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "scripture/versification.h"
#include "services/content/end_user_terms.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

using namespace orvel;

namespace {

const QStringList languages = bench::generatedLibraryLanguages();
constexpr int passagesPerBook = bench::generatedPassagesPerBook;
/// One frame at 60 frames a second, not rounded up: these are frames drawn, not pauses between.
constexpr double frameMs = 16;
/// How long the window is watched without any load, to know what it costs by itself.
constexpr std::chrono::milliseconds quietWatch{1500};
constexpr std::chrono::milliseconds loadTimeout{120'000};

/// The longest frame that the window drew against one frame, which it may not exceed.
bench::Comparison longestFrame(const QString& name, double longestMs) {
    return {.name = name, .measured = longestMs, .baseline = frameMs, .limit = 1};
}

QString verse(int book, int chapter, int number) {
    return bench::generatedVerseKey(book, chapter, number);
}

void writeBook(const QString& root, const QString& language, int book) {
    bench::writeLibraryBook(root, language, book);
}

/// The folders that one book brings: one of each kind.
constexpr int foldersOfOneBook = 6;

/// A window that draws again as soon as it has drawn, and remembers the longest wait between two
/// of its frames: what a person would see stutter.
class FrameWatch : public QWidget {
public:
    FrameWatch() {
        setWindowTitle(u"Frames"_s);
        resize(480, 320);
    }

    void restart() {
        _longestMs = 0;
        _frames = 0;
        _sinceLast.invalidate();
    }
    /// Shows the window and, once it draws, watches its frames from then on: one that does not
    /// draw would pass any limit.
    void showDrawing() {
        show();
        if (!test::waitUntil([this] { return _frames > 10; })) {
            qFatal("The window does not draw");
        }
        restart();
    }
    [[nodiscard]] double longestMs() const { return _longestMs; }
    [[nodiscard]] qint64 frames() const { return _frames; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (_sinceLast.isValid()) {
            _longestMs = std::max(_longestMs, _sinceLast.nsecsElapsed() / 1e6);
        }
        _sinceLast.start();
        ++_frames;
        QPainter painter(this);
        painter.fillRect(rect(), (_frames % 2) != 0 ? Qt::white : Qt::lightGray);
        update();
    }

private:
    QElapsedTimer _sinceLast;
    double _longestMs = 0;
    qint64 _frames = 0;
};

/// One install with the application's own content library over it.
struct Install {
    explicit Install(int books, int firstBook = 1) {
        for (const QString& language : languages) {
            for (int book = firstBook; book < firstBook + books; ++book) {
                writeBook(bundlesRoot(), language, book);
            }
        }
        test::await(state.initialLoadComplete());
        // As the application has it.
        storage.setRootFollowers({.contentChanged = [this] { library.contentChanged(); }});
    }

    ~Install() {
        (void)test::waitUntil(
            [&] {
                return content().fingerprints.walksInFlight() == 0 &&
                       content().bible.fingerprint() != pendingContentBundleFingerprint;
            },
            loadTimeout);
    }

    [[nodiscard]] QString bundlesRoot() const { return profile.supportPath(u"content_bundles"_s); }
    [[nodiscard]] const InstalledContent& content() const { return library.readers(); }

    /// Starts the first load of every reader, as the study tab asks for them when it is first
    /// shown, and waits for each to publish it.
    void loadFirst() {
        const InstalledContent& readers = content();
        launch(readers.bible.initialize());
        launch(readers.guides.initialize());
        launch(readers.translatorNotes.initialize(u"eng"_s));
        launch(readers.translationNotes.initialize(u"eng"_s));
        launch(readers.dictionary.initialize());
        launch(readers.translationWords.initialize());
        if (!test::waitUntil(
                [&] {
                    return readers.bible.presentableTranslations().size() == languages.size() &&
                           readers.guides.isLoaded() && readers.translatorNotes.isLoaded() &&
                           readers.translationNotes.isLoaded() && readers.dictionary.isLoaded() &&
                           readers.translationWords.isLoaded();
                },
                loadTimeout)) {
            qFatal("The first load did not end: %d translations; loaded: %d %d %d %d %d %d",
                   int(readers.bible.presentableTranslations().size()), readers.bible.isLoaded(),
                   readers.guides.isLoaded(), readers.translatorNotes.isLoaded(),
                   readers.translationNotes.isLoaded(), readers.dictionary.isLoaded(),
                   readers.translationWords.isLoaded());
        }
    }

    /// What the Understand tab gathers for one passage.
    [[nodiscard]] qsizetype findEverything(const QString& range) const {
        const InstalledContent& readers = content();
        qsizetype found = readers.bible.findAllPassages(range).size();
        if (readers.guides.findForPericope({.indexReference = range})) {
            ++found;
        }
        found += readers.guides.findOverlappingPericopes(range).size();
        found += groupOtnNotesBySection(readers.translatorNotes.findNotesForPassage(range)).size();
        found += groupTranslationNotes(readers.translationNotes.findNotesForPassage(range)).size();
        found += readers.dictionary.findEntriesForPassage(range).size();
        found += readers.translationWords.findEntriesForPassage(range).size();
        return found;
    }

    [[nodiscard]] bench::Milliseconds timeLookups() const {
        return bench::median(3, [&] {
            qsizetype found = 0;
            const auto time = bench::timeOf([&] {
                for (int round = 0; round < 10; ++round) {
                    for (int passage = 1; passage <= passagesPerBook; ++passage) {
                        found += findEverything(verse(1, passage, 3) + u'-' + verse(1, passage, 9));
                    }
                }
            });
            // Three Bibles, a guide found two ways, and notes and articles of each kind.
            if (found < 10 * passagesPerBook * 10) {
                qFatal("Not everything was found");
            }
            return time;
        });
    }

    test::TempProfile profile;
    SensitiveAssetService packagedData{profile.supportPath(u"packaged"_s)};
    SystemClock clock;
    OrvelAppState state{profile.preferences(), profile.folders(), packagedData, clock};
    ResourceStorageState storage;
    EndUserTermsStore terms{profile.preferences()};
    ContentLibrary library{{.preferences = profile.preferences(),
                            .folders = profile.folders(),
                            .storage = storage,
                            .terms = terms,
                            .state = state}};
};

void compareLookups(bench::Report& report) {
    Install one(1);
    Install whole(66);
    one.loadFirst();
    whole.loadFirst();
    const auto [oneTime, wholeTime] = bench::leastInTurns(
        3, [&] { return one.timeLookups(); }, [&] { return whole.timeLookups(); });
    report(u"find everything for a passage, 66 books against one"_s, wholeTime, oneTime, 1.2);
}

void watchFramesOfTheFirstLoad(bench::Report& report) {
    Install install(66);
    FrameWatch window;
    window.showDrawing();
    QElapsedTimer watching;
    watching.start();
    (void)test::waitUntil([&] { return watching.elapsed() >= quietWatch.count(); });
    const double quietMs = window.longestMs();

    window.restart();
    QElapsedTimer loading;
    loading.start();
    install.loadFirst();
    const double loadedMs = double(loading.elapsed());
    const double longestMs = window.longestMs();
    std::printf("content-readers: the first load took %.0f ms over %lld frames; with nothing to "
                "load the longest frame was %.2f ms\n",
                loadedMs, static_cast<long long>(window.frames()), quietMs);
    report(longestFrame(u"longest frame of the window during the first load"_s, longestMs));
}

/// A change of the interface language gives the notes loaded in every language another order,
/// which must leave the window free to draw every frame in time.
void watchFramesOfALanguageChange(bench::Report& report) {
    Install install(66);
    install.loadFirst();
    const InstalledContent& readers = install.content();
    FrameWatch window;
    window.showDrawing();
    for (int round = 0; round < 3; ++round) {
        for (const QString& language : languages) {
            launch(readers.translatorNotes.initialize(language));
            launch(readers.translationNotes.initialize(language));
            const qint64 drawn = window.frames();
            (void)test::waitUntil([&] { return window.frames() > drawn + 2; });
        }
    }
    if (readers.translationNotes.loadedLanguages().first() != languages.last()) {
        qFatal("The language did not change");
    }
    report(longestFrame(u"longest frame of the window during changes of language"_s,
                        window.longestMs()));
}

/// Each reader may read the folders of the new book, and none that it read before; and the
/// window draws every frame in time meanwhile.
void compareReloadAfterOneMoreBook(bench::Report& report) {
    Install install(65);
    install.loadFirst();
    const InstalledContent& readers = install.content();
    if (!test::waitUntil(
            [&] { return readers.bible.fingerprint() != pendingContentBundleFingerprint; },
            loadTimeout)) {
        qFatal("The content was not fingerprinted");
    }
    const ContentBundleReader* const others[] = {&readers.guides, &readers.translatorNotes,
                                                 &readers.translationNotes, &readers.dictionary,
                                                 &readers.translationWords};
    QList<qint64> before;
    for (const ContentBundleReader* reader : others) {
        before.append(reader->parsedFolders().parses());
    }
    const qint64 bibleBefore = readers.bible.bundlesRead();

    FrameWatch window;
    window.showDrawing();
    // What an installation does: the bundles land, and the storage says so.
    writeBook(install.bundlesRoot(), u"eng"_s, 66);
    install.storage.bumpContentBundlesDiskGeneration();
    if (!test::waitUntil(
            [&] {
                const QString passage = verse(66, 1, 1) + u'-' + verse(66, 1, 2);
                return readers.bible.chaptersInBook(u"bibleeng"_s, 66).size() == 22 &&
                       !readers.guides.getPericopesForBook(66, u"eng"_s).isEmpty() &&
                       !readers.translatorNotes.findNotesForPassage(passage).isEmpty() &&
                       !readers.translationNotes.findNotesForPassage(passage).isEmpty() &&
                       !readers.dictionary.findEntriesForPassage(passage).isEmpty() &&
                       !readers.translationWords.findEntriesForPassage(passage).isEmpty();
            },
            loadTimeout)) {
        qFatal("The new book was not loaded");
    }
    qint64 mostRead = readers.bible.bundlesRead() - bibleBefore;
    QStringList counts{QString::number(mostRead)};
    for (qsizetype index = 0; index < std::ssize(others); ++index) {
        const qint64 read = others[index]->parsedFolders().parses() - before[index];
        counts.append(QString::number(read));
        mostRead = std::max(mostRead, read);
    }
    std::printf("content-readers: folders read after one more book by the Bible text, guides, "
                "translator notes, translation notes, dictionary and translation words: %s\n",
                qPrintable(counts.join(u", "_s)));
    report(longestFrame(u"longest frame of the window during the reload of one more book"_s,
                        window.longestMs()));
    report({.name = u"most folders read by one reader after one more book"_s,
            .measured = double(mostRead),
            .baseline = foldersOfOneBook,
            .limit = 1,
            .unit = u"folders"_s});
}

void run(bench::Report& report) {
    compareLookups(report);
    watchFramesOfTheFirstLoad(report);
    watchFramesOfALanguageChange(report);
    compareReloadAfterOneMoreBook(report);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmark(argc, argv, {.onALaptop = "content-readers", .widgets = true}, run);
}
