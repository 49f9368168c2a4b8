// Installs Bible text bundles into a fresh profile, loads them as the application does, and
// writes as JSON what the Bible service gives for every chapter of every book: the verses of
// `findPassage` and `getChapter` of the chapter, and the lines of verse 0 with their formats.
// A check of a whole Bible compares that with its source text.

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "scripture/index_reference.h"
#include "scripture/verse_key.h"
#include "services/content/end_user_terms.h"
#include "services/content/install/content_bundle_fingerprint.h"
#include "services/readers/bible/bible_service.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <iostream>

namespace orvel {
namespace {

/// Each verse number that the passage's lines begin with, a bridge "5-6" giving 5 and 6.
Json verseNumbersOf(const ScripturePassage& passage) {
    // A line counts only by its first word: "7 And he said" adds 7, and "5-6 Then" adds 5 and 6.
    // Blank lines are dropped by the split.
    Json numbers = Json::array();
    for (const QString& line : passage.text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList bounds = line.section(u' ', 0, 0).split(u'-');
        const int first = bounds.first().toInt();
        const int last = bounds.size() > 1 ? bounds.last().toInt() : first;
        // `toInt` gives 0 for a word that is not a number, so the test `number > 0` makes a line
        // without a leading number add nothing.
        for (int number = first; number <= last && number > 0; ++number) {
            numbers.push_back(number);
        }
    }
    return numbers;
}

Json chapterReport(const BibleService& bible, const QString& translation, int book, int chapter) {
    // This key has a verse part of zero. The range below starts one above it, so `findPassage` is
    // asked from verse 1 on and not for verse 0.
    const int chapterKey = book * verseKeyBookUnit + chapter * verseKeyChapterUnit;
    const QString wholeChapter =
        IndexRange{chapterKey + 1, chapterKey + lastVerseOfChapter}.indexReference();
    Json report = Json::object();
    const auto found = bible.findPassage(wholeChapter);
    // A chapter that isn't found gives an empty list, so both entries are present in each report
    // and can be compared directly.
    report["findPassage"] = found ? verseNumbersOf(*found) : Json::array();
    const auto chapterPassage = bible.getChapter(translation, book, chapter);
    report["getChapter"] = chapterPassage ? verseNumbersOf(*chapterPassage) : Json::array();
    Json verseZero = Json::array();
    int wrongKeys = 0;
    if (chapterPassage) {
        for (const UsfmLineData& line : chapterPassage->usfmLines) {
            if (line.verseKey == 0) {
                // Integer division drops the verse part, so book and chapter are compared
                // together. A line with key 0 has been taken out before, or it would count as one
                // of another chapter.
                verseZero.push_back(line.format);
            } else if (line.verseKey / verseKeyChapterUnit != chapterKey / verseKeyChapterUnit) {
                ++wrongKeys;
            }
        }
    }
    report["verseZeroFormats"] = std::move(verseZero);
    report["linesOfOtherChapters"] = wrongKeys;
    return report;
}

int check(const QStringList& bundles) {
    // Declared first and so destroyed last: the folder is removed only after the service and the
    // preferences that use it are gone.
    const QTemporaryDir home;
    const AppFolders folders(
        {.profile = home.filePath(u"profile"_s), .systemTemporary = home.path()});
    PreferenceStore preferences(folders.preferencesPath());
    preferences.openBlocking();
    const QString root = orvelResourceRootDirectory(preferences, folders) + u"/content_bundles"_s;
    for (const QString& bundle : bundles) {
        ZipReader reader(bundle);
        const Json manifest = parseJson(reader.read(*reader.find(u"manifest.json"_s), 1 << 20));
        // The place of a bundle comes from its manifest, not from the name of the zip: publisher
        // "p", language "en" and book 41 give `content_bundles/p/en/41`.
        const QString folder = root + u'/' + decodeJson<QString>(manifest["publisher"]) + u'/' +
                               decodeJson<QString>(manifest["languageCode"]) + u'/' +
                               QString::number(manifest["bookNumber"].get<int>());
        for (const ZipEntry& entry : reader.entries()) {
            if (entry.isFile) {
                writeFileDurably(folder + u'/' + entry.name, reader.read(entry, entry.size));
            }
        }
    }
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints(storage);
    const EndUserTermsStore terms(preferences);
    BibleService bible({.preferences = preferences,
                        .folders = folders,
                        .storage = storage,
                        .fingerprints = fingerprints,
                        .terms = terms,
                        .contentLanguages = {}});
    // Blocks until the service has initialized. The bundles must be on disk by now, and the
    // translations are asked for only afterwards.
    QCoro::waitFor(bible.initialize());

    Json report = Json::object();
    for (const QString& translation : bible.presentableTranslations()) {
        Json books = Json::object();
        for (int book = 1; book <= 66; ++book) {
            Json chapters = Json::object();
            for (const int chapter : bible.chaptersInBook(translation, book)) {
                chapters[QString::number(chapter).toStdString()] =
                    chapterReport(bible, translation, book, chapter);
            }
            // A book without chapters is left out, while a translation without books still
            // appears, with an empty object.
            if (!chapters.empty()) {
                books[QString::number(book).toStdString()] = std::move(chapters);
            }
        }
        report[translation.toStdString()] = std::move(books);
    }
    std::cout << toJsonBytes(report, JsonStyle::twoSpaces).toStdString() << '\n';
    // Waits for the preferences to be written while their temporary folder still exists.
    QCoro::waitFor(preferences.flush());
    return 0;
}

} // namespace
} // namespace orvel

// The exit code is 2 without arguments, 1 after a standard exception and 0 otherwise. What the
// report contains doesn't change it, so the comparison is left to whoever reads the output.
int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    QStringList bundles = QCoreApplication::arguments().mid(1);
    if (bundles.isEmpty()) {
        std::cerr << "Usage: check_bible_text BUNDLE.zip...\n";
        return 2;
    }
    try {
        return orvel::check(bundles);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
