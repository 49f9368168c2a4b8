/*
 * Checks an encoder that turns a project into JSON bytes for saving and keeps the texts of its
 * large parts, so that a later save can use them again. Texts and the project they were made from
 * are either left by an earlier encode or handed over through adopt and adoptTerms. Reuse can't be
 * seen in a correct result, so several tests plant a text that says "Marked" beside an unchanged
 * source: if the word comes out, the text was reused, and if not, the part was encoded again.
 * Other tests compare the bytes with those of a new encoder, which has nothing to reuse.
 */
#include "providers/projects/project_row_encoder.h"

#include "models/key_terms/key_term_audio_path.h"
#include "support/records/builders.h"
#include "utils/json.h"
#include "utils/json_codec.h"

#include <QRandomGenerator>

#include <numeric>

namespace orvel {
namespace {

using test::makeProject;

// Recordings have absolute paths under this folder in memory and relative ones in the stored text,
// so encoding and decoding must be given the same folder.
const QString support = u"/support"_s;

using HelperThreads = OrderedMap<QString, HelperChatThread>;

/// A project with some of each part that is encoded on its own, and a recording in its glossary.
Project fullProject() {
    // A fixed time, so that projects made by separate calls agree in these fields.
    const Timestamp time = Timestamp::fromMilliseconds(1'700'000'000'000);
    Project project = makeProject(u"p"_s);
    project.translationBrief = TranslationBrief{.targetAudience = u"Farmers"_s};
    project.briefVersions = {{.versionNumber = 1,
                              .createdAt = time,
                              .reason = u"First"_s,
                              .brief = *project.translationBrief}};
    project.briefTranslations.insert(u"fr"_s, {.sourceFingerprint = u"abc"_s});
    project.helperThreads.insert(u"study:1"_s, {.conversationId = u"c1"_s});
    project.passageExplanations.insert(u"1|en"_s, {.briefFingerprint = u"abc"_s});
    // Two reports, so that an edit or removal of one leaves another whose text could be used
    // again.
    project.complianceReports.insert(u"t|en"_s, {.report = {.overallNote = u"Fine"_s}});
    project.complianceReports.insert(u"u|en"_s, {.report = {.overallNote = u"Close"_s}});
    project.keyTerms.insert(u"k"_s,
                            {.id = u"k"_s,
                             .term = {.label = u"Grace"_s},
                             .translation = {.audioPath = support + u"/project_key_terms/k.m4a"_s},
                             .updatedAt = time});
    return project;
}

// Reads the bytes back and makes the recording paths absolute again. Without that last step a
// project with a recording would not equal the one it was encoded from.
Project decoded(const QByteArray& text) {
    return projectWithResolvedKeyTermAudio(Project::fromJson(parseJson(text)), support);
}

TEST(ProjectRowEncoder, GivesTheWholeRecordThroughEachChangeOfItsParts) {
    using Edit = std::function<void(Project&)>;
    // The edits build on each other, so their order counts. The glossary goes from k to the quoted
    // id and k, then to k and the quoted id, then to k, then to nothing.
    const std::pair<const char*, Edit> edits[] = {
        {"nothing", [](Project&) {}},
        {"the name", [](Project& p) { p.name = u"Renamed"_s; }},
        {"a report",
         [](Project& p) { p.complianceReports.find(u"t|en"_s)->report.overallNote = u"Redone"_s; }},
        {"a new thread",
         [](Project& p) { p.helperThreads.insert(u"study:2"_s, {.conversationId = u"c2"_s}); }},
        {"a term", [](Project& p) { p.keyTerms[u"k"_s].term.label = u"Mercy"_s; }},
        {"a new term first",
         [](Project& p) {
             // The quotes have to be escaped where the id becomes a key of the JSON object.
             const QString id = u"a \"quoted\" id"_s;
             // Insert appends, so a term gets to the front only in a new map that starts with it
             // and then takes over the others.
             KeyTermMap terms{{id, {.id = id, .term = {.label = u"Faith"_s}}}};
             for (const auto& [id, term] : p.keyTerms) {
                 terms.insert(id, term);
             }
             p.keyTerms = terms;
         }},
        {"the first term put last",
         [](Project& p) {
             // Removing a term and inserting it again leaves the same terms with the same
             // contents; only their order differs, and the stored text must follow it.
             const auto [id, term] = *p.keyTerms.begin();
             p.keyTerms.remove(id);
             p.keyTerms.insert(id, term);
         }},
        {"a term dropped among others",
         [](Project& p) {
             p.keyTerms.removeIf([](const QString&, const ProjectKeyTerm& term) {
                 return term.term.label == u"Faith"_s;
             });
         }},
        {"a term gone", [](Project& p) { p.keyTerms.remove(u"k"_s); }},
        {"the versions",
         [](Project& p) {
             p.briefVersions.append(
                 {.versionNumber = 2, .createdAt = p.createdAt, .brief = *p.translationBrief});
         }},
        {"an older version as one is added",
         [](Project& p) {
             // The list grows while its older part changes too. Keeping the old text and adding
             // just version 3 to it would lose "Read again".
             p.briefVersions.first().reason = u"Read again"_s;
             p.briefVersions.append(
                 {.versionNumber = 3, .createdAt = p.createdAt, .brief = *p.translationBrief});
         }},
        {"an older version alone", [](Project& p) { p.briefVersions.first().reason = u"Heard"_s; }},
        {"the versions for a new one",
         [](Project& p) {
             // Three versions become one that is again number 1 but has another reason, so neither
             // the number nor a longer old text may pass for the new list.
             p.briefVersions = {{.versionNumber = 1,
                                 .createdAt = p.createdAt,
                                 .reason = u"New"_s,
                                 .brief = *p.translationBrief}};
         }},
        {"no explanations", [](Project& p) { p.passageExplanations = {}; }},
        {"every part at once", [](Project& p) { p = makeProject(u"p"_s); }},
        {"all of them back", [](Project& p) { p = fullProject(); }},
    };
    // One encoder serves all the edits, so each encode starts from the texts that the one before
    // it left behind.
    ProjectRowEncoder encoder(support);
    Project project = fullProject();
    for (const auto& [what, edit] : edits) {
        edit(project);
        const QByteArray text = encoder.encode(project);
        EXPECT_EQ(decoded(text), project) << "after changing " << what;
        // The keys are compared as a list as well, so that the order of the reports is checked in
        // its own right.
        EXPECT_EQ(decoded(text).complianceReports.keys(), project.complianceReports.keys()) << what;
        // The whole record, encoded without any kept text, is the measure for the glossary and the
        // versions. A part that the record leaves out, such as an emptied glossary, is skipped by
        // the checks below.
        const Json stored = projectWithStoredKeyTermAudio(project, support).toJson();
        if (const auto glossary = stored.find("keyTerms"); glossary != stored.end()) {
            EXPECT_TRUE(text.contains("\"keyTerms\":" + toJsonBytes(*glossary)))
                << "the glossary is stored byte for byte as a whole record stores it, after "
                   "changing "
                << what;
        }
        if (const auto versions = stored.find("briefVersions"); versions != stored.end()) {
            EXPECT_TRUE(text.contains("\"briefVersions\":" + toJsonBytes(*versions)))
                << "the versions are stored as a whole record stores them, after changing " << what;
        }
        // && binds before ||: either the text holds the relative path and the support folder
        // nowhere, or the term k is no longer in the project.
        EXPECT_TRUE(text.contains("project_key_terms/k.m4a") && !text.contains(support.toUtf8()) ||
                    !project.keyTerms.contains(u"k"_s))
            << "the recording is stored relative to the support folder";
    }
}

TEST(ProjectRowEncoder, UsesTheTextsMadeOnAWorkerUntilAPartChanges) {
    const Project before = fullProject();
    Project after = before;
    after.complianceReports.remove(u"t|en"_s);

    ProjectRowEncoder prepared(support);
    // Hands over texts made without this encoder, under the project's id, before its first encode.
    prepared.adopt(before.id, ProjectRowEncoder::largeTextsOf(before, support));
    EXPECT_EQ(prepared.encode(before), ProjectRowEncoder(support).encode(before));
    // The adopted texts still contain the report that was removed, so using them unchecked would
    // bring it back.
    EXPECT_EQ(decoded(prepared.encode(after)), after);
}

TEST(ProjectRowEncoder, EncodesOnlyTheBriefVersionsAddedSinceTheLastSave) {
    Project project = fullProject();
    // The texts lie in the same order as largeMembers, so the position of the member found here is
    // also the index of its text.
    const auto member = std::ranges::find_if(ProjectRowEncoder::largeMembers, [](const auto& m) {
        return std::string_view(m.key) == "briefVersions";
    });
    ASSERT_NE(member, ProjectRowEncoder::largeMembers.end());
    // A text that no encoding of the versions would give shows where it was used again.
    QList<BriefVersion> marked = project.briefVersions;
    marked.first().reason = u"Marked"_s;
    ProjectRowEncoder::LargeTexts before = ProjectRowEncoder::largeTextsOf(project, support);
    // Only the text is marked. The source kept beside it still equals the project, so the encoder
    // sees no change in the first version and has no cause to encode it again.
    before.texts.at(member - ProjectRowEncoder::largeMembers.begin()) =
        toJsonBytes(encodeJson(marked));
    ProjectRowEncoder encoder(support);
    encoder.adopt(project.id, before);

    // The quotes inside a turn must come through unharmed when this version is added to the text
    // already there.
    const BriefVersion second{.versionNumber = 2,
                              .createdAt = project.createdAt,
                              .brief = *project.translationBrief,
                              .history = {{BriefTurnRole::user, u"Farmers \"and\" herders"_s}}};
    project.briefVersions.append(second);
    // The project itself says "First" for version 1. Getting "Marked" back shows that the old text
    // was kept and only version 2 was added to it.
    EXPECT_EQ(decoded(encoder.encode(project)).briefVersions,
              (QList<BriefVersion>{marked.first(), second}));

    // One version is left, as many as the planted text held, but it is a different one. The kept
    // text begins with the removed version and can't be extended.
    project.briefVersions.removeFirst();
    EXPECT_EQ(decoded(encoder.encode(project)).briefVersions, QList<BriefVersion>{second})
        << "a list that lost a version is encoded again";
}

TEST(ProjectRowEncoder, EncodesOnlyTheTurnsAddedToAConversationSinceTheLastSave) {
    Project project = fullProject();
    const auto turn = [](const QString& id, const QString& text) {
        return HelperTurn{.id = id, .role = HelperTurnRole::assistant, .text = text};
    };
    // Brackets and quotes in keys, ids and texts must not be taken for the JSON around them when
    // turns are added to a stored text. This conversation also starts with no turns at all.
    project.helperThreads.insert(u"refine:]\"odd\""_s, {.conversationId = u"c]2"_s});
    project.helperThreads.insert(u"refine:3"_s, {.conversationId = u"c3"_s,
                                                 .turns = {turn(u"a"_s, u"First ]"_s)},
                                                 .lastSentBriefRevision = 2});
    project.helperThreads.find(u"study:1"_s)->turns = {turn(u"b"_s, u"Hello"_s)};
    // A text that no encoding of the turns would give shows where it was used again.
    Project marked = project;
    marked.helperThreads.find(u"refine:3"_s)->turns.first().text = u"Marked"_s;
    ProjectRowEncoder::LargeTexts before = ProjectRowEncoder::largeTextsOf(marked, support);
    // Puts the unmarked threads back as the source of the marked texts. With the marked ones left
    // there, the first turn would seem to have changed and would be encoded again.
    before.source.helperThreads = project.helperThreads;
    ProjectRowEncoder encoder(support);
    encoder.adopt(project.id, before);

    using Edit = std::function<void(HelperThreads&)>;
    // These edits only append turns, so the stored text of the earlier ones stays in use through
    // both rounds: refine:3 grows from a to a, c and then to a, c, e.
    const std::pair<const char*, Edit> edits[] = {
        {"a turn added",
         [&](HelperThreads& t) { t.find(u"refine:3"_s)->turns.append(turn(u"c"_s, u"Next"_s)); }},
        {"turns added to two",
         [&](HelperThreads& t) {
             t.find(u"study:1"_s)->turns.append(turn(u"d"_s, u"Two \"more\""_s));
             t.find(u"refine:3"_s)->turns.append(turn(u"e"_s, u"And more"_s));
         }},
    };
    for (const auto& [name, edit] : edits) {
        edit(project.helperThreads);
        HelperThreads expected = project.helperThreads;
        // The project still says "First ]" for this turn; the expected copy takes the planted
        // word, which must survive each of these saves.
        expected.find(u"refine:3"_s)->turns.first().text = u"Marked"_s;
        EXPECT_EQ(decoded(encoder.encode(project)).helperThreads, expected) << name;
    }

    // From here the result must equal the project itself. Starring the first turn of refine:3
    // changes a turn already stored, so the planted text has to go in the first round.
    const std::pair<const char*, Edit> redone[] = {
        {"a turn starred",
         [](HelperThreads& t) { t.find(u"refine:3"_s)->turns.first().pinned = true; }},
        {"the first turns of one",
         [&](HelperThreads& t) {
             // The list was empty until now, so there is no earlier turn in the text to add this
             // one after.
             t.find(u"refine:]\"odd\""_s)->turns.append(turn(u"f"_s, u"Hi"_s));
         }},
        {"a turn added as the brief went along",
         [&](HelperThreads& t) {
             // A turn is appended and another field of the same conversation changes with it.
             // Adding the turn alone would leave the old revision, 2, in the text.
             t.find(u"refine:3"_s)->turns.append(turn(u"g"_s, u"Sent"_s));
             t.find(u"refine:3"_s)->lastSentBriefRevision = 3;
         }},
        {"a turn deleted", [](HelperThreads& t) { t.find(u"study:1"_s)->turns.removeFirst(); }},
        {"a turn added after",
         [&](HelperThreads& t) { t.find(u"study:1"_s)->turns.append(turn(u"h"_s, u"Last"_s)); }},
    };
    // The encoder is still the same one, so each round also starts from what the round before it
    // stored. In study:1 the turns b, d become d and then d, h.
    for (const auto& [name, edit] : redone) {
        edit(project.helperThreads);
        EXPECT_EQ(decoded(encoder.encode(project)).helperThreads, project.helperThreads) << name;
    }
}

TEST(ProjectRowEncoder, EncodesOnlyTheAnswersThatChangedSinceTheLastSave) {
    Project project = fullProject();
    project.complianceReports.insert(u"v \"odd\"|fr"_s, {.report = {.overallNote = u"Bien"_s}});
    // Texts that no encoding of their answers would give show where they were used again.
    ProjectRowEncoder::LargeTexts before = ProjectRowEncoder::largeTextsOf(project, support);
    // Each planted entry is a complete member of the object, key included, as in
    // "t|en":{"report":{"overallNote":"Marked"}}. The third report keeps its real text, which is
    // why it shows "Bien" all along.
    for (const QString& key : {u"t|en"_s, u"u|en"_s}) {
        before.reportEntries[key] =
            toJsonBytes(encodeJson(key)) + R"(:{"report":{"overallNote":"Marked"}})";
    }
    before.explanationEntries[u"1|en"_s] = R"("1|en":{"briefFingerprint":"marked"})";
    ProjectRowEncoder encoder(support);
    encoder.adopt(project.id, before);
    // Every call encodes the project, so it also moves the encoder on: the next call is measured
    // against the reports as they were at this one.
    const auto notes = [&] {
        QStringList shown;
        for (const auto& [key, entry] : decoded(encoder.encode(project)).complianceReports) {
            shown.append(key + u' ' + entry.report.overallNote);
        }
        return shown;
    };

    project.complianceReports.insert(u"w|en"_s, {.report = {.overallNote = u"New"_s}});
    EXPECT_EQ(notes(), (QStringList{u"t|en Marked"_s, u"u|en Marked"_s, u"v \"odd\"|fr Bien"_s,
                                    u"w|en New"_s}));
    // Only this report loses its planted text; t|en, which did not change, must still show
    // "Marked".
    project.complianceReports.find(u"u|en"_s)->report.overallNote = u"Redone"_s;
    EXPECT_EQ(notes(), (QStringList{u"t|en Marked"_s, u"u|en Redone"_s, u"v \"odd\"|fr Bien"_s,
                                    u"w|en New"_s}));
    // Both steps fall between two saves, so the encoder sees the same report at a new place. Its
    // entry is found by key and content, not by position.
    project.complianceReports.remove(u"t|en"_s);
    project.complianceReports.insert(u"t|en"_s, {.report = {.overallNote = u"Fine"_s}});
    EXPECT_EQ(notes(), (QStringList{u"u|en Redone"_s, u"v \"odd\"|fr Bien"_s, u"w|en New"_s,
                                    u"t|en Marked"_s}))
        << "an answer that moved keeps its text and the map its order";

    // A second explanation leaves the planted text of the first in use. Changing the language of
    // the first, further down, forces it to be encoded again, and the result then equals the
    // project.
    project.passageExplanations.insert(u"2|en"_s, {.briefFingerprint = u"def"_s});
    const auto explanations = decoded(encoder.encode(project)).passageExplanations;
    EXPECT_EQ(explanations.keys(), (QStringList{u"1|en"_s, u"2|en"_s}));
    EXPECT_EQ(explanations.get(u"1|en"_s)->briefFingerprint, u"marked");
    EXPECT_EQ(explanations.get(u"2|en"_s)->briefFingerprint, u"def");
    project.passageExplanations.find(u"1|en"_s)->language = u"fr"_s;
    EXPECT_EQ(decoded(encoder.encode(project)).passageExplanations, project.passageExplanations);
    project.complianceReports = {};
    EXPECT_FALSE(encoder.encode(project).contains("complianceReports"))
        << "an empty map is left out, as the record leaves it out";
}

/// An entry that no encoding of its term would give, which shows where a text was used again.
ProjectRowEncoder::TermText marked(const ProjectKeyTerm& term) {
    // The real term stands beside the false text, so that the encoder can tell whether the text is
    // still that of the term it has to store. The id goes in unescaped, which does for plain ids:
    // f gives "f":{"term":{"label":"Marked"}}.
    return {.term = term, .text = "\"" + term.id.toUtf8() + "\":{\"term\":{\"label\":\"Marked\"}}"};
}

TEST(ProjectRowEncoder, EncodesOnlyTheTermsThatChangedOrWereNotMadeOnAWorker) {
    Project project = fullProject();
    project.keyTerms.insert(u"m"_s, {.id = u"m"_s, .term = {.label = u"Mercy"_s}});
    ProjectRowEncoder::LargeTexts before = ProjectRowEncoder::largeTextsOf(project, support);
    // Both terms get a planted entry; m is edited after the first encode, so that only k may still
    // show its own.
    before.terms[u"k"_s] = marked(project.keyTerms.value(u"k"_s));
    before.terms[u"m"_s] = marked(project.keyTerms.value(u"m"_s));
    ProjectRowEncoder encoder(support);
    encoder.adopt(project.id, before);
    // The text is made of those entries once the glossary is compared whole, as a new line of
    // copies is.
    project.keyTerms = KeyTermMap(project.keyTerms.map());
    (void)encoder.encode(project);

    project.keyTerms[u"m"_s].term.label = u"Peace"_s;
    const ProjectKeyTerm faith{.id = u"f"_s, .term = {.label = u"Faith"_s}};
    const ProjectKeyTerm hope{.id = u"h"_s, .term = {.label = u"Hope"_s}};
    // The entries arrive before the project holds the terms. That of h was made for the label
    // "Hope", but the term goes in as "Joy", so its entry no longer fits and must not be used.
    encoder.adoptTerms(project.id, {{u"f"_s, marked(faith)}, {u"h"_s, marked(hope)}});
    project.keyTerms.insert(u"f"_s, faith);
    ProjectKeyTerm changedSinceMade = hope;
    changedSinceMade.term.label = u"Joy"_s;
    project.keyTerms.insert(u"h"_s, changedSinceMade);

    const KeyTermMap terms = decoded(encoder.encode(project)).keyTerms;
    // The terms keep the order in which they were inserted, whether their texts were reused or
    // made again.
    EXPECT_THAT(terms.keys(), testing::ElementsAre(u"k"_s, u"m"_s, u"f"_s, u"h"_s));
    EXPECT_EQ(terms.value(u"k"_s).term.label, u"Marked"_s) << "unchanged";
    EXPECT_EQ(terms.value(u"m"_s).term.label, u"Peace"_s) << "changed";
    EXPECT_EQ(terms.value(u"f"_s).term.label, u"Marked"_s) << "made on a worker";
    EXPECT_EQ(terms.value(u"h"_s).term.label, u"Joy"_s) << "changed since it was made";
}

TEST(ProjectRowEncoder, AddsNewTermsToTheStoredTextAfterEditsOfTheOthers) {
    Project project = fullProject();
    project.keyTerms.insert(u"m"_s, {.id = u"m"_s, .term = {.label = u"Mercy"_s}});
    ProjectRowEncoder::LargeTexts before = ProjectRowEncoder::largeTextsOf(project, support);
    // An entry that the text no longer holds: a glossary made again from the entries shows it.
    before.terms[u"k"_s] = marked(project.keyTerms.value(u"k"_s));
    ProjectRowEncoder encoder(support);
    encoder.adopt(project.id, before);

    // A term edited, then a file's terms added, then another file's, as one session does.
    project.keyTerms[u"m"_s].term.label = u"Peace"_s;
    (void)encoder.encode(project);
    // Two rounds, so that the second adds to a text which the first has already extended. After
    // them the glossary holds k, m, f and h, in that order.
    for (const QString& id : {u"f"_s, u"h"_s}) {
        project.keyTerms.insert(id, {.id = id, .term = {.label = id}});
        const QByteArray text = encoder.encode(project);
        const KeyTermMap terms = decoded(text).keyTerms;
        EXPECT_EQ(terms.value(u"k"_s).term.label, u"Grace"_s) << "kept as it was stored";
        EXPECT_EQ(terms.value(u"m"_s).term.label, u"Peace"_s);
        EXPECT_EQ(terms.keys().last(), id);
        // The new encoder never saw the planted entry for k, so equal bytes also show that the
        // word did not get into any other place.
        EXPECT_EQ(text, ProjectRowEncoder(support).encode(project));
    }
}

TEST(ProjectRowEncoder, KeepsWhatAWorkerMadeForATermUntilASaveHoldsThatVersion) {
    // The worker made the glossary that a restore puts in; a save of another glossary comes first.
    const ProjectKeyTerm faith{.id = u"f"_s, .term = {.label = u"Faith"_s}};
    const ProjectKeyTerm hope{.id = u"h"_s, .term = {.label = u"Hope"_s}};
    // Has the same id as faith but another label, so it stands for a different version of the one
    // term f.
    const ProjectKeyTerm trust{.id = u"f"_s, .term = {.label = u"Trust"_s}};
    const struct {
        const char* first;
        // The terms in the project at the first save. An entry made for faith fits f only while f
        // is exactly that term: trust comes out as "Trust", while hope, which is unchanged, comes
        // out as "Marked".
        QList<ProjectKeyTerm> held;
        /// Of the two terms, empty for one that it does not hold.
        QStringList labels;
    } cases[] = {
        {"without a term", {faith}, {u"Marked"_s, {}}},
        {"with a term edited since", {trust, hope}, {u"Trust"_s, u"Marked"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Project project = makeProject(u"p"_s);
        ProjectRowEncoder encoder(support);
        encoder.adoptTerms(project.id, {{u"f"_s, marked(faith)}, {u"h"_s, marked(hope)}});
        for (const ProjectKeyTerm& term : c.held) {
            project.keyTerms.insert(term.id, term);
        }
        const KeyTermMap first = decoded(encoder.encode(project)).keyTerms;
        // A term that the glossary lacks gives an empty label, which is what the first case
        // expects for h.
        EXPECT_EQ((QStringList{first.value(u"f"_s).term.label, first.value(u"h"_s).term.label}),
                  c.labels);

        // Now both terms are as the worker had them; in the second case this replaces trust.
        // "Marked" for each shows that an entry outlives a save that lacked its term or held
        // another version of it.
        project.keyTerms.insert(u"f"_s, faith);
        project.keyTerms.insert(u"h"_s, hope);
        const KeyTermMap terms = decoded(encoder.encode(project)).keyTerms;
        EXPECT_EQ(terms.value(u"f"_s).term.label, u"Marked"_s) << "made for this save";
        EXPECT_EQ(terms.value(u"h"_s).term.label, u"Marked"_s) << "made for this save";
    }
}

TEST(ProjectRowEncoder, GivesTheGlossaryOfWhicheverCopyIsSavedAfterEditsApart) {
    // Copies of one glossary are edited apart and saved in turn, as a sheet that copied the
    // project before another save does; some edits start a new line of copies.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // Only 90 ids, t0 to t89, so that edits often meet a term that is there and often one that is
    // not.
    const auto anyId = [&random] { return u"t%1"_s.arg(random.bounded(90)); };
    using Edit = std::function<void(KeyTermMap&, const KeyTermMap& other)>;
    const Edit edits[] = {
        [&](KeyTermMap& m, const KeyTermMap&) { m[anyId()].term.label = anyId(); },
        [&](KeyTermMap& m, const KeyTermMap&) {
            // Find gives null for a term that is absent, and the step then changes nothing.
            if (ProjectKeyTerm* term = m.find(anyId())) {
                term->translation.text += u'x';
            }
        },
        [&](KeyTermMap& m, const KeyTermMap&) { m.remove(anyId()); },
        [&](KeyTermMap& m, const KeyTermMap&) {
            const QString id = anyId();
            // A term that is there moves to the end with its contents; one that is not is added
            // there with just its id.
            const ProjectKeyTerm term = m.value(id, {.id = id});
            m.remove(id);
            m.insert(id, term);
        },
        [&](KeyTermMap& m, const KeyTermMap&) {
            // The upper bound is excluded, so mod is 2 to 8. With 4, the step drops t0, t4, t8 and
            // so on; t0 goes whatever the number.
            const int mod = random.bounded(2, 9);
            m.removeIf([mod](const QString& id, const ProjectKeyTerm&) {
                return id.sliced(1).toInt() % mod == 0;
            });
        },
        [&](KeyTermMap& m, const KeyTermMap&) { m.insertIfAbsent(anyId(), {}); },
        [&](KeyTermMap& m, const KeyTermMap& other) { m = other; },
        [&](KeyTermMap& m, const KeyTermMap&) { m.edit()[anyId()].remark.text = u"r"_s; },
        [&](KeyTermMap& m, const KeyTermMap&) { m = keyTermsFromJson(encodeJson(m.map())); },
        [](KeyTermMap& m, const KeyTermMap&) { m.clear(); },
        [](KeyTermMap& m, const KeyTermMap&) {
            // As a project read from its stored row holds it.
            const QByteArray text = "[" + toJsonBytes(encodeJson(m.map())) + "]";
            // The glossary lies inside a longer text, here between two brackets: in a text of 100
            // bytes it starts at 1 and is 98 long.
            m = KeyTermMap::fromStoredRecord(text, 1, text.size() - 2, support);
        },
        [&](KeyTermMap& m, const KeyTermMap&) {
            // As a glossary file's new terms are added.
            for (int added = random.bounded(1, 4); added > 0; --added) {
                // These ids, t90 to t119, lie outside what anyId gives, so a term added here is
                // usually new and goes to the end. One to three are tried, and an id already
                // present is left as it is.
                m.insertIfAbsent(u"t%1"_s.arg(90 + random.bounded(30)), {});
            }
        },
    };
    // One weight for each edit, in the same order; they add up to 109. Edits that empty or thin
    // out a glossary are rare, since frequent ones would leave little to encode.
    const std::array<int, std::size(edits)> weights{30, 20, 12, 10, 2, 10, 6, 3, 3, 1, 4, 8};
    // All four have the same id and share one encoder, so it can't tell by the id which copy its
    // kept texts came from; it has to compare the contents.
    std::vector<Project> copies(4, makeProject(u"p"_s));
    ProjectRowEncoder encoder(support);
    for (int step = 0; step < 1000; ++step) {
        Project& project = copies.at(random.bounded(int(copies.size())));
        const Project& other = copies.at(random.bounded(int(copies.size())));
        int pick = random.bounded(std::accumulate(weights.begin(), weights.end(), 0));
        size_t edit = 0;
        // Walks through the weights until the rest falls within one. A pick of 55 leaves 25 after
        // the first, then 5 after the second, which is below 12, so the third edit, a removal, is
        // run.
        while (pick >= weights.at(edit)) {
            pick -= weights.at(edit++);
        }
        edits[edit](project.keyTerms, other.keyTerms);
        // The map's own comparisons, with and without regard to order, must agree with those of
        // the plain maps. A wrong "same" would let the encoder store an outdated glossary.
        ASSERT_EQ(project.keyTerms == other.keyTerms,
                  project.keyTerms.map() == other.keyTerms.map())
            << "seed " << seed << ", step " << step;
        ASSERT_EQ(KeyTermMap::sameInOrder(project.keyTerms, other.keyTerms),
                  std::ranges::equal(project.keyTerms.map(), other.keyTerms.map()))
            << "seed " << seed << ", step " << step;
        // The bytes must match those of an encoder with no history, whichever copy was saved last
        // and however the copies have drifted apart.
        ASSERT_EQ(encoder.encode(project), ProjectRowEncoder(support).encode(project))
            << "seed " << seed << ", step " << step << ", edit " << edit;
    }
}

} // namespace
} // namespace orvel
