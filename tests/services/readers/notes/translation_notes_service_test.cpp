/*
 * Checks how a note's reference becomes a span of verses, and how TranslationNotesService finds
 * the notes whose span overlaps a passage. Spans are numbers of book, chapter and verse, so
 * overlap and order come down to comparing integers. The service's tests write books into a
 * temporary profile and await refresh before they look anything up. The last one also measures the
 * heap while a very large book is read.
 */
#include "services/readers/notes/translation_notes_service.h"

#include "services/resource_root/resource_storage_state.h"
#include "support/heap_peak.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;

TEST(TranslationNotes, ParseSpansOfOneBook) {
    using Span = std::optional<std::pair<qint64, qint64>>;
    // A single verse is a span that starts and ends on itself. Spaces are trimmed, and the leading
    // zero goes with the change to a number: 01001005 is 1001005.
    EXPECT_EQ(parseNoteRefSpan(u" 01001005 "), Span(std::pair(1001005, 1001005)));
    EXPECT_EQ(parseNoteRefSpan(u"01001001-01002003"), Span(std::pair(1001001, 1002003)));
    // Refused are a span that runs backwards, one that crosses into another book, seven digits
    // instead of eight, a list of spans, and no text.
    for (const QStringView bad : {u"01001005-01001001", u"01001001-02001001", u"0100100",
                                  u"01001001-01001002;01001004-01001005", u""}) {
        EXPECT_EQ(parseNoteRefSpan(bad), std::nullopt) << bad.toString().toStdString();
    }
    const auto chapter =
        TranslationNote::fromJson(parseJson(R"({"index_reference": "01003000"})"_ba), u"eng"_s);
    // Verse 000 stands for the chapter and counts as its verse 1, at both ends: 1003000 becomes
    // 1003001. A zero chapter is raised in the same way, so 1000000 becomes 1001001.
    EXPECT_EQ(chapter.effectiveStartRef(), 1003001);
    EXPECT_EQ(chapter.effectiveEndRef(), 1003001);
    const auto book =
        TranslationNote::fromJson(parseJson(R"({"index_reference": "01000000"})"_ba), u"eng"_s);
    EXPECT_EQ(book.effectiveStartRef(), 1001001);
    EXPECT_EQ(TranslationNotesService::translationNotesLanguageFor(u"zh_Hant"_s), u"zht"_s);
    EXPECT_EQ(TranslationNotesService::translationNotesLanguageFor(u"ar"_s), u"arb"_s);
    EXPECT_EQ(TranslationNotesService::translationNotesLanguageFor(u"zh"_s), u"eng"_s);
}

class TranslationNotesReader : public testing::Test {
protected:
    void writeBook(const QString& language, const QString& notes) {
        const QString path = bundles + u"/ofxtn/"_s + language + u"/1"_s;
        makeFile(path + u"/manifest.json"_s, R"({"contentType":"translation_notes"})");
        makeFile(path + u"/notes.json"_s, (uR"({"notes": [)"_s + notes + u"]}"_s).toUtf8());
    }

    void TearDown() override {
        // Lets walks still in flight end before the members are destroyed.
        EXPECT_TRUE(test::waitUntil([&] { return fingerprints.walksInFlight() == 0; }));
    }

    QStringList found(const QString& reference) const {
        QStringList titles;
        for (const TranslationNote& note : service.findNotesForPassage(reference)) {
            titles.append(note.language + u' ' + note.title);
        }
        return titles;
    }

    test::TempProfile profile;
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints{storage};
    const QString bundles = profile.supportPath(u"content_bundles"_s);
    TranslationNotesService service{{.preferences = profile.preferences(),
                                     .folders = profile.folders(),
                                     .storage = storage,
                                     .fingerprints = fingerprints}};
};

TEST_F(TranslationNotesReader, FindsOverlappingNotesOfTheBookInCanonicalOrder) {
    // The raw string needs its own delimiter, because titles such as "Genesis 1:1 (#1)" hold the
    // characters that would end a plain one.
    writeBook(u"eng"_s, uR"js(
        {"title": "Genesis 1:1-10", "index_reference": "01001001-01001010", "content_id": 1},
        {"title": "Genesis 3", "index_reference": "01003000", "content_id": 2},
        {"title": "Genesis 1:1 (#1)", "index_reference": "01001001", "content_id": 3, "content": "a"},
        {"title": "Genesis 1:1 (#2)", "index_reference": "01001001", "content_id": 4, "content": "b"},
        {"title": "dup old", "index_reference": "01001002", "content_id": 5},
        {"title": "dup new", "index_reference": "01001002", "content_id": 5},
        {"title": " (#1) ", "index_reference": "01001003", "content_id": 6},
        {"title": "crosses", "index_reference": "01001001-02001001", "content_id": 7})js"_s);
    writeBook(u"spa"_s, uR"({"title": "Génesis 1:5", "index_reference": "01001005"})"_s);
    test::await(service.refresh(u"spa"_s));

    // Both ends of a span count: the note on verses 1 to 10 meets a passage from verse 10, but not
    // one from verse 11.
    EXPECT_EQ(found(u"01001010-01001020"_s), (QStringList{u"eng Genesis 1:1-10"_s}));
    EXPECT_TRUE(found(u"01001011-01001020"_s).isEmpty());
    EXPECT_EQ(found(u"01003001-01003010"_s), QStringList{u"eng Genesis 3"_s});
    // A chapter's note sits on verse 1 alone, so a passage from verse 2 does not find it.
    EXPECT_TRUE(found(u"01003002-01003010"_s).isEmpty());
    // The note that crosses into book 2 would cover this chapter if its reference were accepted.
    EXPECT_TRUE(found(u"01002001-01002025"_s).isEmpty());
    EXPECT_EQ(found(u"01001005"_s), (QStringList{u"spa Génesis 1:5"_s, u"eng Genesis 1:1-10"_s}));

    const QList<TranslationNote> verseOne = service.findNotesForPassage(u"01001001-01001003"_s);
    const auto groups = groupTranslationNotes(verseOne);
    // Five notes make four groups, since the two on 1:1 share a reference. Of two spans with the
    // same start, the shorter comes first.
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].reference, u"01001001"_s);
    EXPECT_EQ(groups[0].label, u"Genesis 1:1"_s);
    EXPECT_EQ(groups[0].combinedHtml, u"ab"_s);
    EXPECT_EQ(groups[1].reference, u"01001001-01001010"_s);
    // Both notes have content id 5, and the later one in the file replaces the earlier.
    EXPECT_EQ(groups[2].notes.first().title, u"dup new"_s);
    // With its "(#1)" and spaces taken off, this title is empty, so the reference serves as the
    // label.
    EXPECT_EQ(groups[3].label, u"01001003"_s);

    test::await(service.initialize(u"eng"_s));
    EXPECT_EQ(found(u"01001005"_s).first(), u"eng Genesis 1:1-10"_s);
}

// A book's notes may run to tens of megabytes, of tens of thousands of small notes. Read into a
// tree of values, that written out again, and each copied on its way to the records, its reading
// held several times what the notes take once they are read.
TEST_F(TranslationNotesReader, ReadsAGiantBookHoldingLittleMoreThanItsNotes) {
    QString notes;
    // The last two digits of the reference run from 00 to 99, so each value gets 500 of the 50,000
    // notes. The content ids differ, so none replaces another.
    for (int index = 0; index < 50'000; ++index) {
        notes += uR"({"title":"Genesis 1:%1","index_reference":"010010%2","content_id":%1,)"
                 uR"("content":"A note."},)"_s.arg(index)
                     .arg(index % 100, 2, 10, QChar(u'0'));
    }
    // Takes off the comma after the last note, which JSON does not allow.
    notes.chop(1);
    writeBook(u"eng"_s, notes);
    const qint64 fileBytes = QFileInfo(bundles + u"/ofxtn/eng/1/notes.json"_s).size();
    const qint64 before = test::heapInUse();
    const qint64 peak = test::peakHeapDuring([&] { test::await(service.refresh(u"eng"_s)); });
    // Measured before any lookup, so it holds only what the refresh left behind. The peak less
    // this is what reading needed for a while.
    const qint64 kept = test::heapInUse() - before;
    // The 500 notes on verse 01 and the 500 on verse 00, which count as verse 1.
    EXPECT_EQ(found(u"01001001"_s).size(), 1000) << "with those of the chapter";
    EXPECT_LT(peak - kept, 4 * fileBytes) << "a file of " << fileBytes << " bytes held " << peak
                                          << ", of which " << kept << " are kept";
}

} // namespace
} // namespace orvel
