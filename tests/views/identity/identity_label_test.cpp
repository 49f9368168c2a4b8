/*
 * Compares the text by which an identity label names an author with what the identity store knows
 * and the options say. The text is read as the accessible name, and the room taken as the size
 * hint. Further tests rename an author while the label is on show, and click through to the
 * fingerprint to copy it.
 */
#include "views/identity/identity_label.h"

#include "providers/identities/identity_store.h"
#include "support/app/test_app.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvel {
namespace {

const QString known = u"River-Lantern-Meadow"_s;

TEST(IdentityLabel, NamesOnlyAuthorsThatAreKnownAndVerified) {
    test::TestApp app;
    app.state().identities().addKnownIdentity(known, u"Ruth"_s);
    // This name is only the start of its own fingerprint and adds nothing to it, so the
    // fingerprint is expected alone.
    app.state().identities().addKnownIdentity(u"Short-Finger-Print"_s, u"Short-Finger"_s);
    // Names that other installs chose may hold anything.
    app.state().identities().addKnownIdentity(u"Bell-Line-Break"_s, u"Ru\u0007th\nBoaz"_s);
    // A control character and a line separator leave nothing to show, so the label falls back to
    // the fingerprint.
    app.state().identities().addKnownIdentity(u"Nothing-That-Shows"_s, u"\u0001\u2028"_s);
    // The name is wrapped in a right-to-left override and its end mark. Both must go, which leaves
    // the letters in their stored order, "hturR".
    app.state().identities().addKnownIdentity(u"Turned-Name-Around"_s, u"\u202EhturR\u202C"_s);
    // An imported author counts as not verified even where the name is known, and "unattributed"
    // is never shown as if it were a fingerprint.
    const std::pair<IdentityLabel::Options, QString> cases[] = {
        {{}, {}},
        {{.authorFingerprint = u"Short-Finger-Print"_s}, u"Short-Finger-Print"_s},
        {{.authorFingerprint = known}, u"Ruth · "_s + known},
        {{.authorFingerprint = known, .compact = true}, u"Ruth  "_s + known},
        {{.authorFingerprint = known, .imported = true}, u"Not verified · "_s + known},
        {{.authorFingerprint = u"Some-Other-Stranger"_s}, u"Some-Other-Stranger"_s},
        {{.authorFingerprint = u"Bell-Line-Break"_s}, u"Ruth Boaz · Bell-Line-Break"_s},
        {{.authorFingerprint = u"Nothing-That-Shows"_s}, u"Nothing-That-Shows"_s},
        {{.authorFingerprint = u"Turned-Name-Around"_s}, u"hturR · Turned-Name-Around"_s},
        {{.authorFingerprint = u"unattributed"_s, .imported = true}, u"Not verified"_s},
    };
    for (const auto& [options, text] : cases) {
        EXPECT_EQ(IdentityLabel(app.context(), options).accessibleName(), text);
    }
}

TEST(IdentityLabel, TakesNoRoomWithoutAnAuthorAndDrawsNoIconAtSizeZero) {
    test::TestApp app;
    IdentityLabel empty(app.context(), {});
    EXPECT_TRUE(empty.sizeHint().isEmpty()) << empty.sizeHint().width();

    for (const bool compact : {false, true}) {
        for (const QString& author : {known, u"unattributed"_s}) {
            IdentityLabel withIcon(app.context(),
                                   {.authorFingerprint = author, .compact = compact});
            IdentityLabel without(app.context(),
                                  {.authorFingerprint = author, .iconSize = 0, .compact = compact});
            // Both labels hold the same text, so the difference in width is the icon's share
            // alone: 15, whichever the mode or author.
            EXPECT_EQ(withIcon.sizeHint().width() - without.sizeHint().width(), 12 + 3) << author;
        }
    }
}

// A name in another script than the fingerprint's keeps its place before it: an Arabic name does
// not turn an English line around, which would put the fingerprint first.
TEST(IdentityLabel, KeepsANameOfAnotherScriptBeforeTheFingerprint) {
    test::TestApp app;
    app.state().identities().addKnownIdentity(known, u"بولا"_s);
    for (const bool compact : {false, true}) {
        IdentityLabel label(app.context(), {.authorFingerprint = known, .compact = compact});
        const auto* text = label.findChild<Label*>();
        ASSERT_TRUE(text);
        // The accessible name below starts with an Arabic letter and would itself read right to
        // left. The text that is drawn must therefore differ from it in something that settles the
        // direction.
        EXPECT_FALSE(text->text().isRightToLeft()) << compact;
        EXPECT_EQ(label.accessibleName(), u"بولا"_s + (compact ? u"  "_s : u" · "_s) + known);
    }
}

TEST(IdentityLabel, FollowsANewNameAndOpensTheFingerprintForCopying) {
    test::TestApp app;
    auto* label = new IdentityLabel(app.context(), {.authorFingerprint = known});
    app.show(boxed(centered(label)));
    // The name becomes known only after the label is on show, so the click below finds its text
    // only if the label follows the store.
    app.state().identities().addKnownIdentity(known, u"Ruth"_s);

    app->click(u"Ruth · "_s + known);
    EXPECT_TRUE(app->shows(u"Ruth"_s));
    app->click(known);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), known);
    EXPECT_EQ(app.snackBarText(), app.l10n().copiedToClipboard());
}

} // namespace
} // namespace orvel
