/*
 * Checks how translator's notes are read from JSON, grouped by the section marked in their HTML,
 * and found for a passage. Reading and grouping are tested on values in memory. The service is
 * tested on bundle folders written into a temporary profile: a test writes the books, awaits
 * refresh, and only then asks for notes. The chosen language decides the order of what is found,
 * not which languages are loaded.
 */
#include "services/readers/notes/otn_content_service.h"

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

OtnNote note(const QString& title, const QString& verse, const QString& content = {}) {
    return {.title = title, .indexReference = verse, .language = u"eng"_s, .content = content};
}

TEST(OtnNotes, ReadLenientIdsAndFailOnAWrongType) {
    const auto book = OtnBookContent::fromJson(parseJson(R"({"language": "", "book_number": 1,
        "notes": [{"content_id": " 12 ", "reference_id": 3.7, "language": ""},
                  {"content_id": "x", "language": "spa"}]})"_ba),
                                               u"fra"_s);
    // An empty language gives way to the fallback passed in, for the book as for its first note;
    // the second note keeps its own.
    EXPECT_EQ(book.language, u"fra"_s);
    ASSERT_EQ(book.notes.size(), 2);
    // An id may be text or a fraction: " 12 " is trimmed to 12, 3.7 is cut to 3, and "x", which is
    // no number, gives 0.
    EXPECT_EQ(book.notes[0].contentId, 12);
    EXPECT_EQ(book.notes[0].referenceId, 3);
    EXPECT_EQ(book.notes[0].language, u"fra"_s);
    EXPECT_EQ(book.notes[1].contentId, 0);
    EXPECT_EQ(book.notes[1].language, u"spa"_s);
    // The fallback is empty here, so the books are equal only if toJson wrote out the languages
    // filled in above.
    EXPECT_EQ(OtnBookContent::fromJson(book.toJson(), {}), book);
    // The leniency ends at the ids: a book number as text, notes that are no list, a note that is
    // no object and a title that is a number all throw.
    for (const char* text : {R"({"book_number": "1"})", R"({"notes": {}})", R"({"notes": [1]})",
                             R"({"notes": [{"title": 2}]})"}) {
        EXPECT_THROW((void)OtnBookContent::fromJson(parseJson(QByteArrayView(text)), u"eng"_s),
                     JsonError)
            << text;
    }
}

TEST(OtnNotes, ASectionIsTheFirstStartWithDigitsAndTheFirstEndWithDigitsAfterIt) {
    // Without a full section the reference is the note's own verse, here 7. In the second case the
    // end 9 stands before any start and is passed over, giving 1-3. In the third the start "x" and
    // the empty end have no digits, giving 2-4. An end written before the start in the same tag
    // does not count either, nor does a start whose quote is never closed.
    const std::pair<QString, QString> cases[] = {
        {uR"(<p data-startVerseId="1" data-endVerseId="3">)"_s, u"1-3"_s},
        {uR"(<p data-endVerseId="9"><p data-startVerseId="1"><b data-endVerseId="3">)"_s, u"1-3"_s},
        {uR"(<p data-startVerseId="x"><p data-startVerseId="2" data-endVerseId="">)"_s +
             uR"(<p data-endVerseId="4">)"_s,
         u"2-4"_s},
        {uR"(<p data-startVerseId="1"></p>)"_s, u"7"_s},
        {uR"(<p data-endVerseId="3" data-startVerseId="1">)"_s, u"7"_s},
        {uR"(<p data-startVerseId="1)"_s, u"7"_s},
    };
    for (const auto& [html, reference] : cases) {
        EXPECT_EQ(groupOtnNotesBySection({note(u"Title"_s, u"7"_s, html)}).front().reference,
                  reference)
            << html.toStdString();
    }
}

TEST(OtnNotes, GroupBySectionWithARangeLabelAndOneHeading) {
    // The section starts in the div and ends in the paragraph after it, which is left open for
    // each note to fill with its own text.
    const QString section =
        uR"(<div data-bnType="OpenTranslatorsNotesSection" data-startVerseId="01001001">
<h2>Creation</h2></div><p data-endVerseId="01001003">)"_s;
    // The note on 1:4 stands before the one on 1:3, which must still join the first group: notes
    // are gathered by section, not by being neighbours.
    const auto groups = groupOtnNotesBySection({
        note(u"Genesis 1:1"_s, u"01001001"_s, section + u"one</p>"_s),
        note(u"Genesis 1:2"_s, u"01001002"_s, section + u"two</p>"_s),
        note(u"Genesis 1:4"_s, u"01001004"_s, u"<p>alone</p>"_s),
        note(u"Genesis 1:3"_s, u"01001003"_s, section + u"three</p>"_s),
    });
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].reference, u"01001001-01001003"_s);
    // The label joins the titles of the first and last notes, and names the chapter once when both
    // share it.
    EXPECT_EQ(groups[0].label, u"Genesis 1:1\u20133"_s);
    EXPECT_EQ(groups[0].notes.size(), 3);
    // The first note keeps the div with the heading. The later ones lose it and keep only their
    // paragraphs, so the heading shows once.
    EXPECT_EQ(groups[0].combinedHtml, section + u"one</p>"_s +
                                          uR"(<p data-endVerseId="01001003">two</p>)"_s +
                                          uR"(<p data-endVerseId="01001003">three</p>)"_s);
    EXPECT_EQ(groups[1].reference, u"01001004"_s);
    EXPECT_EQ(groups[1].label, u"Genesis 1:4"_s);
    EXPECT_EQ(groups[1].combinedHtml, u"<p>alone</p>"_s);

    const auto unlabelled = groupOtnNotesBySection(
        {note(u"Intro"_s, u"1"_s, section), note(u"Overview"_s, u"2"_s, section)});
    // Titles without a verse cannot form a range, so the first one stands alone.
    EXPECT_EQ(unlabelled[0].label, u"Intro"_s);
    const auto acrossChapters =
        groupOtnNotesBySection({note(u"Mark 1:40"_s, u"41001040"_s, section),
                                note(u"Mark 2:3"_s, u"41002003"_s, section)});
    EXPECT_EQ(acrossChapters[0].label, u"Mark 1:40\u20132:3"_s) << "names both chapters";
    const auto verseOnly = groupOtnNotesBySection(
        {note(u"Intro:1"_s, u"1"_s, section), note(u"Intro:4"_s, u"2"_s, section)});
    EXPECT_EQ(verseOnly[0].label, u"Intro:1\u20134"_s) << "a title without a chapter";
    EXPECT_TRUE(groupOtnNotesBySection({}).isEmpty());
}

class OtnReader : public testing::Test {
protected:
    // Writes one book as publisher/language/folder. Another `type` makes a bundle of the same
    // shape that is not translator's notes.
    void writeBook(const QString& publisher, const QString& language, const QString& folder,
                   const QString& notes, const QByteArray& type = "translator_notes") {
        const QString path = bundles + u'/' + publisher + u'/' + language + u'/' + folder;
        makeFile(path + u"/manifest.json"_s, "{\"contentType\":\"" + type + "\"}");
        makeFile(path + u"/notes.json"_s,
                 (uR"({"book_number": 1, "notes": [)"_s + notes + u"]}"_s).toUtf8());
    }

    void TearDown() override {
        // A walk of the folders may outlast the test body, so the count must reach zero before the
        // members are destroyed.
        EXPECT_TRUE(test::waitUntil([&] { return fingerprints.walksInFlight() == 0; }));
    }

    test::TempProfile profile;
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints{storage};
    const QString bundles = profile.supportPath(u"content_bundles"_s);
    OtnContentService service{{.preferences = profile.preferences(),
                               .folders = profile.folders(),
                               .storage = storage,
                               .fingerprints = fingerprints}};
};

TEST_F(OtnReader, FindsTheNotesOfAPassageInLanguageOrder) {
    // The first two notes share title and reference, and the later one replaces the earlier. The
    // range and the empty reference are no single verse, so no passage below finds them.
    writeBook(u"ofxotn"_s, u"eng"_s, u"1"_s,
              uR"({"title": "Genesis 1:1", "index_reference": "01001001", "content": "old"},
                  {"title": "Genesis 1:1", "index_reference": "01001001", "content": "new"},
                  {"title": "Genesis 1:5", "index_reference": "01001005"},
                  {"title": "Genesis 1:6", "index_reference": "01001006"},
                  {"title": "Range", "index_reference": "01001001-01001003"},
                  {"title": "None", "index_reference": ""})"_s);
    writeBook(u"ofxotn"_s, u"spa"_s, u"1"_s,
              uR"({"title": "Génesis 1:2", "index_reference": "01001002"})"_s);
    writeBook(u"ofxotn"_s, u"spa"_s, u"4"_s,
              uR"({"title": "Números 1:1", "index_reference": "04001001"})"_s);
    // Folders "0" and "intro" are no book numbers and "EN" is no language folder. Their notes on
    // 01001003 lie inside the first passage asked for, so they would show if they were indexed.
    writeBook(u"ofxotn"_s, u"spa"_s, u"0"_s, uR"({"index_reference": "01001003"})"_s);
    writeBook(u"ofxotn"_s, u"spa"_s, u"intro"_s, uR"({"index_reference": "01001003"})"_s);
    writeBook(u"ofxotn"_s, u"EN"_s, u"1"_s, uR"({"index_reference": "01001003"})"_s);
    writeBook(u"ofxotn"_s, u"eng"_s, u"2"_s, uR"({"index_reference": "02001001"})"_s,
              "study_guide");
    // A title of the wrong type makes this book unreadable, which must not keep the others from
    // loading.
    writeBook(u"ofxotn"_s, u"eng"_s, u"3"_s, uR"({"title": 3})"_s);

    test::await(service.refresh(u"spa"_s));
    ASSERT_TRUE(service.isLoaded());
    EXPECT_EQ(service.loadedLanguages(), (QStringList{u"spa"_s, u"eng"_s}));
    const auto titles = [&](const QString& reference) {
        QStringList result;
        for (const OtnNote& found : service.findNotesForPassage(reference)) {
            result.append(found.title + u'/' + found.content);
        }
        return result;
    };
    EXPECT_EQ(titles(u"01001001-01001005"_s),
              (QStringList{u"Génesis 1:2/"_s, u"Genesis 1:1/new"_s, u"Genesis 1:5/"_s}));
    // The Spanish note of book 4 comes before the English ones of book 1: language sorts ahead of
    // the verse.
    EXPECT_EQ(titles(u"01001005-04001001"_s),
              (QStringList{u"Números 1:1/"_s, u"Genesis 1:5/"_s, u"Genesis 1:6/"_s}))
        << "the language comes first across books too";
    EXPECT_TRUE(titles(u"02001001-02001009"_s).isEmpty());
    // The passage must be one range from start to end. A single verse, a list of ranges and no
    // text find nothing.
    for (const QString& bad :
         {u"01001001"_s, u"01001001-01001002;01001004-01001005"_s, QString()}) {
        EXPECT_TRUE(titles(bad).isEmpty()) << qPrintable(bad);
    }

    test::await(service.initialize(u"eng"_s));
    EXPECT_EQ(service.loadedLanguages(), (QStringList{u"eng"_s, u"spa"_s}));
    EXPECT_EQ(titles(u"01001001-01001002"_s).first(), u"Genesis 1:1/new"_s);
    EXPECT_EQ(OtnContentService::otnLanguageFor(u"zh_Hant"_s), u"eng"_s);
}

TEST_F(OtnReader, ALanguageChosenDuringAReloadOrdersWhatTheReloadPublishes) {
    writeBook(u"ofxotn"_s, u"eng"_s, u"1"_s,
              uR"({"title": "One", "index_reference": "01001001"})"_s);
    writeBook(u"ofxotn"_s, u"spa"_s, u"1"_s,
              uR"({"title": "Uno", "index_reference": "01001001"})"_s);
    test::await(service.refresh(u"spa"_s));
    // Not awaited yet, so the choice of English below falls between the start of this reload and
    // its end.
    auto reload = service.refresh(u"spa"_s);
    test::await(service.initialize(u"eng"_s));
    test::await(std::move(reload));
    // The reload was asked for Spanish, but the language chosen while it ran wins, both as the
    // current one and in the order.
    EXPECT_EQ(service.language(), u"eng"_s);
    EXPECT_EQ(service.loadedLanguages(), (QStringList{u"eng"_s, u"spa"_s}));
    EXPECT_EQ(service.findNotesForPassage(u"01001001-01001001"_s).first().title, u"One"_s);
}

TEST_F(OtnReader, OfTwoPublishersOneBookIsIndexedAndAMissingFolderLoadsEmpty) {
    writeBook(u"a"_s, u"eng"_s, u"1"_s, uR"({"title": "A", "index_reference": "01001001"})"_s);
    writeBook(u"b"_s, u"eng"_s, u"1"_s, uR"({"title": "B", "index_reference": "01001002"})"_s);
    test::await(service.refresh(u"eng"_s));
    // Both verses lie in the passage, so a single note shows that one publisher's book was taken
    // whole and the other left out. Which one is not fixed here.
    EXPECT_EQ(service.findNotesForPassage(u"01001001-01001002"_s).size(), 1);

    QDir(bundles).removeRecursively();
    // A new service is needed, since the first one has already loaded the books that were just
    // removed.
    OtnContentService empty{{.preferences = profile.preferences(),
                             .folders = profile.folders(),
                             .storage = storage,
                             .fingerprints = fingerprints}};
    test::await(empty.refresh(u"eng"_s));
    // A missing folder is a finished load without languages, not a failure.
    EXPECT_TRUE(empty.isLoaded());
    EXPECT_EQ(empty.fingerprint(), QString());
    EXPECT_TRUE(empty.loadedLanguages().isEmpty());
}

} // namespace
} // namespace orvel
