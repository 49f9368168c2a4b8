/*
 * Checks what a list of takes shows and allows: the actions that a standing gives, the labels of
 * the entries, and the wording of headings, source names and status tooltips. Where the list
 * itself is tested, a project, a selected passage and some takes are put into a fresh TestInstall
 * and the entries are read back from its state. The remaining checks call the formatting functions
 * directly on records built by hand.
 */
#include "l10n/app_localizations.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "services/translate/take_list.h"
#include "support/hostile_texts.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Turns the granted rights into one string, in the order of the table, so that a case can compare
// a whole TakePermissions at once. With only remove and publish set it gives "remove publish", and
// with nothing set an empty string.
QString offered(const TakePermissions& may) {
    const std::pair<bool, const char*> rights[] = {
        {may.remove, "remove"},       {may.editAudio, "audio"},     {may.editDetails, "details"},
        {may.pickWorkflow, "status"}, {may.openInRefine, "refine"}, {may.swipeToRefine, "swipe"},
        {may.copyToMine, "copy"},     {may.publish, "publish"}};
    QStringList names;
    for (const auto& [given, name] : rights) {
        if (given) {
            names.append(QString::fromLatin1(name));
        }
    }
    return names.join(u' ');
}

TEST(TakePermissions, FollowAuthorCoordinatorProjectAndCollection) {
    using enum BundleType;
    // An own take is not offered for copying, and a coordinator gains status and publish on
    // someone else's take. The bundle type and the collection view cut this down again: a
    // coordinator's own take in a collection view keeps only refine.
    const std::pair<TakeStanding, QString> cases[] = {
        {{.isOwn = true}, u"remove audio details status refine swipe"_s},
        {{}, u"refine swipe copy"_s},
        {{.isCoordinator = true}, u"status refine swipe copy publish"_s},
        {{.bundleType = refine}, u"refine swipe"_s},
        {{.bundleType = backTranslation}, u"details swipe"_s},
        {{.isOwn = true, .isCoordinator = true, .bundleType = backTranslation},
         u"details status swipe"_s},
        {{.isOwn = true, .isCoordinator = true, .inCollectionView = true}, u"refine"_s}};
    for (const auto& [standing, expected] : cases) {
        EXPECT_EQ(offered(takePermissionsFor(standing)), expected);
    }
}

TEST(TakeList, NumbersOnlyLiveTakesAndNamesOtherPassages) {
    test::TestInstall install;
    install->projects().createProject(test::makeProject());
    install->selection().selectPericope(test::makePericope());
    for (const QString& id : {u"a"_s, u"b"_s, u"c"_s}) {
        install.addTake(test::makeTake(id));
    }
    install.addTake(test::makeTake(u"d"_s, u"custom-1"_s));
    install->takes().renameRecording(u"a"_s, u"Intro"_s);
    install->takes().softDeleteRecording(u"c"_s);

    QStringList shown;
    for (const TakeListEntry& entry : takeListEntries(install.state(), {})) {
        // Eleven characters are just enough for "Mine · John", so the rest of the source label
        // does not matter here.
        shown.append(entry.takeLabel + u'|' + entry.sourceLabel.left(11));
    }
    // The soft-deleted c stays in the list with an empty label and uses up no number, so d becomes
    // Recording 3. The renamed a still counts, which makes b Recording 2.
    EXPECT_EQ(shown,
              (QStringList{u"Intro|"_s, u"Recording 2|"_s, u"|"_s, u"Recording 3|Mine · John"_s}));
}

TEST(TakeList, ABlankNameReceivedWithATakeCountsAsNone) {
    test::TestInstall install;
    install->projects().createProject(test::makeProject());
    install->selection().selectPericope(test::makePericope());
    const std::pair<QString, std::optional<QString>> names[] = {
        {u"a"_s, u""_s}, {u"b"_s, u"  "_s}, {u"c"_s, u" Intro"_s}, {u"d"_s, std::nullopt}};
    for (const auto& [id, name] : names) {
        TranslationRecording take = test::makeTake(id);
        take.label = name;
        install.addTake(take);
    }

    QStringList shown;
    for (const TakeListEntry& entry : takeListEntries(install.state(), {})) {
        shown.append(entry.takeLabel);
    }
    // Empty, blank and absent names fall back to the take's number, while " Intro" is kept with
    // its leading space. The named third take still counts, so the last one is Recording 4.
    EXPECT_EQ(shown,
              (QStringList{u"Recording 1"_s, u"Recording 2"_s, u" Intro"_s, u"Recording 4"_s}));
}

TEST(TakeList, ASourceWithoutAReferenceIsNamedByItsOrigin) {
    EXPECT_EQ(takeSourceLabel({.pericopeId = u"bsb-4"_s}, u"en"_s), u"BSB passage"_s);
    EXPECT_EQ(takeSourceLabel({.pericopeId = u"other"_s}, u"en"_s), u"other"_s);
    // The override and the control character vanish and the line break becomes a space, so an id
    // that stands in for a name stays on one line.
    EXPECT_EQ(takeSourceLabel({.pericopeId = u"\u202Eother\npassage\u0007"_s}, u"en"_s),
              u"other passage"_s);
}

TEST(TakeList, TheStatusTooltipNamesWhoChangedIt) {
    TakeListEntry entry;
    // An entry without a changer shows the status alone, with no dash after it.
    EXPECT_EQ(statusPillTooltip(entry, {}), u"Draft"_s);
    entry.take.status = RecordingStatus::refined;
    entry.statusChanger = u"Amina · a-b-c"_s;
    EXPECT_EQ(statusPillTooltip(entry, {}), u"Refined — Amina · a-b-c"_s);
}

TEST(TakeList, AnotherInstallsTitleAndNameShowAsOneRunOnOneLine) {
    Pericope passage = test::makePericope();
    passage.title = u"Plain"_s;
    // Taken with a plain title, as the measure for the loop: the subtitle must stay the same
    // whatever the title holds.
    const QString reference = passageHeading(passage, 0, {}).subtitle;
    const QString fingerprint = u"ab12-cd34"_s;
    TranslationRecording take = test::makeTake();
    take.status = RecordingStatus::refined;
    take.statusChangedBy = u'\u202E' + fingerprint;
    for (const auto& [what, sent, shown] : test::hostileTexts()) {
        passage.title = sent;
        const PassageHeading heading = passageHeading(passage, 0, {});
        EXPECT_EQ(heading.title, test::isolatedRun(shown)) << what;
        EXPECT_EQ(heading.subtitle, reference) << what;

        test::TestInstall install;
        install->projects().createProject(test::makeProject());
        // The identity is filed under the same string as statusChangedBy, override included, so
        // that the name can be found for the take.
        install->identities().mergeKnownIdentities({{take.statusChangedBy, sent}});
        install->selection().selectPericope(passage);
        install.addTake(take);
        EXPECT_EQ(takeListEntries(install.state(), {}).value(0).statusChanger,
                  test::isolatedRun(shown) + u" · "_s + test::isolatedRun(fingerprint))
            << what;
    }
}

TEST(TakeList, TheHeadingSaysTheReferenceOnce) {
    // Without a title the subtitle leaves the reference out. A count of 0 adds nothing, so the
    // subtitle is then empty, and a count of 1 takes the singular.
    Pericope passage{.book = u"Mark"_s, .reference = u"1:1"_s};
    EXPECT_EQ(passageHeading(passage, 0, {}).subtitle, QString());
    EXPECT_EQ(passageHeading(passage, 1, {}).subtitle, u"1 recording"_s);
    passage.title = u"The beginning"_s;
    EXPECT_EQ(passageHeading(passage, 2, {}).subtitle, u"Mark 1:1  ·  2 recordings"_s);
    // A title that would show nothing gives way to the reference.
    passage.title = u"\u200F\u2067\u200B\u2069"_s;
    EXPECT_EQ(passageHeading(passage, 2, {}).title, u"Mark 1:1"_s);
    EXPECT_EQ(passageHeading(passage, 2, {}).subtitle, u"2 recordings"_s);
}

} // namespace
} // namespace orvel
