/*
 * Writes small guide bundles into a temporary profile and checks what the scan and the content
 * service make of them. The scan tests call scanFiaContentBundles directly and look at the plain
 * result: its languages, books, passages, key terms and image index. The service tests load the
 * same tree through initialize, refresh or reload and then query it, so they also cover the order
 * of overlapping loads and the fingerprint that arrives after a load. Between the two stand tests
 * of the free helpers that merge key terms and normalise names, references and licences, which
 * need no files.
 */
#include "services/readers/guides/fia_content_service.h"

#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;

// The licence field is spliced in as raw JSON just before the closing brace, so it has to begin
// with its own comma. Left empty, it gives a manifest without a licence.
QByteArray guideManifest(const QString& version, const QString& licenceField = {}) {
    return (uR"({"contentType":"study_guide","publisher":"ofxguide","version":")"_s + version +
            u'"' + licenceField + u'}')
        .toUtf8();
}

/// Two languages of one guide to Mark 1:1-8, media bundles with hostile entries, and a broken
/// guide, as installed below "content_bundles".
class GuideTree : public testing::Test {
protected:
    // Runs anew for each test, after the members below are initialised, so a test may change or
    // delete what it finds on disk. Both good guides are book 41, so that they differ by language
    // alone.
    GuideTree() {
        writeGuide(u"eng"_s, u"Mark"_s, u"Mark 1:1-8"_s, u"Light"_s);
        writeGuide(u"spa"_s, u"Marcos"_s, u"Marcos 1:1-8"_s, u"Luz"_s);
        makeFile(bundles + u"/ofxguide/eng/3/manifest.json"_s, guideManifest(u"1.0.0"_s));
        // The book number is text where the good guides have a number. That is what breaks this
        // guide, as its manifest is as good as the others.
        makeFile(bundles + u"/ofxguide/eng/3/book.json"_s, R"({"book_number": "3"})");
        makeFile(bundles + u"/ofxguide/eng/-1/manifest.json"_s, R"({"contentType":"images"})");
        // Just the first entry stays inside the bundle. The next three climb out of it, name an
        // absolute path and name a network share; the last is a web address whose scheme is in
        // capitals.
        makeFile(bundles + u"/ofxguide/eng/-1/image_index.json"_s, R"({
            "https://media.test/map.png": "images/map.png",
            "https://media.test/up.png": "../../secret.png",
            "https://media.test/abs.png": "/etc/passwd",
            "https://media.test/unc.png": "\\\\host\\share\\x.png",
            "https://media.test/remote.png": "HTTPS://cdn.test/x.png"
        })");
    }

    // The folder is always number 41, so a second call for the same language overwrites the first
    // guide. The title serves as the step's text too.
    void writeGuide(const QString& language, const QString& bookName, const QString& title,
                    const QString& term) {
        const QString folder = bundles + u"/ofxguide/"_s + language + u"/41"_s;
        makeFile(folder + u"/manifest.json"_s,
                 guideManifest(u"1.0.0"_s, uR"(,"license":"CC BY-SA 4.0")"_s));
        // The audio list holds one file inside the bundle, one web address and four paths that
        // lead out of it. The term is listed twice, once with blanks around it, to show that it
        // counts once. The three-argument arg() fills all places in one pass, so a percent sign in
        // a value is not expanded again.
        const QString book = uR"({"book_number": 41, "book_code": "MRK", "book_name": "%1",
            "pericopes": [{"id": "mrk-1-1", "title": "%2", "license": "other",
                "index_reference": "41001001-41001008",
                "audio_mp3": ["audio/s1.mp3", "https://media.test/s2.mp3", "../s3.mp3",
                              "/etc/s4.mp3", "C:\\s5.mp3", "\\\\host\\s6.mp3"],
                "text_steps": [{"title": "Read", "html": "<p>%2</p>"}],
                "key_terms": ["%3", " %3 "],
                "images": [{"title": "Map", "image_url": "https://media.test/map.png"}]}]})"_s.arg(
            bookName, title, term);
        makeFile(folder + u"/book.json"_s, book.toUtf8());
        // Every language uses the same audio name, so the id t101 belongs to one term per language
        // and a lookup by id has to choose between them.
        makeFile(folder + u"/key_terms.json"_s,
                 uR"({"a": {"name": "%1", "definition_html": "<p>%1</p>",
                            "audio_mp3": "audio/key_terms/T101.mp3"}})"_s.arg(term)
                     .toUtf8());
    }

    // The order of these members matters: fingerprints is built from storage and bundles from
    // profile, so each must come after what it uses.
    test::TempProfile profile;
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints{storage};
    const QString bundles = profile.supportPath(u"content_bundles"_s);
};

TEST_F(GuideTree, ScansEveryLanguageAndKeepsOnlyMediaInsideTheBundle) {
    const FiaScan scan = scanFiaContentBundles(bundles, u"spa"_s, u"marker"_s);
    // The language asked for comes first, although "eng" sorts ahead of "spa".
    EXPECT_EQ(scan.loadedLanguages, (QStringList{u"spa"_s, u"eng"_s}));
    EXPECT_EQ(scan.fingerprint, u"marker"_s);
    EXPECT_EQ(scan.booksByKey.size(), 2) << "the broken guide is skipped, the others are read";

    const FiaPericope& english = *scan.pericopesByKey.find(u"eng:mrk-1-1"_s);
    // The manifest's licence wins over the "other" that the passage itself states.
    EXPECT_EQ(english.license, u"CC BY-SA 4.0"_s);
    const QString guide = bundles + u"/ofxguide/eng/41"_s;
    // A refused entry leaves an empty string in its place instead of being dropped, so the list
    // keeps its six entries and the positions of the good ones do not shift.
    EXPECT_EQ(english.audioMp3, (QStringList{QDir::toNativeSeparators(guide + u"/audio/s1.mp3"_s),
                                             u"https://media.test/s2.mp3"_s, QString(), QString(),
                                             QString(), QString()}));

    EXPECT_EQ(scan.imageIndex.value(u"https://media.test/map.png"_s),
              QDir::toNativeSeparators(bundles + u"/ofxguide/eng/-1/images/map.png"_s));
    // The address is kept because it is remote, with its scheme put in lower case.
    EXPECT_EQ(scan.imageIndex.value(u"https://media.test/remote.png"_s),
              u"https://cdn.test/x.png"_s);
    for (const QString& url : {u"https://media.test/up.png"_s, u"https://media.test/abs.png"_s,
                               u"https://media.test/unc.png"_s}) {
        EXPECT_FALSE(scan.imageIndex.contains(url)) << qPrintable(url);
    }

    const FiaKeyTerm& light = *scan.keyTermsByKey.find(u"eng:light"_s);
    EXPECT_EQ(light.audioMp3, QDir::toNativeSeparators(guide + u"/audio/key_terms/T101.mp3"_s));
    // Ids are keyed in lower case without a language, so T101 gathers the English and the Spanish
    // term.
    EXPECT_EQ(scan.keyTermsByTid.value(u"t101"_s).size(), 2);
    // "Light" and " Light " fold to one key, and the passage is listed once under it.
    EXPECT_EQ(scan.termOccurrences.value(u"eng:light"_s), QStringList{u"41001001-41001008"_s});
    // Guides that bring their own terms do not count here; a language is listed once it has a key
    // term file in its folder 0.
    EXPECT_TRUE(scan.keyTermsBundleLanguages.isEmpty());

    // The scan must survive being flattened and rebuilt. The lists are compared as well as the
    // text, since fromSendable has to give them back in the same order for the same preferred
    // language.
    const FiaScan rebuilt = FiaScan::fromSendable(scan.toSendable(), u"spa"_s);
    EXPECT_EQ(toJsonText(rebuilt.toSendable()), toJsonText(scan.toSendable()));
    EXPECT_EQ(rebuilt.allPericopes, scan.allPericopes);
    EXPECT_EQ(rebuilt.termOccurrences, scan.termOccurrences);
    ASSERT_EQ(scan.allPericopes.size(), 2);
    EXPECT_EQ(scan.allPericopes[0].id, u"spa:mrk-1-1"_s);
    // The reference is what remains of the title "Marcos 1:1-8" once the book name is taken off.
    EXPECT_EQ(scan.allPericopes[0].reference, u"1:1-8"_s);
    EXPECT_EQ(scan.allPericopes[1].book, u"Mark"_s);
}

// An older install filed a guide whose manifest had blanks around its language under a folder with
// those blanks. It is read as that language; beside a well-formed copy, the well-formed one wins.
TEST_F(GuideTree, ReadsAGuideThatAnOlderInstallFiledUnderBlanks) {
    ASSERT_TRUE(QDir(bundles + u"/ofxguide"_s).rename(u"spa"_s, u" spa "_s));
    FiaScan scan = scanFiaContentBundles(bundles, u"spa"_s, {});
    EXPECT_EQ(scan.loadedLanguages, (QStringList{u"spa"_s, u"eng"_s}));
    ASSERT_TRUE(scan.pericopesByKey.contains(u"spa:mrk-1-1"_s));
    EXPECT_EQ(scan.pericopesByKey.find(u"spa:mrk-1-1"_s)->title, u"Marcos 1:1-8"_s);

    // Now both folders exist. The title ends in 1-9 here and in 1-8 in the older copy, which tells
    // which of the two was read.
    writeGuide(u"spa"_s, u"Marcos"_s, u"Marcos 1:1-9"_s, u"Luz"_s);
    scan = scanFiaContentBundles(bundles, u"spa"_s, {});
    EXPECT_EQ(scan.pericopesByKey.find(u"spa:mrk-1-1"_s)->title, u"Marcos 1:1-9"_s);
}

// The audio is never opened outside the bundle, but the guides still find its term by the id in
// the audio's name.
TEST_F(GuideTree, ATermWhoseAudioLeadsOutsideItsBundleKeepsItsIdWithoutTheAudio) {
    // Term "b" states the id t9 while its audio is named t8. The id must come from the audio's
    // name, so t8 is expected and t9 must not appear.
    makeFile(bundles + u"/ofxguide/eng/41/key_terms.json"_s,
             R"({"a": {"name": "Light", "audio_mp3": "../../../../outside/T7.mp3"},
                 "b": {"name": "Dark", "audio_mp3": "/etc/t8.mp3", "tid": "t9"}})");
    // The scan goes through its flattened form first, so that the ids are shown to survive it even
    // where the audio path has been emptied.
    const FiaScan scan = FiaScan::fromSendable(
        scanFiaContentBundles(bundles, u"eng"_s, u"marker"_s).toSendable(), u"eng"_s);
    const std::pair<QString, QString> terms[] = {{u"eng:t7"_s, u"Light"_s},
                                                 {u"eng:t8"_s, u"Dark"_s}};
    for (const auto& [key, name] : terms) {
        ASSERT_TRUE(scan.keyTermsByTidKey.contains(key)) << key.toStdString();
        EXPECT_EQ(scan.keyTermsByTidKey.value(key).name, name);
        EXPECT_EQ(scan.keyTermsByTidKey.value(key).audioMp3, QString());
    }
    EXPECT_FALSE(scan.keyTermsByTidKey.contains(u"eng:t9"_s)) << "the bundle names no id itself";
}

TEST_F(GuideTree, LanguageWideKeyTermsReplaceTheGuidesOwn) {
    const QString wide = bundles + u"/ofxguide/eng/0/key_terms.json"_s;
    // An empty object still marks the language as having a file of its own, but with no terms in
    // it there is nothing to replace the guide's terms with.
    makeFile(wide, "{}");
    FiaScan scan = scanFiaContentBundles(bundles, u"eng"_s, {});
    EXPECT_TRUE(scan.keyTermsByKey.contains(u"eng:light"_s)) << "an empty file keeps them";
    EXPECT_EQ(scan.keyTermsBundleLanguages, QStringList{u"eng"_s});

    makeFile(wide, R"({"x": {"name": "Shepherd", "audio_mp3": "../t5.mp3"}})");
    scan = scanFiaContentBundles(bundles, u"eng"_s, {});
    EXPECT_FALSE(scan.keyTermsByKey.contains(u"eng:light"_s));
    const FiaKeyTerm& shepherd = *scan.keyTermsByKey.find(u"eng:shepherd"_s);
    EXPECT_EQ(shepherd.language, u"eng"_s);
    // The path climbs out of folder 0, so the term is kept and its audio emptied.
    EXPECT_EQ(shepherd.audioMp3, QString());
    // The replacement is per language: the English file leaves the Spanish guide's terms alone.
    EXPECT_TRUE(scan.keyTermsByKey.contains(u"spa:luz"_s));
}

// A passage costs some ten kilobytes once read, however little its file says of it: a guide of a
// hundred thousand passages from a peer would take gigabytes, and is refused like a broken one.
TEST_F(GuideTree, RefusesAGuideOfMorePassagesOrValuesThanAGuideHolds) {
    // Builds a book whose passages all carry the same list of terms, so the number of values is
    // the product of the two arguments.
    const auto guide = [](int passages, int termsEach) {
        QByteArray terms = "[";
        for (int term = 0; term < termsEach; ++term) {
            terms += (term ? ",\"t" : "\"t") + QByteArray::number(term) + '"';
        }
        terms += ']';
        QByteArray book = R"({"book_number": 41, "book_name": "Mark", "pericopes": [)";
        for (int index = 0; index < passages; ++index) {
            book += (index ? "," : "") + QByteArray(R"({"id":"p)") + QByteArray::number(index) +
                    R"(","index_reference":"01001001-66022021","key_terms":)" + terms + '}';
        }
        return book + "]}";
    };
    // The field read is the number of passages expected from the guide. 2'000 passages are
    // accepted and 2'001 refuse the whole guide, not just the last passage. The third case has a
    // mere 2 passages, but 2 times 100'000 terms, and is refused for its values.
    const struct {
        int passages;
        int termsEach;
        qsizetype read;
    } cases[] = {{2'000, 1, 2'000}, {2'001, 1, 0}, {2, 100'000, 0}};
    for (const auto& [passages, termsEach, read] : cases) {
        makeFile(bundles + u"/ofxguide/eng/41/book.json"_s, guide(passages, termsEach));
        const FiaScan scan = scanFiaContentBundles(bundles, u"eng"_s, {});
        EXPECT_EQ(scan.booksByKey.contains(u"eng:41"_s), read > 0) << passages << " passages";
        // The one added is the Spanish guide's single passage: 2'001 when the English guide is
        // read, 1 when it is refused.
        EXPECT_EQ(scan.allPericopes.size(), read + 1) << "the other language is still read";
        EXPECT_EQ(scan.loadedLanguages, (QStringList{u"eng"_s, u"spa"_s}));
    }
}

TEST_F(GuideTree, RefusesTheGuidesBeyondThePassagesThatAllGuidesMayHold) {
    // Read after the two small guides: fifteen guides at the most that one may hold.
    for (int number = 101; number <= 115; ++number) {
        QByteArray book =
            R"({"book_number": )" + QByteArray::number(number) + R"(, "pericopes": [)";
        // The ids start at p0 again in each guide. The count below is therefore taken from
        // allPericopes, which holds repeated ids too.
        for (int index = 0; index < 2'000; ++index) {
            book += (index ? "," : "") + QByteArray(R"({"id":"p)") + QByteArray::number(index) +
                    R"(","index_reference":"19001001-19150006"})";
        }
        const QString folder = bundles + u"/ofxguide/zul/"_s + QString::number(number);
        makeFile(folder + u"/manifest.json"_s, guideManifest(u"1.0.0"_s));
        makeFile(folder + u"/book.json"_s, book + "]}");
    }
    const FiaScan scan = scanFiaContentBundles(bundles, u"eng"_s, {});
    // The two small guides give 2 passages and fourteen large ones 14 times 2'000, which makes
    // 28'002. The fifteenth would bring it to 30'002 and is left out whole.
    EXPECT_EQ(scan.allPericopes.size(), 28'002) << "no room is left for the fifteenth";
    // Two small books and the fourteen large ones that were accepted.
    EXPECT_EQ(scan.booksByKey.size(), 16);
    EXPECT_TRUE(scan.booksByKey.contains(u"eng:41"_s));
    EXPECT_EQ(scan.loadedLanguages, (QStringList{u"eng"_s, u"spa"_s, u"zul"_s}));
}

// The version decides first, compared number by number: 1.10.0 is newer than 1.2.0, though it
// sorts lower as text. The book number counts only between equal versions, where the higher one
// wins. Each pair is tried in both orders, so the result cannot depend on which guide is read
// first.
TEST(FiaKeyTermMerge, ANewerVersionOrAHigherBookWins) {
    struct Case {
        QString firstVersion;
        qint64 firstBook;
        QString secondVersion;
        qint64 secondBook;
        QString winner;
    };
    const Case cases[] = {
        {u"1.2.0"_s, 3, u"1.10.0"_s, 1, u"second"_s},
        {u"1.10.0"_s, 1, u"1.2.0"_s, 3, u"first"_s},
        {u"1.0.0"_s, 3, u"1.0.0"_s, 5, u"second"_s},
        {u"1.0.0"_s, 5, u"1.0.0"_s, 3, u"first"_s},
    };
    for (const Case& c : cases) {
        // The sources remember the version and book that each merged term came from, so both calls
        // of a case must share them, and each case needs a fresh set.
        QHash<QString, EmbeddedGuideKeyTermSource> sources;
        OrderedMap<QString, FiaKeyTerm> merged;
        mergeEmbeddedGuideKeyTerms(c.firstBook, {{u"light"_s, {.name = u"first"_s}}},
                                   c.firstVersion, sources, merged);
        mergeEmbeddedGuideKeyTerms(c.secondBook, {{u"light"_s, {.name = u"second"_s}}},
                                   c.secondVersion, sources, merged);
        EXPECT_EQ(merged.find(u"light"_s)->name, c.winner)
            << qPrintable(c.firstVersion) << ' ' << qPrintable(c.secondVersion);
    }
}

TEST(FiaNames, TermIdsReferencesLicencesAndLanguages) {
    // The id is the last part of the path without its ending, in lower case, and both kinds of
    // slash separate parts. The whole name has to be a "t" and digits: "t12_x" gives nothing.
    EXPECT_EQ(tidFromAudioUrl(u"https://x/T12.mp3"_s), u"t12"_s);
    EXPECT_EQ(tidFromAudioUrl(u"C:\\a/b\\t7"_s), u"t7"_s);
    EXPECT_EQ(tidFromAudioUrl(u"https://x/t12_x.mp3"_s), std::nullopt);
    EXPECT_EQ(tidFromAudioUrl(QString()), std::nullopt);

    // A bare number gains its "t", but after a "#" the "t" has to be there already, so "#12" is
    // refused. Leading zeros are kept, which makes t012 and t12 different ids.
    EXPECT_EQ(FiaContentService::normalizeKeyTermTid(u"#T12"_s), u"t12"_s);
    EXPECT_EQ(FiaContentService::normalizeKeyTermTid(u" 12 "_s), u"t12"_s);
    EXPECT_EQ(FiaContentService::normalizeKeyTermTid(u"t012"_s), u"t012"_s);
    for (const QString& bad : {u"#12"_s, u"x12"_s, QString()}) {
        EXPECT_EQ(FiaContentService::normalizeKeyTermTid(bad), std::nullopt) << qPrintable(bad);
    }

    // The book name is matched without regard to case, and extra blanks after it are dropped. If
    // nothing would remain, the whole title is returned instead of an empty reference.
    EXPECT_EQ(extractFiaReference(u"Genesis 1:1-2:3"_s, u"Genesis"_s), u"1:1-2:3"_s);
    EXPECT_EQ(extractFiaReference(u"genesis  4:1"_s, u"Genesis"_s), u"4:1"_s);
    EXPECT_EQ(extractFiaReference(u"Genesis"_s, u"Genesis"_s), u"Genesis"_s);

    // The publisher is consulted only when no licence is stated, and is trimmed before it is
    // compared. A stated licence is returned untouched, blanks included.
    EXPECT_EQ(resolveStudyGuideLicence(parseJson(R"({"publisher": " fia "})"_ba)),
              u"CC BY-SA 4.0"_s);
    EXPECT_EQ(resolveStudyGuideLicence(parseJson(R"({"publisher": "other"})"_ba)), QString());
    EXPECT_EQ(resolveStudyGuideLicence(parseJson(R"({"license": " X ", "publisher": "FIA"})"_ba)),
              u" X "_s);

    EXPECT_EQ(FiaContentService::fiaLanguageFor(u"zh_Hant"_s), u"zhs"_s);
    EXPECT_EQ(FiaContentService::fiaLanguageFor(u"es"_s), u"spa"_s);
    // A language without a counterpart falls back to English.
    EXPECT_EQ(FiaContentService::fiaLanguageFor(u"de"_s), u"eng"_s);

    // Everything is normalised before it becomes a key: the language loses its blanks, the
    // reference is padded to eight digits, and the two spellings of the term become one with a
    // single entry.
    const auto occurrences = invertFiaTermOccurrences({{.language = u" eng "_s,
                                                        .indexReference = u"1001001-1001005"_s,
                                                        .keyTerms = {u"Light"_s, u" light "_s}}});
    EXPECT_EQ(occurrences.value(u"eng:light"_s), QStringList{u"01001001-01001005"_s});
    EXPECT_EQ(occurrences.size(), 1);
    // A passage that names no verse would be counted among a term's passages, yet never listed.
    const auto named = invertFiaTermOccurrences(
        {{.language = u"eng"_s, .indexReference = u"99001001-99001005"_s, .keyTerms = {u"a"_s}},
         {.language = u"eng"_s, .indexReference = u"0-0"_s, .keyTerms = {u"a"_s}},
         {.language = u"eng"_s, .indexReference = u"40028020-41001001"_s, .keyTerms = {u"a"_s}},
         {.language = u"eng"_s, .indexReference = u"41001001-41001003"_s, .keyTerms = {u"a"_s}}});
    // Dropped are the passage in book 99, the one made of zeros and the one that runs from book 40
    // into book 41. Just the range within book 41 is left.
    EXPECT_EQ(named.value(u"eng:a"_s), QStringList{u"41001001-41001003"_s});
}

class GuideReader : public GuideTree {
protected:
    void TearDown() override {
        // The deferred fingerprint walks end with the test, not after it.
        EXPECT_TRUE(test::waitUntil([&] { return fingerprints.walksInFlight() == 0; }));
    }

    // As a member of the derived class it is destroyed before the storage, fingerprints and
    // profile that it was given.
    FiaContentService service{{.preferences = profile.preferences(),
                               .folders = profile.folders(),
                               .storage = storage,
                               .fingerprints = fingerprints}};
};

TEST_F(GuideReader, AnswersNothingBeforeItsFirstLoad) {
    EXPECT_TRUE(service.books().isEmpty());
    EXPECT_EQ(service.findForPericope({.id = u"eng:mrk-1-1"_s}), std::nullopt);
    // With no index loaded yet, a web address comes back as it was, so an image can still be
    // fetched from its source.
    EXPECT_EQ(service.resolveImageUrl(u"https://media.test/map.png"_s),
              u"https://media.test/map.png"_s);
    EXPECT_TRUE(service.occurrenceRefsForTerm(u"light"_s).isEmpty());
    EXPECT_TRUE(service.getPericopesForBook(41).isEmpty());
    EXPECT_FALSE(service.isLoaded());
}

TEST_F(GuideReader, FindsGuidesForAPassageInThePreferredLanguage) {
    test::await(service.initialize(u"spa"_s));
    ASSERT_TRUE(service.isLoaded());
    EXPECT_EQ(service.loadedLanguages(), (QStringList{u"spa"_s, u"eng"_s}));
    // A load does not wait for the fingerprint. It publishes its guides under this placeholder,
    // and the real value replaces it later.
    EXPECT_EQ(service.fingerprint(), pendingContentBundleFingerprint);

    const auto byId = service.findForPericope({.id = u"eng:mrk-1-1"_s});
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->language, u"eng"_s);
    // An id without a language goes to the preferred one, while the full key above reaches the
    // English guide even though Spanish was asked for.
    EXPECT_EQ(service.findFiaPericope(u"mrk-1-1"_s)->language, u"spa"_s);

    // Verse 1:3 alone lies within the guide's 1:1-8, so the reference need not be equal to match.
    const auto byRange = service.findForPericope({.indexReference = u"41001003-41001003"_s});
    ASSERT_TRUE(byRange);
    EXPECT_EQ(byRange->title, u"Marcos 1:1-8"_s);
    // This range ends at 41001000, one below the guide's first verse 41001001, so the two do not
    // meet.
    EXPECT_EQ(service.findForPericope({.indexReference = u"41000001-41001000"_s}), std::nullopt);
    // Case is ignored and the en dash counts as a hyphen. "MARK" is the English name only, so the
    // English guide is found despite the Spanish preference.
    const auto byTitle = service.findForPericope({.book = u"MARK"_s, .reference = u"1:1\u20138"_s});
    ASSERT_TRUE(byTitle);
    EXPECT_EQ(byTitle->language, u"eng"_s);

    // The range starts at 1:8, the guides' last verse, and that one shared verse is enough. The
    // results follow the order of the loaded languages.
    const auto overlapping = service.findOverlappingPericopes(u"41001008-41002001"_s);
    ASSERT_EQ(overlapping.size(), 2);
    EXPECT_EQ(overlapping[0].language, u"spa"_s);
    // A reference of several ranges matches nothing here, even though its first range is exactly
    // that of both guides.
    EXPECT_TRUE(
        service.findOverlappingPericopes(u"41001001-41001008;41002001-41002002"_s).isEmpty());
    EXPECT_EQ(FiaContentService::stepSourceId(overlapping[1], 0), u"eng:mrk-1-1:0"_s);

    EXPECT_EQ(service.getBook(41)->bookName, u"Marcos"_s);
    EXPECT_EQ(service.getBook(41, u"eng"_s)->bookName, u"Mark"_s);
    EXPECT_EQ(service.books().size(), 2);
    // Spanish has no such term, so the lookup goes on to the other languages. The id t101 below
    // exists in both, and there the preferred language wins.
    EXPECT_EQ(service.lookupKeyTerm(u"LIGHT"_s)->language, u"eng"_s);
    EXPECT_EQ(service.lookupKeyTermByTid(u"#t101"_s)->name, u"Luz"_s);
    EXPECT_EQ(service.lookupKeyTermByTid(u"101"_s, u"eng"_s)->name, u"Light"_s);
    EXPECT_EQ(service.keyTermsForLanguage(u"ENG"_s).size(), 1);
    EXPECT_EQ(service.occurrenceRefsForTerm(u" luz "_s), QStringList{u"41001001-41001008"_s});
    // Naming a language confines the search to it: "luz" is not looked up in Spanish.
    EXPECT_TRUE(service.occurrenceRefsForTerm(u"luz"_s, u"eng"_s).isEmpty());
    EXPECT_EQ(service.resolveImageUrl(u"https://media.test/map.png"_s),
              QDir::toNativeSeparators(bundles + u"/ofxguide/eng/-1/images/map.png"_s));
    // Only the index may lead to a file.
    for (const QString& unsafe : {u"/etc/passwd"_s, u"../map.png"_s, u"file:///etc/passwd"_s}) {
        EXPECT_EQ(service.resolveImageUrl(unsafe), QString()) << unsafe.toStdString();
        EXPECT_EQ(service.resolveVideoUrl(unsafe), QString()) << unsafe.toStdString();
    }

    // Until the real fingerprint has arrived there is nothing to compare with, so the checks of
    // needsReloadWith have to wait for it.
    EXPECT_TRUE(
        test::waitUntil([&] { return service.fingerprint() != pendingContentBundleFingerprint; }));
    EXPECT_FALSE(service.needsReloadWith(service.fingerprint()));
    makeFile(bundles + u"/ofxguide/eng/42/manifest.json"_s, guideManifest(u"1.0.0"_s));
    EXPECT_TRUE(service.needsReloadWith(contentBundleFingerprint(bundles)));
}

TEST_F(GuideReader, FindsAGuideOfSeveralRangesByItsReferenceAndFailsAMistypedLanguage) {
    makeFile(bundles + u"/ofxguide/eng/42/manifest.json"_s, guideManifest(u"1.0.0"_s));
    makeFile(bundles + u"/ofxguide/eng/42/book.json"_s,
             R"({"book_number": 42, "book_name": "Luke", "pericopes": [
        {"id": "luk-1", "index_reference": "42001001-42001003;42002001-42002002"},
        {"id": "luk-24", "index_reference": "42024050-43001002"}]})");
    makeFile(bundles + u"/ofxguide/eng/43/manifest.json"_s, guideManifest(u"1.0.0"_s));
    makeFile(bundles + u"/ofxguide/eng/43/book.json"_s, R"({"book_number": 43, "language": 5,
        "pericopes": [{"id": "jhn-1", "index_reference": "43001001-43001005"}]})");
    test::await(service.initialize(u"eng"_s));

    // Here the several ranges are found because the text is the same as the guide's own reference.
    const auto several =
        service.findForPericope({.indexReference = u"42001001-42001003;42002001-42002002"_s});
    ASSERT_TRUE(several);
    EXPECT_EQ(several->id, u"luk-1"_s);
    EXPECT_FALSE(service.getBook(43)) << "a language that is not text fails its book";
    // The range begins at 43001003, one verse after luk-24 ends, so only the refused book 43 could
    // have matched it.
    EXPECT_EQ(service.findOverlappingPericopes(u"43001003-43001005"_s).size(), 0);
    const auto across = service.findOverlappingPericopes(u"42024001-43001001"_s);
    ASSERT_EQ(across.size(), 1) << "a guide across two books is found once";
    EXPECT_EQ(across[0].id, u"luk-24"_s);
}

// Both loads are started before either is awaited, so the second overtakes the first while it is
// still running.
TEST_F(GuideReader, ANewerLoadSupersedesAnOlderOne) {
    auto spanish = service.initialize(u"spa"_s);
    auto french = service.initialize(u"fra"_s);
    test::await(std::move(spanish));
    EXPECT_EQ(service.language(), u"fra"_s);
    // No French guide exists, so English leads and Spanish follows. Had the Spanish load been
    // published, "spa" would stand first.
    EXPECT_EQ(service.loadedLanguages(), (QStringList{u"eng"_s, u"spa"_s}))
        << "the Spanish load never published";
    test::await(std::move(french));

    test::await(service.refresh(u"spa"_s));
    EXPECT_EQ(service.language(), u"fra"_s) << "refresh keeps the language once chosen";
}

// The second call arrives while the first is running and shares its load, so its own language is
// ignored. So is that of a later refresh, since the language is settled by then.
TEST_F(GuideReader, TheFirstRefreshFixesTheLanguageAndASecondJoinsIt) {
    auto first = service.refresh(u"fra"_s);
    auto joined = service.refresh(u"spa"_s);
    test::await(std::move(joined));
    test::await(std::move(first));
    EXPECT_EQ(service.language(), u"fra"_s);
    test::await(service.refresh(u"spa"_s));
    EXPECT_EQ(service.language(), u"fra"_s);
}

// A missing folder is not a failure: the load finishes and counts as loaded, with an empty
// fingerprint in place of the pending one.
TEST_F(GuideReader, AMissingBundlesFolderPublishesNothing) {
    QDir(bundles).removeRecursively();
    test::await(service.initialize());
    EXPECT_TRUE(service.isLoaded());
    EXPECT_EQ(service.fingerprint(), QString());
    EXPECT_TRUE(service.books().isEmpty());
}

TEST_F(GuideReader, ADiskChangeDuringALoadKeepsItFromCountingAsCurrent) {
    auto load = service.initialize();
    // Must come between the start of the load and its end, so that the files count as changed
    // after the load began to read them.
    storage.bumpContentBundlesDiskGeneration();
    test::await(std::move(load));
    EXPECT_EQ(service.loadedContentBundlesDiskGeneration(), 0);
    // Without this wait the pending fingerprint below would prove nothing, as it might merely not
    // have been replaced yet.
    EXPECT_TRUE(test::waitUntil([&] { return fingerprints.walksInFlight() == 0; }));
    EXPECT_EQ(service.fingerprint(), pendingContentBundleFingerprint);
    EXPECT_TRUE(service.needsReloadWith(contentBundleFingerprint(bundles)));
}

TEST_F(GuideReader, AReloadParsesOnlyTheFoldersWhoseFilesChanged) {
    test::await(service.reload(u"eng"_s));
    const qint64 first = service.parsedFolders().parses();
    // The folders are eng/41, spa/41, the broken eng/3 and eng/-1. The broken one is counted too,
    // and the reload after this does not try it again.
    EXPECT_EQ(first, 4) << "three guide folders and the image bundle";

    test::await(service.reload());
    EXPECT_EQ(service.parsedFolders().parses(), first);

    // This adds a folder and the next call changes a file in eng/41, so two folders are parsed and
    // the other three are reused.
    writeGuide(u"fra"_s, u"Marc"_s, u"Marc 1:1-8"_s, u"Lumière"_s);
    // The raw string needs its own delimiter, because the title ends in a bracket followed by a
    // quote, which would close a plain one.
    makeFile(bundles + u"/ofxguide/eng/41/book.json"_s, R"js({"book_number": 41,
        "book_name": "Mark", "pericopes": [{"id": "mrk-1-1", "title": "Mark 1:1-8 (new)",
        "index_reference": "41001001-41001008"}]})js");
    test::await(service.reload());
    EXPECT_EQ(service.parsedFolders().parses(), first + 2);
    EXPECT_EQ(service.findFiaPericope(u"eng:mrk-1-1"_s)->title, u"Mark 1:1-8 (new)"_s);
    EXPECT_EQ(service.loadedLanguages(), (QStringList{u"eng"_s, u"fra"_s, u"spa"_s}));

    // A scan from nothing is the yardstick: a reload that mixes reused and newly parsed folders
    // must give the same content in the same order.
    const FiaScan fresh = scanFiaContentBundles(bundles, u"eng"_s, {});
    EXPECT_EQ(service.books(), [&] {
        QList<FiaBookContent> books;
        for (const auto& [key, book] : fresh.booksByKey) {
            books.append(book);
        }
        // The service lists books by number and, within a number, by the place of their language
        // among the loaded ones, so the scan's books are put in that order first.
        std::ranges::stable_sort(books, {}, [&](const FiaBookContent& book) {
            return std::pair(book.bookNumber, fresh.loadedLanguages.indexOf(book.language));
        });
        return books;
    }());
    EXPECT_EQ(service.allPericopes(), fresh.allPericopes);
    EXPECT_EQ(service.keyTermsForLanguage(u"fra"_s).size(), 1);

    const QString wide = bundles + u"/ofxguide/eng/0/key_terms.json"_s;
    makeFile(wide, R"({"a": {"name": "Shepherd"}})");
    test::await(service.reload());
    EXPECT_TRUE(service.lookupKeyTerm(u"shepherd"_s, u"eng"_s));
    makeFile(wide, R"({"a": {"name": "Sheep"}})");
    test::await(service.reload());
    EXPECT_TRUE(service.lookupKeyTerm(u"sheep"_s, u"eng"_s)) << "a changed file is read again";
    // Asked for without a language, the old term would turn up in whichever language still held
    // it.
    EXPECT_FALSE(service.lookupKeyTerm(u"shepherd"_s));
}

} // namespace
} // namespace orvel
