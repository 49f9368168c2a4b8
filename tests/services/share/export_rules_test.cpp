/*
 * Checks how the message about members with unusable keys writes their names, and which trust
 * circle is picked after someone is added. Both run on plain values, without an install. Expected
 * messages are built from the localized texts themselves, so a reworded translation breaks nothing
 * here; the circle cases go through one loop as a table.
 */
#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "services/share/export_rules.h"
#include "services/share/share_exports.h"
#include "utils/base64.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Without `canReceive` the exchange key stays empty, which makes a member nothing can be encrypted
// for.
TrustMember member(const QString& fingerprint, bool canReceive = true) {
    return {.publicExchangeKey = canReceive ? encodeBase64(QByteArray(32, 'k')) : QString(),
            .fingerprint = fingerprint};
}

TEST(UnusableMembersMessage, NamesEachPersonOnOneLineAsTheCirclesDo) {
    const AppLocalizations l10n;
    // U+202E would turn the text after it around; it is dropped, and each name is wrapped in
    // isolates so it can't disturb its neighbours.
    const QList<TrustMember> members{{.displayName = u"\u202EnnA"_s, .fingerprint = u"a"_s},
                                     {.displayName = u"Ben"_s, .fingerprint = u"b"_s}};
    EXPECT_EQ(ShareExports::unusableMembersMessage(l10n, members),
              l10n.trustCirclesMemberUnusableKeys(u"\u2068nnA\u2069"_s + l10n.listSeparator() +
                                                  u"\u2068Ben\u2069"_s));
    // A name on several lines stays on one, and one that shows nothing gives way to the
    // fingerprint, as in the circles.
    const QList<TrustMember> odd{{.displayName = u"Cy\nDe"_s, .fingerprint = u"c"_s},
                                 {.displayName = u"\u202E"_s, .fingerprint = u"Eagle-Fox-Oak"_s},
                                 {}};
    EXPECT_EQ(ShareExports::unusableMembersMessage(l10n, odd),
              l10n.trustCirclesMemberUnusableKeys(
                  QStringList{u"\u2068Cy De\u2069"_s, u"\u2068Eagle-Fox-Oak\u2069"_s,
                              isolated(l10n.trustCirclesUnnamedMember())}
                      .join(l10n.listSeparator())));
}

TEST(ExportRules, OnceSomeoneIsAddedTheBundleGoesToACircleThatReachesAPeer) {
    const DeviceIdentity me{.fingerprint = u"me"_s};
    const TrustCircle alone{.id = u"alone"_s, .members = {member(u"me"_s)}};
    const TrustCircle team{.id = u"team"_s, .members = {member(u"ann"_s)}};
    const TrustCircle withBen{.id = u"ben"_s, .members = {member(u"ann"_s), member(u"ben"_s)}};
    const TrustCircle mute{.id = u"mute"_s, .members = {member(u"cy"_s, false)}};
    struct Case {
        std::optional<TrustCircle> current;
        QList<TrustCircle> circles;
        std::optional<TrustMember> added;
        QString chosen;
    };
    // In turn: a current circle that reaches a peer stays; with no one added, even `alone` stays;
    // otherwise the circle holding the new person wins over an earlier one; `mute` is passed over
    // as cy has no key; and with no reachable peer there is no circle.
    const Case cases[] = {
        {team, {alone, withBen}, member(u"ben"_s), u"team"_s},
        {alone, {team, withBen}, std::nullopt, u"alone"_s},
        {alone, {alone, team, withBen}, member(u"ben"_s), u"ben"_s},
        {alone, {mute, team, withBen}, member(u"cy"_s, false), u"team"_s},
        {std::nullopt, {alone, mute}, member(u"cy"_s, false), QString()},
    };
    for (const auto& [current, circles, added, chosen] : cases) {
        const auto circle = circleAfterAdding(current, circles, added, me);
        EXPECT_EQ(circle ? circle->id : QString(), chosen) << chosen.toStdString();
    }
}

} // namespace
} // namespace orvel
