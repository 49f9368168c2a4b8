/*
 * Drives the section that lists trust circles inside a test window and checks what it shows, how
 * it names people and which requests reach its holder. The fixture's callbacks only record: one
 * counts requests to add, the other two note what was to be removed or deleted. A test hands over
 * circles with setCircles, along with the user's own fingerprint, lets the window settle, and then
 * finds or clicks widgets by object name or visible text. Since no callback changes a circle, a
 * test can confirm a removal and go on to delete the same circle.
 */
#include "views/trust/trust_circles_section.h"

#include "l10n/display_text.h"
#include "l10n/locale_formats.h"
#include "support/time_zone.h"
#include "support/ui/test_window.h"
#include "utils/base64.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Builds a member whose exchange key has keyLength bytes before encoding. The default of 32 gives
// someone who can receive; the tests pass 31 for someone who cannot. The signing key keeps its 32
// bytes, so the exchange key alone makes the difference.
TrustMember member(const QString& name, const QString& fingerprint, qsizetype keyLength = 32) {
    return {.displayName = name,
            .publicSigningKey = encodeBase64(QByteArray(32, 's')),
            .publicExchangeKey = encodeBase64(QByteArray(keyLength, 'x')),
            .fingerprint = fingerprint,
            .addedAt = Timestamp::fromMilliseconds(1'740'816'900'000, Timestamp::Zone::local)};
}

// The warning as the section should show it. The name goes through isolated(), so the text matches
// only if the section wraps the name in the same way.
QString unusable(const QString& name) {
    return isolated(name) + u" cannot receive this. Remove them and add them again."_s;
}

class TrustCirclesSectionTest : public testing::Test {
protected:
    test::TestWindow window;
    int adds = 0;
    QStringList removed;
    QStringList deleted;
    // Stays below the window and the records: members are initialised in the order they are
    // declared, and this initialiser already calls window.show and hands out callbacks that write
    // to the others.
    TrustCirclesSection& section = window.show(new TrustCirclesSection(
        window.ui(),
        {.onAdd = [this] { ++adds; },
         .onRemoveMember =
             [this](const TrustCircle& circle, const TrustMember& who) {
                 // Circle and person are noted together, as in "team_1/B-B-B", so a removal from
                 // the wrong circle would show as well.
                 removed.append(circle.id + u'/' + who.fingerprint);
             },
         .onDeleteCircle = [this](const TrustCircle& circle) { deleted.append(circle.id); }}));

    // "Me" carries the fingerprint that the tests pass as the user's own, which leaves Bola and
    // Chidi as peers. Chidi's key of 31 bytes brings up the warning.
    const TrustCircle team{.id = u"team_1"_s,
                           .name = u"Team"_s,
                           .members = {member(u"Me"_s, u"Own"_s), member(u"Bola"_s, u"B-B-B"_s),
                                       member(u"Chidi"_s, u"C-C-C"_s, 31)}};
    // Holds the user alone, so it has members but no peer. It copies from team and must be
    // declared after it.
    const TrustCircle alone{
        .id = u"alone_1"_s, .name = u"Alone"_s, .members = {team.members.first()}};
};

TEST_F(TrustCirclesSectionTest, ListsThePeersAndWarnsOfThoseWhoCannotReceive) {
    section.setCircles({team, alone}, u"Own"_s);
    window.settle();
    EXPECT_TRUE(window.shows(u"PEOPLE YOU SEND TO"_s));
    // Three members less the user's own entry make two.
    EXPECT_TRUE(window.shows(u"2 people"_s));
    EXPECT_TRUE(window.shows(u"No one yet"_s));
    EXPECT_FALSE(window.tryFind(u"trust-member-Own"_s));
    EXPECT_TRUE(window.tryFind(u"trust-member-B-B-B"_s));
    EXPECT_TRUE(window.shows(unusable(u"Chidi"_s)));
    EXPECT_FALSE(window.shows(unusable(u"Bola"_s)));
    window.click(u"trust-circles-add"_s);
    EXPECT_EQ(adds, 1);

    // Each of the many "Remove" and "Delete" buttons tells a reader whom or what it takes away.
    EXPECT_EQ(window.find(u"trust-member-remove-B-B-B"_s).accessibleDescription(), u"Bola"_s);
    // The delete buttons share one accessible name, so they are gathered by it and told apart by
    // their descriptions. Comparing whole lists also proves one button per circle, in the order
    // given.
    QStringList circlesNamed;
    for (const QWidget* button : window.all<IconButton>()) {
        if (button->accessibleName() == window.l10n().deleteAction()) {
            circlesNamed.append(button->accessibleDescription());
        }
    }
    EXPECT_EQ(circlesNamed, (QStringList{u"Team"_s, u"Alone"_s}));
}

TEST_F(TrustCirclesSectionTest, AMemberWithoutANameLeavesNoEmptyLine) {
    TrustCircle nameless = team;
    nameless.members[1].displayName.clear();
    section.setCircles({team}, u"Own"_s);
    window.settle();
    // The height of the same row with its name is the measure: a blank line left in place of the
    // name would keep the row as tall.
    const int named = window.find(u"trust-member-B-B-B"_s).height();
    section.setCircles({nameless}, u"Own"_s);
    window.settle();
    EXPECT_LT(window.find(u"trust-member-B-B-B"_s).height(), named);
}

// A name comes from the other person's code: a line break or a reversing mark in it must not
// part the row or draw the name as another, and neither may it in the sentences that name them.
TEST_F(TrustCirclesSectionTest, ShowsAHandMadeNameOnOneLineAndTheRightWayRound) {
    TrustCircle crafted = team;
    // Chidi is chosen because his name appears both in his row and in the warning, so one crafted
    // name tests both places.
    crafted.members[2].displayName = u"\u202Eevil\u202C name\nsecond"_s;
    section.setCircles({crafted}, u"Own"_s);
    window.settle();
    EXPECT_TRUE(window.shows(u"evil name second"_s));
    EXPECT_TRUE(window.shows(unusable(u"evil name second"_s)));
    EXPECT_EQ(window.find(u"trust-member-remove-C-C-C"_s).accessibleDescription(),
              u"evil name second"_s);
}

TEST_F(TrustCirclesSectionTest, RemovesAndDeletesOnlyAfterYes) {
    section.setCircles({team}, u"Own"_s);
    window.settle();
    window.click(u"trust-member-remove-B-B-B"_s);
    ASSERT_TRUE(window.waitFor(u"Remove "_s + isolated(u"Bola"_s) + u"?"_s));
    window.click(u"No"_s);
    window.settle();
    EXPECT_TRUE(removed.isEmpty());
    window.click(u"trust-member-remove-B-B-B"_s);
    ASSERT_TRUE(window.waitFor(u"Remove "_s + isolated(u"Bola"_s) + u"?"_s));
    window.click(u"Yes"_s);
    // The whole list is compared, so this also proves that the earlier "No" added nothing and that
    // "Yes" reported the removal once.
    EXPECT_TRUE(test::waitUntil([&] { return removed == QStringList{u"team_1/B-B-B"_s}; }));

    window.click(u"Delete"_s);
    ASSERT_TRUE(window.waitFor(u"Delete "_s + isolated(u"Team"_s) + u"?"_s));
    // Going back from the question must count as a no.
    window.goBack();
    window.settle();
    EXPECT_TRUE(deleted.isEmpty());
    window.click(u"Delete"_s);
    ASSERT_TRUE(window.waitFor(u"Everyone in this circle will be removed."_s));
    window.click(u"Yes"_s);
    EXPECT_TRUE(test::waitUntil([&] { return deleted == QStringList{u"team_1"_s}; }));
}

// Whom to send to cannot be taken back without meeting again, so Enter pressed once more after
// opening the question answers no.
TEST_F(TrustCirclesSectionTest, EnterAloneRemovesNoOne) {
    section.setCircles({team}, u"Own"_s);
    window.settle();
    window.click(u"trust-member-remove-B-B-B"_s);
    ASSERT_TRUE(window.waitFor(u"Remove "_s + isolated(u"Bola"_s) + u"?"_s));
    window.press(Qt::Key_Return);
    // The question has to close, which shows that Enter answered it and was not merely ignored.
    ASSERT_TRUE(window.waitForGone(u"Remove "_s + isolated(u"Bola"_s) + u"?"_s));
    window.click(u"Delete"_s);
    ASSERT_TRUE(window.waitFor(u"Everyone in this circle will be removed."_s));
    window.press(Qt::Key_Return);
    ASSERT_TRUE(window.waitForGone(u"Everyone in this circle will be removed."_s));
    // Lets anything still pending run first, so that a late callback could not slip past the
    // checks below.
    window.settle();
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(deleted.isEmpty());
}

// A name in another script than the interface's must not turn the sentence that holds it around,
// and a person whose code carried no name is named by the fingerprint rather than by a gap.
TEST_F(TrustCirclesSectionTest, NamesEachPersonInASentenceThatReadsAsTheInterfaceDoes) {
    // Both peers have keys of 31 bytes, so the warning names each of them as well as the question
    // does.
    const TrustCircle others{.id = u"others_1"_s,
                             .name = u"فريق"_s,
                             .members = {team.members.first(), member(u"بولا"_s, u"B-B-B"_s, 31),
                                         member({}, u"C-C-C"_s, 31)}};
    section.setCircles({others}, u"Own"_s);
    window.settle();
    const AppLocalizations& l10n = window.l10n();
    const std::pair<QString, QString> people[] = {{u"بولا"_s, u"B-B-B"_s},
                                                  {u"C-C-C"_s, u"C-C-C"_s}};
    for (const auto& [name, fingerprint] : people) {
        const QString title = l10n.trustCirclesRemoveMemberTitle(isolated(name));
        EXPECT_TRUE(window.shows(unusable(name))) << fingerprint.toStdString();
        // The warning begins with the name, so an Arabic name left without isolation would set the
        // direction of the whole sentence.
        EXPECT_FALSE(unusable(name).isRightToLeft());
        window.click(u"trust-member-remove-"_s + fingerprint);
        ASSERT_TRUE(window.waitFor(title)) << fingerprint.toStdString();
        EXPECT_FALSE(title.isRightToLeft());
        window.click(u"No"_s);
        // The question must be gone before the next pass, which opens another and clicks a "No" of
        // its own.
        ASSERT_TRUE(window.waitForGone(title));
    }
    window.click(u"Delete"_s);
    EXPECT_TRUE(window.waitFor(l10n.trustCirclesDeleteCircleTitle(isolated(others.name))));
    window.goBack();
}

// A record may hold the time of adding in UTC; the day shown is the one it was where the user is.
TEST_F(TrustCirclesSectionTest, DatesEachMemberByTheLocalDay) {
    // POSIX zone names count hours west of UTC as positive, so the minus sign here means ahead of
    // UTC.
    const test::ScopedTimeZone tenHoursEast("UTC-10");

    // 1 March 2025, 23:30 in UTC: 2 March, 9:30 ten hours east.
    constexpr qint64 lateOnTheFirst = 1'740'871'800'000;
    TrustCircle circle = alone;
    for (const Timestamp::Zone held : {Timestamp::Zone::utc, Timestamp::Zone::local}) {
        circle.members = {team.members.first(), member(u"Bola"_s, u"B-B-B"_s)};
        // Both passes hold the same instant and differ only in the zone attached to it. Formatting
        // the UTC one as it is held would give 1 March.
        circle.members.last().addedAt = Timestamp::fromMilliseconds(lateOnTheFirst, held);
        section.setCircles({circle}, u"Own"_s);
        window.settle();
        const AppLocalizations& l10n = window.l10n();
        EXPECT_TRUE(window.shows(l10n.trustCirclesAddedOn(formatLocaleDate({2025, 3, 2}, l10n))))
            << (held == Timestamp::Zone::utc ? "held in UTC" : "held in local time");
    }
}

TEST_F(TrustCirclesSectionTest, WithoutAnOwnFingerprintOffersNothing) {
    // The team is handed over in full, yet without a fingerprint to mark the user's own entry
    // neither its people nor the add and delete buttons may appear.
    section.setCircles({team}, {});
    window.settle();
    EXPECT_FALSE(window.tryFind(u"trust-circles-add"_s));
    EXPECT_FALSE(window.tryFind(u"Delete"_s));
    EXPECT_FALSE(window.tryFind(u"trust-member-B-B-B"_s));

    section.setCircles({}, {});
    window.settle();
    EXPECT_TRUE(window.shows(u"You haven't added anyone yet"_s));
    EXPECT_FALSE(window.tryFind(u"Add someone"_s));

    // With a fingerprint the button to add someone is back, and the notice passed in changes the
    // wording for an empty list.
    section.setCircles({}, u"Own"_s, NoCirclesNotice::rePair);
    window.settle();
    EXPECT_TRUE(window.shows(u"Add your people again"_s));
    window.click(u"Add someone"_s);
    EXPECT_EQ(adds, 1);
}

TEST_F(TrustCirclesSectionTest, CirclesThatCouldNotBeReadAreNotShownAsNoOne) {
    // An empty list looks the same whether there are no circles or they could not be read, so the
    // notice has to tell the two apart. Adding someone stays possible.
    section.setCircles({}, u"Own"_s, NoCirclesNotice::unreadable);
    window.settle();
    EXPECT_TRUE(window.shows(window.l10n().welcomeNotReadyFailed()));
    EXPECT_FALSE(window.shows(u"You haven't added anyone yet"_s));
    window.click(u"trust-circles-add"_s);
    EXPECT_EQ(adds, 1);
}

} // namespace
} // namespace orvel
