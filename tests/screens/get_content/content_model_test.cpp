/*
 * Checks how a catalogue of downloads and the copies on the device become the rows of a list. A
 * Fixture holds the input and makes a ContentIndex, buildContentSections groups the entries in
 * scope, and buildContentRows or a ContentRowBuilder joins the sections with what is running.
 * ContentList then shows the rows and speaks for them to a screen reader. The stages are linked by
 * pointers: sections refer to entries of their index and the row input to the sections, so
 * whatever was built earlier has to live as long as what was built from it.
 */
#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "l10n/ui_locale.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/content_rows.h"
#include "support/ui/told_changes.h"
#include "utils/literals.h"
#include "views/kit/lists/list_view.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <list>

namespace orvel {
namespace {

// Makes an entry with the values that the tests count on: version 1.0, 1000 bytes and the one
// project type that the index is expected to keep. Book 0 stands for an entry that belongs to no
// book. Without a translation name the entry has no source of its own.
CatalogEntry entry(QString id, ContentType type, QString language, qint64 book,
                   QString translation = {}) {
    CatalogEntry made;
    made.id = std::move(id);
    made.contentType = type;
    made.languageCode = std::move(language);
    made.bookNumber = book;
    made.translationName = std::move(translation);
    made.version = u"1.0"_s;
    made.sizeBytes = 1000;
    made.url = u"https://example.test/"_s + made.id + u".zip"_s;
    made.projectTypes = {ProjectType::tradition};
    return made;
}

struct Fixture {
    QList<CatalogEntry> catalogue;
    QList<CatalogEntry> installed;
    QHash<QString, BundleStatus> statuses;
    bool termsAccepted = false;
    QString uiLanguage = u"en"_s;

    // Builds a new index from the fields as they are now, so a test changes a field and calls this
    // again; an index made earlier is not meant to follow. The status lookup reads the fixture
    // through this, which therefore has to live for as long as it may be asked.
    [[nodiscard]] ContentIndex index() const {
        return ContentIndex({.catalogue = catalogue,
                             .installed = installed,
                             .statusOf =
                                 [this](const CatalogEntry& item) {
                                     // An id without a status counts as available, so a test has
                                     // to set only those that differ.
                                     return statuses.value(item.id, BundleStatus::available);
                                 },
                             .termsAccepted = termsAccepted,
                             .uiLanguage = uiLanguage},
                            AppLocalizations());
    }
};

/// Whether `part` of `text` reads left to right where a right-to-left paragraph shows it.
bool readsLeftToRightInArabic(const QString& text, const QString& part) {
    // Lays the text out as one line of a right-to-left paragraph and compares where the first and
    // the last character of the part end up. For 2 KB, the digit has to stand left of the B. A
    // part that does not occur in the text counts as a failure.
    const qsizetype at = text.indexOf(part);
    if (at < 0) {
        return false;
    }
    QTextLayout layout(text);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto leftOf = [&](qsizetype index) {
        // Asks for the glyphs of a single character, whose bounding box gives its place on the
        // line after the reordering for display.
        return layout.glyphRuns(int(index), 1).constFirst().boundingRect().left();
    };
    // Both places are measured from the left edge, so the smaller one is further left, whatever
    // the direction of the paragraph.
    return leftOf(at) < leftOf(at + part.size() - 1);
}

QStringList idsOf(const QList<const IndexedEntry*>& entries) {
    QStringList ids;
    for (const IndexedEntry* item : entries) {
        ids << item->entry.id;
    }
    return ids;
}

TEST(ContentIndex, ListsCatalogueThenDiskAndWithholdsAppOnlyContentOnTheDevice) {
    Fixture fixture;
    CatalogEntry restricted = entry(u"pub-eng-1"_s, ContentType::bibleText, u"eng"_s, 1);
    // The blanks around the word must not keep the restriction from being recognised.
    restricted.usageRestriction = u" appOnly "_s;
    CatalogEntry remoteRestricted = entry(u"pub-eng-2"_s, ContentType::bibleText, u"eng"_s, 2);
    // Restricted as well, but not on the device. It stays listed while the terms are not accepted,
    // because only installed copies are withheld.
    remoteRestricted.usageRestriction = u"appOnly"_s;
    CatalogEntry otherType = entry(u"pub-eng-3"_s, ContentType::bibleText, u"eng"_s, 3);
    otherType.projectTypes = {ProjectType::ancient};
    CatalogEntry localOnly = entry(u"local-fra-0"_s, ContentType::dictionary, u"fra"_s, 0);
    // Without an address to download from and missing from the catalogue, this entry is known only
    // from the disk.
    localOnly.url.clear();
    fixture.catalogue = {restricted, remoteRestricted, otherType};
    // The restricted entry is in both lists, yet has to appear once, at its place in the
    // catalogue. What is only on the disk follows after the catalogue.
    fixture.installed = {restricted, localOnly};

    const ContentIndex withheld = fixture.index();
    EXPECT_EQ(idsOf(withheld.inScope({}, {})), (QStringList{u"pub-eng-2"_s, u"local-fra-0"_s}));
    EXPECT_TRUE(withheld.hasWithheldInstalled());

    fixture.termsAccepted = true;
    const ContentIndex accepted = fixture.index();
    EXPECT_EQ(idsOf(accepted.inScope({}, {})),
              (QStringList{u"pub-eng-1"_s, u"pub-eng-2"_s, u"local-fra-0"_s}));
    EXPECT_FALSE(accepted.hasWithheldInstalled());
    EXPECT_TRUE(accepted.find(u"pub-eng-1"_s)->onDevice);
    // No status was set for it, so the lookup says available. Being on the device with nothing to
    // download is what satisfies it.
    EXPECT_TRUE(accepted.find(u"local-fra-0"_s)->isSatisfied());
}

TEST(ContentIndex, AnOlderCopyOnDiskIsAnUpdate) {
    Fixture fixture;
    CatalogEntry newer = entry(u"pub-eng-1"_s, ContentType::bibleText, u"eng"_s, 1);
    // Versions are compared number by number, and 10 is more than 2. Compared as text, 1.10 would
    // come before 1.2 and the update would be missed.
    newer.version = u"1.10"_s;
    CatalogEntry older = newer;
    older.version = u"1.2"_s;
    older.sizeBytes = 4096;
    fixture.catalogue = {newer};
    fixture.installed = {older};
    // The recorded status claims that all is well. The index has to find the update by comparing
    // the two versions itself.
    fixture.statuses[newer.id] = BundleStatus::installed;

    const ContentIndex index = fixture.index();
    const IndexedEntry& indexed = *index.find(newer.id);
    EXPECT_EQ(indexed.status, BundleStatus::updateAvailable);
    EXPECT_FALSE(indexed.isSatisfied());
    // The space taken is that of the copy on the disk, 4096 bytes, and not the 1000 bytes that the
    // catalogue gives for the newer one.
    EXPECT_EQ(indexed.occupiedBytes, 4096);
}

TEST(ContentIndex, ScopesAndCountsKeepBooklessEntriesInEveryBook) {
    Fixture fixture;
    fixture.catalogue = {entry(u"a"_s, ContentType::bibleText, u"eng"_s, 1),
                         entry(u"b"_s, ContentType::bibleText, u"eng"_s, 2),
                         entry(u"c"_s, ContentType::bibleText, u"spa"_s, 2),
                         entry(u"d"_s, ContentType::dictionary, u"eng"_s, 0)};
    const ContentIndex index = fixture.index();

    // Book 2 in English leaves b; d has no book and is therefore in scope for every one. The entry
    // c drops out for its language.
    EXPECT_EQ(idsOf(index.inScope(2, u"eng"_s)), (QStringList{u"b"_s, u"d"_s}));
    // The entry a belongs to book 1 and d to no book, which makes 2.
    EXPECT_EQ(index.scopeCount(1, {}), 2);
    EXPECT_EQ(index.scopeCount({}, {}), 4);
    // Here only entries with a book of their own count: b and c, without d.
    EXPECT_EQ(index.bookTiedCount(2, {}), 2);
    EXPECT_EQ(index.bookTiedCount(2, u"spa"_s), 1);
    // Each book comes once and in ascending order, and the 0 of the dictionary is not taken for a
    // book.
    EXPECT_EQ(index.bookNumbers(), (QList<int>{1, 2}));
    // The language asked for leads the list, although English comes first in the catalogue.
    EXPECT_EQ(index.availableLanguages(u"spa"_s), (QStringList{u"spa"_s, u"eng"_s}));
}

TEST(ContentIndex, CountsNothingThatNoSectionShows) {
    Fixture fixture;
    // Of a kind that this version does not know, and of one that no section takes.
    fixture.catalogue = {entry(u"a"_s, ContentType::bibleText, u"eng"_s, 1),
                         entry(u"b"_s, ContentType::unknown, u"deu"_s, 5),
                         entry(u"c"_s, ContentType::video, u"fra"_s, 7)};
    const ContentIndex index = fixture.index();
    EXPECT_EQ(idsOf(index.inScope({}, {})), QStringList{u"a"_s});
    // Were such an entry counted, a filter would offer German, French or the books 5 and 7 and
    // then show an empty list.
    EXPECT_EQ(index.scopeCount({}, u"deu"_s), 0);
    EXPECT_EQ(index.availableLanguages(u"eng"_s), QStringList{u"eng"_s});
    EXPECT_EQ(index.bookNumbers(), QList<int>{1});
    EXPECT_EQ(buildContentSections(index.inScope({}, {}), AppLocalizations(), {}).size(), 1);
}

TEST(ContentIndex, SearchFindsLocalisedBookNamesTypesAndSources) {
    Fixture fixture;
    CatalogEntry samuel = entry(u"a"_s, ContentType::bibleText, u"eng"_s, 9, u"World English"_s);
    // The catalogue's own spelling of the book's name. The localised name has the digit 1 instead,
    // and the cases below search for both.
    samuel.bookName = u"I Samuel"_s;
    fixture.catalogue = {samuel, entry(u"b"_s, ContentType::dictionary, u"eng"_s, 0)};
    ContentIndex index = fixture.index();
    // Stores in the index what the entries are searched by, in the language given, so it comes
    // before the first matchesSearch.
    index.prepareSearch(AppLocalizations());
    const IndexedEntry& first = *index.find(u"a"_s);
    const IndexedEntry& dictionary = *index.find(u"b"_s);

    // In order: the localised book name, blanks and capitals in the query, the catalogue's book
    // name, the source's name, a type that this entry is not, and an empty query, which matches
    // everything.
    const std::pair<QString, bool> cases[] = {{u"1 sam"_s, true},       {u"  WORLD "_s, true},
                                              {u"i samuel"_s, true},    {u"english"_s, true},
                                              {u"dictionary"_s, false}, {u""_s, true}};
    for (const auto& [query, matches] : cases) {
        EXPECT_EQ(matchesSearch(first, searchNeedle(query)), matches) << query;
    }
    // This entry has neither a book nor a source, so the name of its type is what finds it.
    EXPECT_TRUE(matchesSearch(dictionary, searchNeedle(u"Dictionary"_s)));
}

TEST(ContentIndex, ATitleOfTheCataloguesNamesStaysOnOneLineInItsOwnOrder) {
    Fixture fixture;
    // U+202E makes the text after it run from right to left. Left in, it would also turn round the
    // book and the language that follow in the same title.
    CatalogEntry bible = entry(u"a"_s, ContentType::bibleText, u"eng"_s, 2, u"\u202Eevil"_s);
    CatalogEntry notes = entry(u"b"_s, ContentType::dictionary, u"qqq"_s, 0);
    notes.publisher = u"ACME"_s;
    // The code qqq has no known name, so the catalogue's own is shown. It carries both faults: the
    // override has to go, and the line break has to become a space.
    notes.languageName = u"\u202EKoro\nHi"_s;
    CatalogEntry guide = entry(u"c"_s, ContentType::bibleText, u"q\u202Eqq\nzz"_s, 1, u"Open"_s);
    fixture.catalogue = {bible, notes, guide};
    const ContentIndex index = fixture.index();
    EXPECT_EQ(index.find(u"a"_s)->downloadLabel, u"evil — Exodus · English"_s);
    EXPECT_EQ(index.find(u"b"_s)->downloadLabel, u"ACME — Dictionary · Koro Hi"_s);
    // A language without a name is shown by its code, which is cleaned in the same way.
    EXPECT_EQ(contentLanguageLabel(guide.languageCode), u"qqq zz"_s);
    const QList<ContentSection> sections =
        buildContentSections(index.inScope({}, guide.languageCode), AppLocalizations(), {});
    ASSERT_EQ(sections.size(), 1);
    // Each part is isolated on its own, so a name written from right to left cannot reorder the
    // dot or the part beside it.
    EXPECT_EQ(sections.first().label, isolated(u"Open"_s) + u" · "_s + isolated(u"qqq zz"_s));
}

TEST(ContentSections, SplitBibleTextBySourceAndLanguageWithTheContentLanguageFirst) {
    Fixture fixture;
    // The order here is mixed on purpose: sources, languages and the two books of Zed all have to
    // be sorted by the sections.
    fixture.catalogue = {entry(u"1"_s, ContentType::bibleText, u"spa"_s, 1, u"Reina"_s),
                         entry(u"2"_s, ContentType::bibleText, u"eng"_s, 2, u"Zed"_s),
                         entry(u"3"_s, ContentType::bibleText, u"eng"_s, 1, u"Alpha"_s),
                         entry(u"4"_s, ContentType::bibleText, u"eng"_s, 1, u"Zed"_s),
                         entry(u"5"_s, ContentType::dictionary, u"eng"_s, 0),
                         entry(u"6"_s, ContentType::video, u"eng"_s, 0)};
    const ContentIndex index = fixture.index();
    const QList<ContentSection> sections = buildContentSections(
        index.inScope({}, {}), AppLocalizations(), {.contentLanguage = u"spa"_s});

    QStringList ids;
    QStringList labels;
    for (const ContentSection& section : sections) {
        ids << section.id;
        labels << section.label;
    }
    // The id is made of the kind, the language and the source's name in lower case. Spanish leads
    // as the content language, then the English sources follow by name, and the dictionary comes
    // after the Bible texts. The video has no section.
    EXPECT_EQ(ids, (QStringList{u"bibles_spa_name:reina"_s, u"bibles_eng_name:alpha"_s,
                                u"bibles_eng_name:zed"_s, u"dictionary_eng"_s}));
    EXPECT_EQ(labels.at(0), u"\u2068Reina\u2069 · \u2068Español\u2069"_s);
    EXPECT_EQ(labels.at(2), u"\u2068Zed\u2069 · \u2068English\u2069"_s);
    // Entry 4 is book 1 and entry 2 is book 2, so they are sorted by book and not by their place
    // in the catalogue.
    EXPECT_EQ(idsOf(sections.at(2).books), (QStringList{u"4"_s, u"2"_s}));
    // Its one entry has no book, so there are no book rows to open.
    EXPECT_FALSE(sections.at(3).isExpandable());
}

/// What tells two lists of sections apart: ids, labels, anchors, entries and books, in order.
QStringList shapeOf(const QList<ContentSection>& sections) {
    QStringList shape;
    for (const ContentSection& section : sections) {
        // Each section becomes one line of text, so a comparison that fails prints the difference
        // instead of addresses.
        shape << section.id + u" | "_s + section.label +
                     (section.isAnchor ? u" | anchor"_s : u""_s) + u" | "_s +
                     idsOf(section.entries).join(u',') + u" | "_s + idsOf(section.books).join(u',');
    }
    return shape;
}

TEST(ContentSections, ASearchNarrowsTheSectionsAsBuildingThemOfItsMatchesWould) {
    Fixture fixture;
    // Book 2 of Web comes before book 1, so that narrowing has to keep the order made by sorting
    // and not that of the catalogue.
    fixture.catalogue = {entry(u"w2"_s, ContentType::bibleText, u"eng"_s, 2, u"Web"_s),
                         entry(u"r1"_s, ContentType::bibleText, u"spa"_s, 1, u"Reina"_s),
                         entry(u"w1"_s, ContentType::bibleText, u"eng"_s, 1, u"Web"_s),
                         entry(u"a1"_s, ContentType::bibleText, u"eng"_s, 1, u"Alpha"_s),
                         entry(u"k1"_s, ContentType::keyTerms, u"eng"_s, 1),
                         entry(u"k2"_s, ContentType::keyTerms, u"spa"_s, 2),
                         entry(u"d0"_s, ContentType::dictionary, u"eng"_s, 0)};
    ContentIndex index = fixture.index();
    index.prepareSearch(AppLocalizations());
    // Key terms are in both languages, so a search can remove the section that carries the anchor
    // and leave the other one to take it over.
    const ContentSectionOptions options{.contentLanguage = u"eng"_s,
                                        .anchorCategory = ContentType::keyTerms};
    // Each search leaves other sections, entries and the anchor: a source, a book, a language,
    // nothing; in every scope of book and language.
    const std::pair<std::optional<int>, std::optional<QString>> scopes[] = {
        {{}, {}}, {1, {}}, {2, {}}, {{}, u"eng"_s}, {1, u"spa"_s}};
    for (const auto& [book, language] : scopes) {
        const QList<const IndexedEntry*> scoped = index.inScope(book, language);
        // The full sections are built once for each scope and then narrowed by each of the five
        // searches, which gives 25 comparisons with a fresh build.
        const QList<ContentSection> full =
            buildContentSections(scoped, AppLocalizations(), options);
        for (const QString& query : {u"alpha"_s, u"genesis"_s, u"español"_s, u"zzz"_s, u""_s}) {
            const QString needle = searchNeedle(query);
            QList<const IndexedEntry*> matching;
            // Filtering the entries first and building from them afterwards is the slow way to the
            // same result, and the one that narrowing is measured against.
            for (const IndexedEntry* item : scoped) {
                if (matchesSearch(*item, needle)) {
                    matching << item;
                }
            }
            const auto narrowed = narrowContentSections(
                full, [&](const IndexedEntry& item) { return matchesSearch(item, needle); });
            const QString scope = QString::number(book.value_or(0)) + language.value_or(u""_s);
            // An empty result would mean that the sections cannot be narrowed and must be built
            // again, which none of these sources calls for.
            ASSERT_TRUE(narrowed) << query << scope;
            EXPECT_EQ(shapeOf(*narrowed),
                      shapeOf(buildContentSections(matching, AppLocalizations(), options)))
                << query << scope;
        }
    }

    // One source whose entries are labelled apart: which of them a search keeps could name the
    // section otherwise, so it is built again.
    fixture.catalogue.append(entry(u"W3"_s, ContentType::bibleText, u"eng"_s, 3, u"WEB"_s));
    // Web and WEB give the same id once in lower case, so their entries share a section, but its
    // label depends on which of them are there.
    const ContentIndex mixed = fixture.index();
    // The answer is no even for a search that keeps every entry: the mixed labels decide it, not
    // what is left after the search.
    EXPECT_FALSE(narrowContentSections(
        buildContentSections(mixed.inScope({}, {}), AppLocalizations(), options),
        [](const IndexedEntry&) { return true; }));
}

/// Nothing but what a test sets is running.
class ScriptedActivity : public ContentActivity {
public:
    QHash<QString, double> downloads;
    QSet<QString> runningSections;
    QSet<QString> pausedSections;
    QSet<QString> cachedAudio;

    std::optional<double> downloadProgress(const QString& id) const override {
        // A download that stands at 0 is running and one that is absent is not. Returning the
        // plain value of the hash would make the two look alike.
        return downloads.contains(id) ? std::optional(downloads.value(id)) : std::nullopt;
    }
    bool isSectionRunning(const QString& id) const override { return runningSections.contains(id); }
    bool isSectionPaused(const QString& id) const override { return pausedSections.contains(id); }
    bool isSectionAudioRunning(const QString&) const override { return false; }
    bool isAudioBusy(const CatalogEntry&) const override { return false; }
    std::optional<double> audioProgress(const QString&) const override { return std::nullopt; }
    bool isAudioFullyCached(const QString& id) const override { return cachedAudio.contains(id); }
    bool hasMediaCache() const override { return true; }
};

TEST(ContentRows, HeadersSummariseTheirSectionAndOpenOnlyWhenAsked) {
    Fixture fixture;
    fixture.catalogue = {entry(u"1"_s, ContentType::bibleText, u"eng"_s, 1, u"Web"_s),
                         entry(u"2"_s, ContentType::bibleText, u"eng"_s, 2, u"Web"_s),
                         entry(u"3"_s, ContentType::bibleText, u"eng"_s, 3, u"Web"_s)};
    // Only the second book has audio, and the header still has to offer it for the section.
    fixture.catalogue[1].audioFileCount = 4;
    fixture.catalogue[1].audioSizeBytes = 5 * 1024 * 1024;
    // The copy is on the device though no status was set for it, so that is what the counts and
    // the done state below rest on.
    fixture.installed = {fixture.catalogue[0]};
    const ContentIndex index = fixture.index();
    const QList<ContentSection> sections = buildContentSections(
        index.inScope({}, {}), AppLocalizations(), {.contentLanguage = u"eng"_s});
    ScriptedActivity activity;
    // The input holds addresses, so the test can change the activity and build again with the same
    // input.
    ContentRowsInput input{.sections = &sections, .highlightedBook = 2, .activity = &activity};

    QList<ContentRow> rows = buildContentRows(input, AppLocalizations());
    // Closed, the section is its header alone; the book rows are not built.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].subtitle, u"1 of 3 on this device"_s);
    EXPECT_EQ(rows[0].text->state, AffordanceState::partial);
    // The size covers the whole section and not just what is missing: 3 × 1000 bytes are 2.9 KB,
    // shown as 3. The two books not yet there would make about 2.
    EXPECT_EQ(rows[0].text->sizeText, u"3 KB"_s);
    EXPECT_TRUE(rows[0].isCollapsible);
    EXPECT_TRUE(rows[0].hasMore);
    EXPECT_EQ(rows[0].audio->state, AffordanceState::available);

    input.expandedSections = {sections[0].id};
    // A download that has been started but has no bytes yet.
    activity.downloads[u"2"_s] = 0;
    activity.runningSections = {sections[0].id};
    // The section is both running and paused. It still counts as downloading, but its button
    // offers to go on instead of to pause.
    activity.pausedSections = {sections[0].id};
    rows = buildContentRows(input, AppLocalizations());
    // The header and one row for each of the three books, in order, so rows[2] is book 2.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].text->state, AffordanceState::downloading);
    EXPECT_EQ(rows[0].text->glyph, Icon::PlayArrow);
    EXPECT_EQ(rows[0].text->tooltip, u"Resume"_s);
    // Its menu was there before the download started and is withheld while the section runs. The
    // same holds for the row of a book on its way.
    EXPECT_FALSE(rows[0].hasMore);
    EXPECT_EQ(rows[1].text->state, AffordanceState::done);
    EXPECT_EQ(rows[2].text->state, AffordanceState::downloading);
    EXPECT_EQ(rows[2].text->progress, std::nullopt) << "a ring without a value spins";
    EXPECT_TRUE(rows[2].isHighlighted);
    EXPECT_FALSE(rows[2].hasMore);
    EXPECT_TRUE(rows[3].endsSection);

    // The sections are still those of all books, which keeps rows[3] as book 3. Only the rule for
    // opening a section changes with the selected book.
    input.selectedBook = 3;
    input.online = false;
    // Assigned in place, so the pointer in the input stays valid and now finds nothing running or
    // paused.
    activity = ScriptedActivity();
    rows = buildContentRows(input, AppLocalizations());
    EXPECT_FALSE(rows[0].isCollapsible) << "a book scope opens every section for good";
    // Book 3 is not on the device and cannot be fetched without a connection, so its button says
    // so and does nothing.
    EXPECT_EQ(rows[3].text->state, AffordanceState::offline);
    EXPECT_FALSE(rows[3].text->isTappable);
}

TEST(ContentRows, AFinishedSectionIsDoneAndAnUpdateTakesItOutOfIt) {
    Fixture fixture;
    fixture.catalogue = {entry(u"d"_s, ContentType::dictionary, u"eng"_s, 0)};
    CatalogEntry onDisk = fixture.catalogue[0];
    // Larger than the 1000 bytes in the catalogue, so the texts below show which of the two sizes
    // is used.
    onDisk.sizeBytes = 3 * 1024 * 1024;
    fixture.installed = {onDisk};
    fixture.statuses[u"d"_s] = BundleStatus::installed;
    // The index and the sections end with each call, so finished rows are returned and nothing
    // that points into either.
    const auto rowsOf = [](const Fixture& with) {
        const ContentIndex index = with.index();
        const QList<ContentSection> sections =
            buildContentSections(index.inScope({}, {}), AppLocalizations(), {});
        return buildContentRows({.sections = &sections, .bytesOnDevice = 42}, AppLocalizations());
    };

    QList<ContentRow> rows = rowsOf(fixture);
    // One row for the dictionary's section and one at the end for the space taken, which comes
    // from bytesOnDevice and not from adding up entries.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text->state, AffordanceState::done);
    EXPECT_EQ(rows[0].text->tooltip, u"Available offline"_s);
    EXPECT_EQ(rows[0].text->sizeText, u"3 MB"_s);
    EXPECT_EQ(rows[0].subtitle, u"On this device · \u20683 MB\u2069"_s);
    EXPECT_EQ(rows[1].title, u"\u206842 B\u2069 on this device"_s);

    // The copy is still on the disk. The status alone takes the section out of done and offers the
    // download again.
    fixture.statuses[u"d"_s] = BundleStatus::updateAvailable;
    rows = rowsOf(fixture);
    EXPECT_EQ(rows[0].text->state, AffordanceState::available);
}

TEST(ContentRows, ASizeInArabicTextReadsLeftToRight) {
    Fixture fixture;
    fixture.uiLanguage = u"ar"_s;
    fixture.catalogue = {entry(u"d"_s, ContentType::dictionary, u"eng"_s, 0)};
    fixture.installed = fixture.catalogue;
    // 2 × 1024 bytes give exactly 2 KB, the part looked for below. The same number is passed for
    // the device as a whole, so both texts contain it.
    fixture.installed[0].sizeBytes = 2 * 1024;
    fixture.statuses[u"d"_s] = BundleStatus::installed;
    const AppLocalizations arabic = lookupAppLocalizations(Locale("ar"));
    const ContentIndex index = fixture.index();
    const QList<ContentSection> sections = buildContentSections(index.inScope({}, {}), arabic, {});
    const QList<ContentRow> rows =
        buildContentRows({.sections = &sections, .bytesOnDevice = 2 * 1024}, arabic);
    ASSERT_EQ(rows.size(), 2);
    // The header's subtitle and the closing line each put the size into an Arabic sentence, where
    // number and unit could otherwise change places.
    for (const QString& text : {rows[0].subtitle, rows[1].title}) {
        EXPECT_TRUE(readsLeftToRightInArabic(text, u"2 KB"_s)) << text.toStdString();
    }
}

TEST(ContentList, WorksOutHeadersAsTheyShowAndTellsWhenAShownOneChanges) {
    Fixture fixture;
    fixture.catalogue = {entry(u"1"_s, ContentType::bibleText, u"eng"_s, 1, u"Web"_s),
                         entry(u"2"_s, ContentType::bibleText, u"spa"_s, 1, u"Reina"_s)};
    // The input keeps the address of the sections and not a copy. The argument therefore has to be
    // a variable that lives on while the list may still ask for rows, and not a temporary.
    const auto builderOf = [](const QList<ContentSection>& sections) {
        return std::make_shared<const ContentRowBuilder>(ContentRowsInput{.sections = &sections},
                                                         AppLocalizations());
    };
    const ContentIndex before = fixture.index();
    const QList<ContentSection> sections = buildContentSections(
        before.inScope({}, {}), AppLocalizations(), {.contentLanguage = u"eng"_s});
    ContentList list;
    list.setRows(builderOf(sections));
    QAbstractItemModel& model = *list.view().model();
    ASSERT_EQ(model.rowCount(), 2);
    // Asking for the text works out this header and makes it count as shown. The second one is
    // deliberately left unasked, and the count of changes below depends on that.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(),
              u"\u2068Web\u2069 · \u2068English\u2069, 0 of 1 on this device"_s);

    // Both sections change from 0 of 1 to 1 of 1, but only one of them has been looked at.
    fixture.installed = {fixture.catalogue[0], fixture.catalogue[1]};
    const ContentIndex after = fixture.index();
    const QList<ContentSection> installed = buildContentSections(
        after.inScope({}, {}), AppLocalizations(), {.contentLanguage = u"eng"_s});
    // Set up after the first rows, so that it counts only what the second setRows tells.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    list.setRows(builderOf(installed));
    ASSERT_EQ(changes.size(), 1) << "only the header that was shown is told to change";
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(),
              u"\u2068Web\u2069 · \u2068English\u2069, 1 of 1 on this device"_s);
    EXPECT_EQ(list.rows().at(1).subtitle, u"1 of 1 on this device"_s)
        << "the other is worked out once it is asked for";

    // A reader is offered the menu of a row that has one, as a right click opens it, and no other.
    QSignalSpy menus(&list, &ContentList::menuRequested);
    const auto offersMenu = [&list](int row) {
        return QAccessible::queryAccessibleInterface(&list.view())
            ->child(row)
            ->actionInterface()
            ->actionNames()
            .contains(QAccessibleActionInterface::showMenuAction());
    };
    // Something of the section is now on the device, which is what gives its header a menu.
    ASSERT_TRUE(list.rows().at(0).hasMore);
    EXPECT_TRUE(offersMenu(0));
    QAccessible::queryAccessibleInterface(&list.view())
        ->child(0)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(menus.size(), 1);
    // Back to the sections with nothing installed. The menu has to disappear from the actions of
    // the same row, not only from the row's data.
    list.setRows(builderOf(sections));
    ASSERT_FALSE(list.rows().at(0).hasMore);
    EXPECT_FALSE(offersMenu(0));
}

// A reader on a row hears how far its download has come in tens of per cent, is told of each such
// step and of the end, and is not told of the steps between.
TEST(ContentList, TellsAReaderOnARowHowItsDownloadGoesInTensOfPerCent) {
    if (!test::ToldChanges::canListen()) {
        GTEST_SKIP() << "this build cannot hear what readers are told";
    }
    Fixture fixture;
    fixture.catalogue = {entry(u"1"_s, ContentType::bibleText, u"eng"_s, 1, u"Web"_s)};
    const AppLocalizations l10n;
    ScriptedActivity activity;
    // Sections point into the index they were built from, and a list into both.
    std::list<ContentIndex> indexes;
    QList<ContentSection> sections;
    ContentList list;
    const auto show = [&] {
        // Each call adds an index and keeps the earlier ones. Adding to a std::list never moves
        // its elements, so entries that the rows shown before still refer to stay where they are.
        sections = buildContentSections(indexes.emplace_back(fixture.index()).inScope({}, {}), l10n,
                                        {.contentLanguage = u"eng"_s});
        list.setRows(std::make_shared<const ContentRowBuilder>(
            ContentRowsInput{
                .sections = &sections, .expandedSections = {sections[0].id}, .activity = &activity},
            l10n));
    };
    // Told as 40 per cent, since the tens are rounded down.
    activity.downloads[u"1"_s] = 0.43;
    show();
    // The section is open, so child 0 is its header and child 1 the book.
    QAccessibleInterface* book = QAccessible::queryAccessibleInterface(&list.view())->child(1);
    ASSERT_TRUE(book);
    // Below 1024 bytes the size is given in bytes and not rounded to KB.
    const QString size = isolated(u"1000 B"_s);
    EXPECT_EQ(book->text(QAccessible::Description),
              l10n.downloading() + u", "_s + isolated(u"40%"_s) + u", "_s + size);

    // Listening starts after the first rows are in place, so the 40 per cent they already show is
    // not among what is recorded.
    const test::ToldChanges told;
    // Still in the forties, so the description stays the same and nothing is told.
    activity.downloads[u"1"_s] = 0.47;
    show();
    // Passes 50, which is the first of the two changes expected.
    activity.downloads[u"1"_s] = 0.52;
    show();
    // The end of a download is two changes at once: nothing is running any more, and the copy is
    // on the device. They are shown together, so no state in between is told.
    activity.downloads.clear();
    fixture.installed = fixture.catalogue;
    show();
    // The whole list is compared, so a message for 47 per cent, or one told twice, would fail here
    // as well.
    EXPECT_EQ(told.descriptions(),
              QStringList({l10n.downloading() + u", "_s + isolated(u"50%"_s) + u", "_s + size,
                           l10n.availableOfflineTooltip() + u", "_s + size}));
}

} // namespace
} // namespace orvel
