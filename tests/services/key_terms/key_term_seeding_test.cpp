/*
 * Checks how words from guide books and articles become glossary terms. Candidates are built
 * first, from books, from a shown word or from articles; each is then matched by word against the
 * glossary, and the outcome says whether a term was created, given a source, enriched or left
 * unchanged. A batch applies candidates one after another, so a later one can join a term that an
 * earlier one made. Times and ids are passed in, which lets the tests compare exact results; only
 * the last test stores anything and needs an install.
 */
#include "services/key_terms/key_term_seeding.h"

#include "l10n/app_localizations.h"
#include "models/articles/dictionary_entry.h"
#include "providers/projects/project_store.h"
#include "services/key_terms/active_glossary.h"
#include "services/key_terms/resource_seeding.h"
#include "services/key_terms/terms_by_word.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// A fixed time, so that createdAt can be compared exactly.
const Timestamp seededAt = Timestamp::fromMilliseconds(1'700'000'000'000);

TermPassageRange range(qint64 start, qint64 end) {
    return {start, end};
}

ProjectKeyTerm term(const QString& id, const QString& label) {
    ProjectKeyTerm result;
    result.id = id;
    result.term.label = label;
    return result;
}

// The source name is trimmed while the label is passed on as given: " Grace " yields the source
// "Grace" and leaves the trimming of the label to the code under test.
ProjectKeyTermSeedCandidate fiaCandidate(const QString& label, QList<TermPassageRange> ranges = {},
                                         const QString& audio = {}) {
    return {ProjectKeyTermFeed::fiaKeyTerms,
            label,
            FiaTermSource{u"eng"_s, label.trimmed()},
            {.passageRefs = std::move(ranges), .audioRef = audio}};
}

FiaPericope passage(const QString& language, const QString& reference, QStringList keyTerms) {
    FiaPericope result;
    result.language = language;
    result.indexReference = reference;
    result.keyTerms = std::move(keyTerms);
    return result;
}

FiaBookContent book(qint64 number, QList<FiaPericope> passages) {
    FiaBookContent result;
    // Taken from the first passage, or empty without any. Passages keep their own language, and
    // one test mixes two in a single book.
    result.language = passages.isEmpty() ? QString() : passages.first().language;
    result.bookNumber = number;
    result.pericopes = std::move(passages);
    return result;
}

TEST(KeyTermSeeding, ASpacedWordJoinsTheSameWordAndKeepsItsSpelling) {
    const auto candidate = fiaCandidate(u" Grace "_s, {range(43003016, 43003018)});
    // With an empty glossary nothing can match, so the given id and time are used for a new term.
    const auto created = seedProjectKeyTerm(candidate, {}, u"new"_s, seededAt);
    EXPECT_EQ(created.action, ProjectKeyTermSeedAction::created);
    EXPECT_EQ(created.term.id, u"new");
    EXPECT_EQ(created.term.term.label, u"Grace");
    EXPECT_EQ(created.term.createdAt, seededAt);
    EXPECT_EQ(created.term.passageRefs, candidate.passageRefs());

    // The word matches despite case and spaces, so the existing term keeps its id and its spelling
    // "grace" and only gains the source. The id argument is empty because no term is made.
    const auto attached = seedProjectKeyTerm(candidate, {term(u"a"_s, u"grace"_s)}, {}, seededAt);
    EXPECT_EQ(attached.action, ProjectKeyTermSeedAction::sourceAttached);
    EXPECT_EQ(attached.term.id, u"a");
    EXPECT_EQ(attached.term.term.label, u"grace");
    EXPECT_EQ(attached.term.sources, QList<TermSourcePointer>{candidate.source()});

    // Seeding the result once more must change nothing, so repeating an import is harmless.
    const auto again = seedProjectKeyTerm(candidate, {attached.term}, {}, seededAt);
    EXPECT_EQ(again.action, ProjectKeyTermSeedAction::unchanged);
    EXPECT_EQ(again.term, attached.term);
}

/// Long glossaries are looked up by word; every lookup must find the term a walk of the list finds.
TEST(TermsByWord, FindsTheFirstTermOfAWordAsTheListDoes) {
    // The first two terms share a word once spaces and case are ignored, so a lookup must give
    // "a". The blank label and the capital with a dot, whose lower case is two characters long,
    // are the cases where an index could differ from a walk of the list.
    const QList<ProjectKeyTerm> glossary{term(u"a"_s, u"Grace"_s), term(u"b"_s, u" grace "_s),
                                         term(u"c"_s, u"  "_s), term(u"d"_s, u"İman"_s),
                                         term(u"e"_s, u"Faith"_s)};
    TermsByWord byWord(glossary);
    QList<ProjectKeyTerm> walked = glossary;
    // Captures both by reference, so after the changes below the same check runs against the
    // updated list and index.
    const auto sameAsWalk = [&](const QString& label) {
        const auto expected = findProjectKeyTermByLabel(walked, label);
        const ProjectKeyTerm* found = byWord.find(label);
        return expected ? found && found->id == expected->id : found == nullptr;
    };
    // "hope" has no term in the first round and finds the renamed one in the second.
    const QStringList labels{u"GRACE"_s, u"grace"_s, u" "_s, {}, u"i̇man"_s, u"faith "_s, u"hope"_s};
    for (const QString& label : labels) {
        EXPECT_TRUE(sameAsWalk(label)) << qPrintable(label);
    }

    // A term put back under another word gives way to the next one with its old word.
    ProjectKeyTerm renamed = glossary[0];
    renamed.term.label = u"Hope"_s;
    // After "a" moves from "Grace" to "Hope", "grace" must lead to "b" and "hope" to "a".
    byWord.put(renamed);
    walked[0] = renamed;
    const ProjectKeyTerm added = term(u"f"_s, u"Peace"_s);
    byWord.put(added);
    walked.append(added);
    for (const QString& label : labels + QStringList{u"peace"_s}) {
        EXPECT_TRUE(sameAsWalk(label)) << qPrintable(label);
    }
    // Putting a known id replaces the term in its place and a new id goes to the end, so the order
    // stays that of the list.
    EXPECT_EQ(byWord.terms(), walked);
}

TEST(KeyTermSeeding, AudioAndRangesEnrichATermThatHasTheSource) {
    ProjectKeyTerm existing = term(u"a"_s, u"Grace"_s);
    existing.sources = {FiaTermSource{u"eng"_s, u"Grace"_s}};
    existing.passageRefs = {range(43003016, 43003018)};

    // The term has no audio of its own yet, so the candidate's is taken over.
    const auto withAudio = seedProjectKeyTerm(
        fiaCandidate(u"Grace"_s, {}, u"https://x/grace.mp3"_s), {existing}, {}, seededAt);
    EXPECT_EQ(withAudio.action, ProjectKeyTermSeedAction::enriched);
    EXPECT_EQ(withAudio.term.term.audioRef, u"https://x/grace.mp3");

    // From here on the term has its own audio, which a candidate must not replace. The outcome is
    // still enriched because of the range 40001001-40001005; the range that both have appears
    // once.
    existing.term.audioRef = u"own.mp3"_s;
    const auto keepsAudio = seedProjectKeyTerm(
        fiaCandidate(u"Grace"_s, {range(40001001, 40001005), range(43003016, 43003018)},
                     u"other.mp3"_s),
        {existing}, {}, seededAt);
    EXPECT_EQ(keepsAudio.action, ProjectKeyTermSeedAction::enriched);
    EXPECT_EQ(keepsAudio.term.term.audioRef, u"own.mp3");
    EXPECT_EQ(keepsAudio.term.passageRefs,
              (QList{range(40001001, 40001005), range(43003016, 43003018)}));
}

TEST(KeyTermSeeding, ANewSourceIsAppendedEvenWithoutNewRanges) {
    ProjectKeyTerm existing = term(u"a"_s, u"Grace"_s);
    const TermSourcePointer article = ArticleTermSource{u"dictionary"_s, 7, u"eng"_s};
    existing.sources = {article};
    existing.passageRefs = {range(43003016, 43003018)};
    // The candidate's range is already there, so the new source is the only change. It goes after
    // the article, which keeps its place.
    const auto outcome = seedProjectKeyTerm(fiaCandidate(u"Grace"_s, {range(43003016, 43003018)}),
                                            {existing}, {}, seededAt);
    EXPECT_EQ(outcome.action, ProjectKeyTermSeedAction::sourceAttached);
    EXPECT_EQ(outcome.term.sources,
              (QList<TermSourcePointer>{article, FiaTermSource{u"eng"_s, u"Grace"_s}}));
}

TEST(KeyTermSeeding, GuideWordsJoinAcrossCaseWithinALanguage) {
    // In English " spirit" joins "Spirit" and the empty word is dropped, while the French "Spirit"
    // stays separate. Together with "Law" that makes three candidates.
    const QList books{
        book(40, {passage(u"eng"_s, u"40001001-40001005"_s, {u"Spirit"_s}),
                  passage(u"eng"_s, u"40003011-40003012"_s, {u" spirit"_s, u""_s}),
                  passage(u"eng"_s, u"40005001-40005002;40006001-40006002"_s, {u"Law"_s}),
                  passage(u"fra"_s, u"40001001-40001005"_s, {u"Spirit"_s})})};
    const auto candidates =
        seedCandidatesFromFiaBooks(books, [](const QString& name, const QString& language) {
            // Puts the name and language it was asked for into the audio reference, so
            // "eng/Spirit" below shows that the first spelling was looked up and not " spirit".
            return std::optional(
                FiaKeyTerm{.name = name, .language = language, .audioMp3 = language + u'/' + name});
        });
    ASSERT_EQ(candidates.size(), 3);
    // The book lists "Spirit" first, so the candidates do not come in the order of the book.
    EXPECT_EQ(candidates[0].label(), u"Law");
    // A reference of two ranges joined by a semicolon gives no range, but the word still becomes a
    // candidate.
    EXPECT_TRUE(candidates[0].passageRefs().isEmpty());
    EXPECT_EQ(candidates[1].label(), u"Spirit");
    EXPECT_EQ(candidates[1].passageRefs(),
              (QList{range(40001001, 40001005), range(40003011, 40003012)}));
    EXPECT_EQ(candidates[1].audioRef(), u"eng/Spirit");
    EXPECT_EQ(candidates[2].source(), TermSourcePointer(FiaTermSource{u"fra"_s, u"Spirit"_s}));
}

TEST(KeyTermSeeding, TheShownWordNeedsItsLanguageWhenTwoGuidesListIt) {
    const QList books{book(40, {passage(u"eng"_s, u"40001001-40001005"_s, {u"Grace"_s}),
                                passage(u"fra"_s, u"40002001-40002005"_s, {u"Grace"_s})})};
    // Without a language the word fits both guides. Neither is chosen: the candidate keeps the
    // trimmed word as shown and has no passages.
    const auto bare = seedCandidateFromShownFiaTerm(books, u""_s, u" grace "_s);
    EXPECT_EQ(bare.label(), u"grace");
    EXPECT_TRUE(bare.passageRefs().isEmpty());

    const FiaKeyTerm shown{.name = u"Grace"_s, .language = u"fra"_s, .audioMp3 = u"g.mp3"_s};
    // The language matches regardless of case, and the label takes the guide's spelling "Grace".
    // The ranges come from the French passage alone and the audio from the shown entry.
    const auto french = seedCandidateFromShownFiaTerm(books, u"FRA"_s, u"grace"_s, shown);
    EXPECT_EQ(french.label(), u"Grace");
    EXPECT_EQ(french.passageRefs(), QList{range(40002001, 40002005)});
    EXPECT_EQ(french.audioRef(), u"g.mp3");
}

TEST(KeyTermSeeding, ArticlesGiveOneCandidateEachWithTheirPassages) {
    DictionaryEntry ark;
    ark.contentId = 12;
    ark.title = u" Ark "_s;
    ark.language = u"eng"_s;
    // Of these four only one range remains: "bad" is no number, 01007002 to 01007001 runs
    // backwards, and the last repeats the first once its spaces are trimmed. The leading zero
    // falls away, which gives 1006014-1006016.
    ark.passage = {{.startRef = u"01006014"_s, .endRef = u"01006016"_s},
                   {.startRef = u"bad"_s, .endRef = u"01006016"_s},
                   {.startRef = u"01007002"_s, .endRef = u"01007001"_s},
                   {.startRef = u" 01006014"_s, .endRef = u"01006016 "_s}};
    DictionaryEntry untitled;
    untitled.title = u"  "_s;
    DictionaryEntry again = ark;
    // Same title but another article, so it stays a candidate of its own. Only the entry with a
    // blank title is dropped, leaving two of three.
    again.contentId = 13;

    const auto candidates =
        seedCandidatesFromArticles({ark, untitled, again}, ProjectKeyTermFeed::translationWords);
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates[0].label(), u"Ark");
    EXPECT_EQ(candidates[0].source(),
              TermSourcePointer(ArticleTermSource{u"translation_words"_s, 12, u"eng"_s}));
    EXPECT_EQ(candidates[0].passageRefs(), QList{range(1006014, 1006016)});
    EXPECT_TRUE(candidates[0].audioRef().isEmpty());
}

/// The dictionary's candidate comes first in the add sheet and makes the term; the guide's of the
/// same word then brings its source and passages to that term, not to a second one.
TEST(ResourceSeeding, CandidatesOfOneWordMakeOneTermAndTheSummaryCountsEachStep) {
    const ProjectKeyTermSeedCandidate dictionary{
        ProjectKeyTermFeed::dictionary, u"Grace"_s,
        ArticleTermSource{.resourceCode = u"dictionary"_s, .contentId = 7, .language = u"eng"_s}};
    const ProjectKeyTermSeedCandidate guide =
        fiaCandidate(u" grace"_s, {range(43003016, 43003016)});
    int ids = 0;
    // Counts up, so a second term made by mistake would show as a different id.
    const auto newId = [&ids] { return u"t%1"_s.arg(++ids); };
    const AppLocalizations l10n;

    const SeedBatch batch = seedCandidates({dictionary, guide}, {}, newId, seededAt);
    // Both steps are listed, and both carry the same id: first the term as created, then the same
    // term with the guide's source added. The last entry is therefore the complete one.
    ASSERT_EQ(batch.toSave.size(), 2);
    const ProjectKeyTerm& made = batch.toSave.last();
    EXPECT_EQ(batch.toSave.first().id, made.id);
    EXPECT_EQ(made.term.label, u"Grace");
    EXPECT_EQ(made.sources, (QList{dictionary.source(), guide.source()}));
    EXPECT_EQ(made.passageRefs, guide.passageRefs());
    EXPECT_EQ(seedSummary(batch, l10n), l10n.projectKeyTermSeedAddedCount(1) + u" · "_s +
                                            l10n.projectKeyTermSeedAttachedCount(1));

    // With the finished term in the glossary both candidates find their source there, so nothing
    // is left to save and the summary says so.
    const SeedBatch again = seedCandidates({dictionary, guide}, {made}, newId, seededAt);
    EXPECT_TRUE(again.toSave.isEmpty());
    EXPECT_EQ(seedSummary(again, l10n), l10n.projectKeyTermSeedNothingNew());
}

// What the user ticked goes into the glossary of the project the sheet was opened on, and into no
// other once another project is active.
TEST(ResourceSeeding, SavesTheTickedCandidatesOnlyIntoTheActiveProject) {
    test::TestInstall install;
    install->projects().createProject(test::makeProject(u"other"_s));
    // The project created last becomes the active one, so the first call finds "mine" active.
    install->projects().createProject(test::makeProject(u"mine"_s));
    const QObject asker;
    const QList candidates{fiaCandidate(u"Grace"_s), fiaCandidate(u"Faith"_s)};

    const auto batch = test::await(
        seedAndSaveKeyTerms(&asker, install.state(), install.clock(), candidates, u"mine"_s));
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->added, 2);
    EXPECT_EQ(activeKeyTerms(install.state()).size(), 2);

    install->projects().setActiveProject(u"other"_s);
    // The target is still "mine" while "other" is active. The call returns no batch, and the
    // glossary of "other" stays empty.
    EXPECT_FALSE(test::await(
        seedAndSaveKeyTerms(&asker, install.state(), install.clock(), candidates, u"mine"_s)));
    EXPECT_TRUE(activeKeyTerms(install.state()).isEmpty());
}

} // namespace
} // namespace orvel
