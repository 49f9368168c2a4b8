/*
 * Drives the selection store and the reference audio store inside a whole test install, together
 * with the projects and settings they depend on. Most tests change one store and read the effect
 * in another, since the active project decides which passage and pins apply, and the interface
 * language decides how a passage is named. State that must last is checked after restart(), and
 * older stored forms are written straight into the preferences before a restart, so that start-up
 * has to read them. Titles that may arrive late are polled with waitUntil.
 */
#include "providers/selection/selection_store.h"

#include "l10n/app_localizations.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/settings/settings_store.h"
#include "support/state/test_install.h"
#include "support/waiting.h"

namespace orvel {
namespace {

using test::makePericope;
using test::makeProject;
using test::makeTake;

class Selection : public testing::Test {
protected:
    // With nothing selected this gives a default Pericope, so a lost selection shows up as a
    // failed comparison instead of an exception. The store is looked up on every call, so no
    // reference outlives a restart.
    Pericope selected() { return install->selection().selectedPericope().value_or(Pericope()); }
    ReferenceAudioStore& references() { return install->referenceAudio(); }

    // value() throws on a key that fromKey cannot read, so a mistyped key fails the test at once.
    static ReferenceAudio reference(const char* key) {
        return ReferenceAudio::fromKey(QString::fromUtf8(key)).value();
    }

    test::TestInstall install;
};

TEST_F(Selection, EachProjectKeepsItsPassageAcrossARestartAndALanguageChange) {
    install->projects().createProject(makeProject(u"a"_s));
    install->selection().selectOccurrence(u"01001001-01001005"_s);
    // Creating b also makes it active, which is why no passage is selected right after it.
    install->projects().createProject(makeProject(u"b"_s));
    EXPECT_FALSE(install->selection().selectedPericope());
    install->selection().selectOccurrence(u"43003016-43003018"_s, u"john"_s);

    install.restart().settings().setUiLanguage(u"fr"_s);
    EXPECT_EQ(selected().id, u"john"_s);
    EXPECT_EQ(selected().title, u"Jean 3:16–18"_s);

    install->projects().setActiveProject(u"a"_s);
    // An occurrence selected without an id gets one made from its key, "occurrence:" and then the
    // range; the one in b keeps the id it was given, "john".
    EXPECT_EQ(selected().id, u"occurrence:01001001-01001005"_s);
    EXPECT_EQ(selected().book, u"Genèse"_s);
}

TEST_F(Selection, ASectionTitleIsTranslatedOrGivesWayToTheReference) {
    install.packageData(u"assets/bsb_pericopes.json"_s,
                        uR"([{"indexReference": "43003016-43003018", "title": "Love"}])"_s);
    // The table is keyed by the English title, so "Love" becomes "Amour". The test packages none
    // for Spanish, where the title becomes the reference, "Juan 3:16–18".
    install.packageData(u"assets/bsb_titles_fr.json"_s, uR"({"Love": "Amour"})"_s);
    install->selection().selectPericope(makePericope(u"bsb-43003016-43003018"_s));

    // English comes last to show that the section title returns after a reference has stood in for
    // it.
    const std::pair<QString, QString> cases[] = {
        {u"fr"_s, u"Amour"_s}, {u"es"_s, u"Juan 3:16–18"_s}, {u"en"_s, u"Love"_s}};
    for (const auto& [language, title] : cases) {
        install->settings().setUiLanguage(language);
        EXPECT_TRUE(test::waitUntil([&] { return selected().title == title; })) << language;
    }
}

// The interface reads a stored language leniently; the names of books and passages must read it
// the same way, or they stay English under an interface in another language.
TEST_F(Selection, NamesFollowTheInterfaceLanguageHoweverItWasStored) {
    install.packageData(u"assets/bsb_pericopes.json"_s,
                        uR"([{"indexReference": "43003016-43003018", "title": "Love"}])"_s);
    install.packageData(u"assets/bsb_titles_fr.json"_s, uR"({"Love": "Amour"})"_s);
    install->projects().createProject(makeProject(u"a"_s));
    install->selection().selectOccurrence(u"01001001-01001005"_s);
    install->projects().createProject(makeProject(u"b"_s));
    install->selection().selectPericope(makePericope(u"bsb-43003016-43003018"_s));

    // Upper case, a region, and a script with an underscore and outer spaces must all be read as
    // "fr".
    for (const QString& stored : {u"FR"_s, u"fr-CA"_s, u" fr_Latn "_s}) {
        install.preferences().setString(u"ui_language"_s, stored);
        install.restart();
        EXPECT_EQ(install->settings().uiLanguage(), u"fr"_s) << stored;
        EXPECT_TRUE(test::waitUntil([&] { return selected().title == u"Amour"_s; })) << stored;
        install->projects().setActiveProject(u"a"_s);
        EXPECT_EQ(selected().book, u"Genèse"_s) << stored;
        // The next restart must open on b again, because the wait above looks at the active
        // project's passage.
        install->projects().setActiveProject(u"b"_s);
    }
}

TEST_F(Selection, APassageNamedByTheFallbackTakesTheNewLanguagesName) {
    install->projects().createProject(makeProject());
    const Pericope untitled{.id = u"custom-1"_s, .book = u"Custom"_s, .title = u"Custom Passage"_s};
    install->selection().selectPericope(untitled);
    for (const QString& language : {u"es"_s, u"ar"_s, u"en"_s}) {
        install->settings().setUiLanguage(language);
        const QString name = l10nForUiLanguage(language).customPassageFallbackTitle();
        EXPECT_TRUE(test::waitUntil([&] { return selected().title == name; })) << language;
    }

    Pericope named = untitled;
    // The id and book stay the same, so the title alone decides whether a passage is renamed with
    // the language.
    named.title = u"Creation Story"_s;
    install->selection().selectPericope(named);
    install->settings().setUiLanguage(u"es"_s);
    EXPECT_EQ(selected().title, named.title);
}

TEST_F(Selection, AnOlderSinglePassageBecomesTheActiveProjects) {
    install->projects().createProject(makeProject());
    // Written once the project exists and has no passage, so the restart finds a project to give
    // it to.
    install.preferences().setString(u"selected_pericope"_s, toJsonText(makePericope().toJson()));

    install.restart();
    EXPECT_EQ(selected().id, makePericope().id);
}

TEST_F(Selection, ADivisionChangeClearsThePassageAndRemembersTheLastStructuralOne) {
    install->selection().selectPericope(makePericope());
    install->selection().setDivisionType(DivisionType::chapter, SelectionStore::Selection::keep);
    EXPECT_TRUE(install->selection().selectedPericope());
    // Without the second argument the passage is cleared. Custom does not count as structural, so
    // chapter stays the last structural division.
    install->selection().setDivisionType(DivisionType::custom);

    const SelectionStore& selection = install.restart().selection();
    EXPECT_FALSE(selection.selectedPericope());
    EXPECT_EQ(selection.divisionType(), DivisionType::custom);
    EXPECT_EQ(selection.lastStructuralDivision(), DivisionType::chapter);
}

TEST_F(Selection, OlderPinsAreMigratedAndWrittenSorted) {
    install.preferences().setStringList(u"ref_audio_pins"_s, {u"otn:fra:2"_s, u"otn:1"_s});

    install.restart();
    // Pins stored without a project go under "__global__". "otn:1" gains a language and becomes
    // "otn:eng:1", which then sorts before "otn:fra:2".
    EXPECT_EQ(install.preferences().getString(u"ref_audio_pins_by_project"_s),
              uR"({"__global__":["otn:eng:1","otn:fra:2"]})"_s);
    EXPECT_FALSE(install.preferences().containsKey(u"ref_audio_pins"_s));
}

TEST_F(Selection, ASourceIsPinnedOnceAndTheChoiceFallsBackToPinsThenScripture) {
    install->selection().selectPericope(makePericope());
    const auto source = reference("source:1");
    const auto note = reference("otn:eng:1");
    references().setAvailableReferenceAudios({note, reference("scripture:BSB"), source});
    const auto chosenKey = [this] { return references().selectedReferenceAudio().value().key(); };

    references().autoPinNewSources();
    references().setActiveReferenceAudio(note);
    EXPECT_EQ(chosenKey(), note.key());

    references().removeReferenceAudioStateWhere(&ReferenceAudio::isOtn);
    // Scripture stands before the source in the available list, so it is the pin that wins here,
    // not the order.
    EXPECT_EQ(chosenKey(), source.key());

    references().togglePinReferenceAudio(source);
    // The source was pinned once already and then unpinned, so a second pass must not pin it
    // again.
    references().autoPinNewSources();
    EXPECT_EQ(chosenKey(), u"scripture:BSB"_s);
}

TEST_F(Selection, PinsBelongToTheirProjectAndLeaveOutOtherProjectsSourcesAndTakes) {
    install->projects().createProject(makeProject(u"ours"_s));
    install->projects().setActiveProject(u"ours"_s);
    install->selection().selectPericope(makePericope());
    ReferenceAudio theirs = reference("source:theirs");
    theirs.recording = makeTake(u"theirs"_s, u"passage-1"_s, u"other"_s);
    ReferenceAudio own = reference("source:own");
    own.recording = makeTake(u"own"_s, u"passage-1"_s, u"ours"_s);
    const auto take = reference("recording:1");
    references().setAvailableReferenceAudios({take, theirs, own, reference("scripture:BSB")});

    references().autoPinNewSources();
    references().togglePinReferenceAudio(take);
    references().togglePinReferenceAudio(reference("scripture:BSB"));
    EXPECT_TRUE(references().isReferenceAudioPinned(take));
    EXPECT_FALSE(references().isReferenceAudioPinned(theirs));
    QStringList pinned;
    for (const ReferenceAudio& reference : references().pinnedReferenceAudios()) {
        pinned.append(reference.key());
    }
    // The take counts as pinned but is left out of this list, and the source comes before
    // scripture, unlike in the stored order.
    EXPECT_THAT(pinned, testing::ElementsAre(u"source:own"_s, u"scripture:BSB"_s));

    install->projects().setActiveProject({});
    EXPECT_TRUE(references().pinnedReferenceAudios().isEmpty());
    install.settle();
    // Stored pins are sorted by key and still hold the take. Having no active project empties the
    // list shown but leaves the pins of "ours" stored.
    EXPECT_EQ(install.preferences().getString(u"ref_audio_pins_by_project"_s),
              uR"({"ours":["recording:1","scripture:BSB","source:own"]})"_s);
}

} // namespace
} // namespace orvel
