#include "views/trust/trust_exchange_sheet.h"

#include "l10n/display_text.h"
#include "models/identity/public_identity_code.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "support/delivery/delivery_rig.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "utils/base64.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/sheet_dismiss_header.h"
#include "views/trust/qr_code_view.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

class TrustExchangeSheetTest : public testing::Test {
protected:
    test::TempProfile profile;
    test::DeliveryRig rig{profile.folders()};
    test::ScriptedSecureStore peerSecrets;
    test::ManualClock clock;
    IdentityService identity{rig.secrets, clock};
    IdentityService peerIdentity{peerSecrets, clock};
    TrustCircleService circles{rig.secrets, clock};
    test::TestWindow window;

    DeviceIdentity own = await(identity.createIdentity(u"Me"_s, u"en"_s));
    DeviceIdentity peer = await(peerIdentity.createIdentity(u"Bola"_s, u"en"_s));
    QList<TrustMember> reported;

    QCoro::Task<std::optional<TrustMember>> open() {
        return showTrustExchangeSheet(
            {.ui = window.ui(),
             .identity = identity,
             .circles = circles,
             .delivery = rig.delivery,
             .clock = clock},
            [this](const TrustMember& member) { reported.append(member); });
    }

    /// Opens the sheet and waits until it shows.
    QCoro::Task<std::optional<TrustMember>> openShown() {
        auto sheet = open();
        EXPECT_TRUE(window.waitFor(u"Trust Exchange"_s));
        return sheet;
    }

    /// Leaves the sheet by going back, and expects it to name nobody.
    void leaveWithoutMember(QCoro::Task<std::optional<TrustMember>> sheet) {
        window.goBack();
        EXPECT_FALSE(await(std::move(sheet)));
    }

    /// The peer as a circle knows them from an older device, with other keys under the same
    /// fingerprint.
    [[nodiscard]] TrustMember peerWithOtherKeys() const {
        TrustMember stale =
            parsePublicIdentityCode(buildPublicIdentityTextCode(peer), clock.now()).value();
        stale.publicExchangeKey = encodeBase64(QByteArray(32, 'o'));
        return stale;
    }

    void enterCode(const QString& code) {
        window.click(window.l10n().enterCode());
        window.fill(window.find(u"trust-exchange-code-field"_s), code);
        window.click(u"trust-exchange-enter-code-add"_s);
    }

    /// Waits for what shows `text` to lie wholly within the sheet's scrolling rows.
    [[nodiscard]] bool comesIntoSight(const QString& text) const {
        const QWidget& rows = *window.find<Sheet>().scroller()->viewport();
        return test::waitUntil([&] {
            const QWidget* shown = window.tryFind(text);
            return shown &&
                   rows.rect().contains(QRect(shown->mapTo(&rows, QPoint()), shown->size()));
        });
    }

    [[nodiscard]] bool errorComesIntoSight() const { return comesIntoSight(u"Invalid code"_s); }

    [[nodiscard]] bool addEnabled() const {
        return window.find(u"trust-exchange-enter-code-add"_s).isEnabled();
    }
};

TEST_F(TrustExchangeSheetTest, ShowsTheOwnCodeAndCopiesIt) {
    auto sheet = openShown();
    EXPECT_EQ(window.find<QrCodeView>().text(), buildPublicIdentityQrPayload(own));
    EXPECT_EQ(window.find<QrCodeView>().accessibleName(), u"Show My QR"_s);
    EXPECT_TRUE(window.shows(own.fingerprint));
    window.click(u"Copy"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), buildPublicIdentityTextCode(own));
    EXPECT_EQ(window.snackBarText(), u"Code copied"_s);
    window.click(u"Share"_s);
    EXPECT_EQ(rig.desktop.clipboard, u"Me\n"_s + buildPublicIdentityTextCode(own));
    leaveWithoutMember(std::move(sheet));
}

/// How tall the ink of the first and of the last few inked columns of `image` is.
std::pair<int, int> inkAtTheEnds(const QImage& image) {
    const QRgb paper = image.pixel(0, 0);
    QList<int> heights;
    for (int x = 0; x < image.width(); ++x) {
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < qGray(paper) - 40) {
                top = std::min(top, y);
                bottom = y;
            }
        }
        if (bottom >= 0) {
            heights.append(bottom - top + 1);
        }
    }
    constexpr int columns = 3;
    if (heights.size() < 2 * columns) {
        return {0, 0};
    }
    const auto tallest = [](auto from, auto to) { return *std::max_element(from, to); };
    return {tallest(heights.cbegin(), heights.cbegin() + columns),
            tallest(heights.cend() - columns, heights.cend())};
}

// A code is Latin in every interface: in a mirrored window its hint must not show its dots at its
// start, and a reader still hears the hint as it is written, after the field's own name.
TEST_F(TrustExchangeSheetTest, TheCodeFieldShowsItsHintInOrderInAMirroredWindow) {
    window.localization.setLanguage(u"ar"_s);
    auto sheet = open();
    window.click(window.l10n().enterCode());
    window.settle();
    const auto& field = dynamic_cast<TextField&>(window.find(u"trust-exchange-code-field"_s));
    // The hint begins with "o" and ends with dots, which are lower than any letter.
    const auto [start, end] = inkAtTheEnds(field.textEdit()->viewport()->grab().toImage());
    EXPECT_GT(start, end) << "the dots follow the code";
    EXPECT_EQ(field.textEdit()->accessibleName(), window.l10n().enterCode());
    EXPECT_TRUE(field.textEdit()->accessibleDescription().startsWith(u"orvel:eyJ2IjoxLC..."_s))
        << field.textEdit()->accessibleDescription().toStdString();
    leaveWithoutMember(std::move(sheet));
}

// While a code is entered the field and its button stay in reach: the sheet shrinks less, and in a
// window too short to keep the button apart it scrolls with the rows.
TEST_F(TrustExchangeSheetTest, KeepsTheCodeAndItsButtonInReachAtEveryHeight) {
    window.resize(400, 1000);
    auto sheet = openShown();
    auto& exchange = window.find<Sheet>();
    QWidget& handle = *exchange.dismissHeader();
    EXPECT_EQ(exchange.shownHeight(), 700);

    window.click(window.l10n().enterCode());
    QWidget& add = window.find(u"trust-exchange-enter-code-add"_s);
    QWidget& field = window.find(u"trust-exchange-code-field"_s);
    window.click(field);
    ASSERT_TRUE(field.isAncestorOf(QApplication::focusWidget()));
    window.click(u"Trust Exchange"_s);
    EXPECT_FALSE(field.isAncestorOf(QApplication::focusWidget())) << "a click beside it unfocuses";
    window.drag(handle, {200, 10}, {200, 90});
    window.settle();
    EXPECT_EQ(exchange.shownHeight(), 620);
    EXPECT_FALSE(exchange.scroller()->isAncestorOf(&add)) << "the button stands beneath the rows";

    window.click(window.l10n().showMyQr());
    EXPECT_EQ(exchange.shownHeight(), 620);
    window.drag(handle, {200, 10}, {200, 210});
    window.settle();
    EXPECT_EQ(exchange.shownHeight(), 420) << "showing the own code, it shrinks further";

    // Shorter than the window asks to be, as a window manager may still make it.
    window.window.setMinimumSize(0, 0);
    window.resize(400, 300);
    window.click(window.l10n().enterCode());
    window.settle();
    EXPECT_EQ(exchange.shownHeight(), 126) << "a window this short keeps the least part of 0.4";
    EXPECT_TRUE(exchange.scroller()->isAncestorOf(&add));
    EXPECT_TRUE(add.isVisible());
    window.resize(400, 1000);
    window.settle();
    EXPECT_FALSE(exchange.scroller()->isAncestorOf(&add));
    EXPECT_TRUE(add.isVisible());
    leaveWithoutMember(std::move(sheet));
}

// However the error comes, and however short the sheet becomes after it, its line stays in sight
// rather than under the add button.
TEST_F(TrustExchangeSheetTest, KeepsTheCodeErrorInSightAsTheSheetShrinks) {
    window.resize(1100, 760);
    auto sheet = openShown();
    enterCode(u"orvel:abc"_s);
    ASSERT_TRUE(errorComesIntoSight());
    window.resize(360, 560);
    EXPECT_TRUE(errorComesIntoSight()) << "a narrower window";

    auto& exchange = window.find<Sheet>();
    window.fill(window.find(u"trust-exchange-code-field"_s), u"o"_s);
    ASSERT_TRUE(window.waitForGone(u"Invalid code"_s));
    exchange.scroller()->scrollTo(0, {});
    QGuiApplication::clipboard()->setText(QString(200'000, u'A'));
    window.click(window.l10n().pasteCodeHint());
    EXPECT_TRUE(errorComesIntoSight()) << "a paste refused without a tap on the button";

    exchange.scroller()->scrollTo(0, {});
    window.drag(*exchange.dismissHeader(), {180, 10}, {180, 40});
    EXPECT_TRUE(errorComesIntoSight()) << "a sheet dragged shorter";
    leaveWithoutMember(std::move(sheet));
}

// A reader who cannot see the sheet must hear why a code was refused, from the field itself, and
// reach every control of each state by the keyboard in order.
TEST_F(TrustExchangeSheetTest, AReaderHearsABadCodeAndReachesEveryControlInOrder) {
    window.resize(360, 560);
    auto sheet = openShown();
    auto& exchange = window.find<Sheet>();
    const auto faults = [&] {
        window.settle();
        test::AccessibleReading found = test::readAccessibly(exchange);
        return found.faults + test::tabbingFaults(window, exchange, found.reachable);
    };
    EXPECT_EQ(faults(), QStringList()) << "the own code";

    window.click(window.l10n().enterCode());
    auto& field = dynamic_cast<TextField&>(window.find(u"trust-exchange-code-field"_s));
    QAccessibleInterface& editor = *QAccessible::queryAccessibleInterface(field.textEdit());
    EXPECT_FALSE(editor.text(QAccessible::Description).contains(u"Invalid code"_s));
    window.fill(field, u"orvel:not-a-code"_s);
    field.textEdit()->setFocus();
    window.press(Qt::Key_Return); // A code is checked, not broken over two lines.
    ASSERT_TRUE(window.waitFor(u"Invalid code"_s));
    EXPECT_EQ(field.text(), u"orvel:not-a-code"_s);
    EXPECT_EQ(faults(), QStringList()) << "a bad code";
    // Round the sheet by Tab, which scrolls its rows, and back to the field with its error.
    window.press(Qt::Key_Tab);
    for (int step = 0; step < 12 && QApplication::focusWidget() != field.textEdit(); ++step) {
        window.press(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), field.textEdit());
    EXPECT_TRUE(errorComesIntoSight()) << "the field came back by Tab";
    EXPECT_TRUE(editor.text(QAccessible::Description).contains(u"Invalid code"_s))
        << editor.text(QAccessible::Description).toStdString();

    QGuiApplication::clipboard()->setText(QString(200'000, u'A'));
    field.textEdit()->setFocus();
    window.press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(window.waitFor(u"Invalid code"_s));
    EXPECT_EQ(faults(), QStringList()) << "a paste far too long";
    window.fill(field, u"o"_s);
    ASSERT_TRUE(window.waitForGone(u"Invalid code"_s));
    EXPECT_FALSE(editor.text(QAccessible::Description).contains(u"Invalid code"_s));
    leaveWithoutMember(std::move(sheet));
}

TEST_F(TrustExchangeSheetTest, AddsAPastedCodeToANewCircleWithTheOwnIdentityFirst) {
    window.resize(360, 560);
    auto sheet = openShown();
    window.click(window.l10n().enterCode());
    EXPECT_FALSE(addEnabled());
    window.fill(window.find(u"trust-exchange-code-field"_s), u"   "_s);
    EXPECT_FALSE(addEnabled());
    enterCode(u"orvel:not-a-code"_s);
    EXPECT_TRUE(window.waitFor(u"Invalid code"_s));
    EXPECT_TRUE(errorComesIntoSight()) << "the error is scrolled into sight";
    window.click(window.l10n().clearSearch());
    EXPECT_TRUE(window.waitForGone(u"Invalid code"_s));
    EXPECT_FALSE(addEnabled());

    const QString code = buildPublicIdentityTextCode(peer);
    // As pasted from a message, with the spaces and line break around it.
    QGuiApplication::clipboard()->setText(u"  ORVEL:"_s + code.mid(6) + u"\n"_s);
    window.click(window.l10n().pasteCodeHint());
    window.click(u"trust-exchange-enter-code-add"_s);
    ASSERT_TRUE(window.waitFor(u"Code verified — verify fingerprint aloud"_s));
    EXPECT_TRUE(window.shows(u"Bola"_s));
    EXPECT_TRUE(window.shows(peer.fingerprint));

    window.click(u"Add to Trust Circle"_s);
    ASSERT_TRUE(window.waitFor(u"New Circle"_s));
    // With a line separator, at which a layout would break the name.
    window.fill(window.find(u"trust-exchange-circle-name-field"_s), u" Team\u2028A "_s);
    window.click(u"Yes"_s);
    ASSERT_TRUE(window.waitFor(u"Member added to "_s + isolated(u"Team A"_s)));
    EXPECT_TRUE(
        window.shows(isolated(u"Bola"_s) +
                     u" can open what you send. They cannot send back until they add you."_s));
    ASSERT_EQ(circles.circles().size(), 1);
    const TrustCircle team = circles.circles().first();
    EXPECT_EQ(team.name, u"Team A"_s);
    ASSERT_EQ(team.members.size(), 2);
    EXPECT_EQ(team.members.at(0).fingerprint, own.fingerprint);
    EXPECT_EQ(team.members.at(1).publicExchangeKey, encodeBase64(peer.publicExchangeKey));
    ASSERT_EQ(reported.size(), 1);

    window.click(u"Done"_s);
    const auto member = await(std::move(sheet));
    ASSERT_TRUE(member);
    EXPECT_EQ(member->fingerprint, peer.fingerprint);
}

// With several circles, as a restored backup brings them, the person goes into the one chosen,
// and a picker closed without a choice adds them nowhere.
TEST_F(TrustExchangeSheetTest, AsksWhichCircleWhenThereAreSeveral) {
    await(circles.createCircle(u"Family"_s, own));
    const TrustCircle team = await(circles.createCircle(u"Team"_s, std::nullopt));
    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(peer));
    ASSERT_TRUE(window.waitFor(u"Code verified — verify fingerprint aloud"_s));

    window.click(window.l10n().addToCircle());
    ASSERT_TRUE(window.waitFor(u"Select Trust Circle"_s));
    EXPECT_TRUE(window.shows(u"1 member"_s));
    EXPECT_TRUE(window.shows(u"0 members"_s));
    window.goBack();
    ASSERT_TRUE(window.waitForGone(u"Select Trust Circle"_s));
    EXPECT_TRUE(window.shows(u"Code verified — verify fingerprint aloud"_s));
    EXPECT_TRUE(reported.isEmpty());

    window.click(window.l10n().addToCircle());
    ASSERT_TRUE(window.waitFor(u"Select Trust Circle"_s));
    window.click(u"Team"_s);
    ASSERT_TRUE(window.waitFor(u"Member added to "_s + isolated(u"Team"_s)));
    EXPECT_EQ(circles.circles().at(0).memberCount(), 1);
    ASSERT_EQ(circles.getCircle(team.id)->members.size(), 1);
    EXPECT_EQ(circles.getCircle(team.id)->members.first().fingerprint, peer.fingerprint);
    window.click(u"Done"_s);
    EXPECT_TRUE(await(std::move(sheet)));
}

// The header's close button stands first, but the keyboard comes first to what the sheet is for.
TEST_F(TrustExchangeSheetTest, TheFirstTabReachesTheModesAndTheCloseButtonComesJustBefore) {
    auto sheet = openShown();
    window.press(Qt::Key_Tab);
    using test::focusedName;
    EXPECT_EQ(focusedName(), window.l10n().showMyQr());
    window.press(Qt::Key_Backtab);
    EXPECT_EQ(focusedName(), window.l10n().closeButton());
    window.press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), window.l10n().showMyQr());
    leaveWithoutMember(std::move(sheet));
}

// By the keyboard alone: each step that replaces the one the user acted in takes the focus on,
// and the new circle's dialog answers Enter.
TEST_F(TrustExchangeSheetTest, TheKeyboardGoesOnIntoEachNextStep) {
    auto sheet = openShown();
    window.click(window.l10n().enterCode());
    window.fill(window.find(u"trust-exchange-code-field"_s), buildPublicIdentityTextCode(peer));
    window.find(u"trust-exchange-enter-code-add"_s).setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Return);
    ASSERT_TRUE(window.waitFor(u"Code verified — verify fingerprint aloud"_s));
    const auto focusedText = [] {
        const auto* button = qobject_cast<const Button*>(QApplication::focusWidget());
        return button ? button->text() : QString();
    };
    // On the main action, not on the button above it that would throw the verified code away.
    ASSERT_TRUE(test::waitUntil([&] { return focusedText() == u"Add to Trust Circle"_s; }))
        << focusedText().toStdString();
    window.press(Qt::Key_Return);
    ASSERT_TRUE(window.waitFor(u"New Circle"_s));
    window.type(u"Team\n"_s);
    ASSERT_TRUE(window.waitFor(u"Member added to "_s + isolated(u"Team"_s)));
    EXPECT_TRUE(test::waitUntil([&] {
        return QApplication::focusWidget() == &window.find(u"trust-exchange-show-my-code"_s);
    }));
    window.press(Qt::Key_Tab);
    EXPECT_EQ(focusedText(), u"Done"_s);
    window.press(Qt::Key_Return);
    EXPECT_TRUE(await(std::move(sheet)));
}

// The own code, shown again so that the peer can take it in turn, opens at its copy button, in
// sight below the code, rather than at a button hidden beneath the sheet's edge.
TEST_F(TrustExchangeSheetTest, ShowingTheOwnCodeAgainBringsItsCopyButtonIntoSight) {
    window.resize(760, 760);
    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(peer));
    window.click(window.l10n().addToCircle());
    ASSERT_TRUE(window.waitFor(u"New Circle"_s));
    window.type(u"Team\n"_s);
    ASSERT_TRUE(window.waitFor(u"trust-exchange-complete"_s));
    window.find(u"trust-exchange-show-my-code"_s).setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Return);
    const auto* copy = qobject_cast<const Button*>(QApplication::focusWidget());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(), window.l10n().copyAction());
    EXPECT_TRUE(comesIntoSight(window.l10n().copyAction()));
    window.goBack();
    EXPECT_TRUE(await(std::move(sheet)));
}

// Whether chosen by a click or by Space, the choice to enter a code puts the typing in its field.
TEST_F(TrustExchangeSheetTest, ChoosingToEnterACodeTypesIntoTheField) {
    auto sheet = openShown();
    window.click(window.l10n().enterCode());
    window.type(u"orvel:"_s);
    auto& field = dynamic_cast<TextField&>(window.find(u"trust-exchange-code-field"_s));
    EXPECT_EQ(field.text(), u"orvel:"_s);

    window.click(window.l10n().showMyQr());
    window.find(window.l10n().enterCode()).setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Space);
    window.type(u"x"_s);
    EXPECT_EQ(field.text(), u"orvel:x"_s);

    // Starting over from a verified code is choosing to type another.
    enterCode(buildPublicIdentityTextCode(peer));
    ASSERT_TRUE(window.waitFor(window.l10n().codeVerified()));
    window.click(window.l10n().enterCode());
    window.type(u"y"_s);
    EXPECT_EQ(field.text(), u"y"_s);
    leaveWithoutMember(std::move(sheet));
}

// A real code is a few hundred characters. Laying out a pasted book would hold the window for
// seconds, so the field refuses text far longer than any code, as it refuses any bad code.
TEST_F(TrustExchangeSheetTest, RefusesAPasteFarLongerThanAnyCodeAtOnce) {
    auto sheet = openShown();
    window.click(window.l10n().enterCode());
    auto& field = dynamic_cast<TextField&>(window.find(u"trust-exchange-code-field"_s));
    qsizetype longestHeld = 0;
    QObject::connect(&field, &TextField::textChanged, &field, [&](const QString& text) {
        longestHeld = std::max(longestHeld, text.size());
    });
    QGuiApplication::clipboard()->setText(QString(200'000, u'A'));
    const std::pair<const char*, std::function<void()>> pastes[] = {
        {"into the field",
         [&] {
             field.textEdit()->setFocus();
             window.press(Qt::Key_V, Qt::ControlModifier);
         }},
        {"by the paste button", [&] { window.click(window.l10n().pasteCodeHint()); }},
    };
    for (const auto& [how, paste] : pastes) {
        longestHeld = 0;
        paste();
        window.settle();
        EXPECT_LE(longestHeld, longestPublicIdentityCode + 1) << how;
        EXPECT_TRUE(window.waitFor(u"Invalid code"_s)) << how;
        EXPECT_EQ(field.text().size(), 0) << how;
        window.fill(field, u"o"_s);
        EXPECT_TRUE(window.waitForGone(u"Invalid code"_s)) << how;
        window.fill(field, QString());
    }
    enterCode(buildPublicIdentityTextCode(peer));
    EXPECT_TRUE(window.waitFor(u"Code verified — verify fingerprint aloud"_s));
    leaveWithoutMember(std::move(sheet));
}

// After a failed write the circles must not hold the member in memory only: a second try would
// then write nothing and claim success.
TEST_F(TrustExchangeSheetTest, AFailedAdditionStaysOnTheCodeAndCanBeTriedAgain) {
    await(circles.createCircle(u"Team"_s, own));
    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(peer));
    ASSERT_TRUE(window.waitFor(u"Add to Trust Circle"_s));

    rig.secrets.failingCalls = {u"write trust_circles"_s};
    window.click(u"Add to Trust Circle"_s);
    EXPECT_TRUE(test::waitUntil(
        [&] { return window.snackBarText() == u"Could not update. Please try again."_s; }));
    EXPECT_TRUE(window.shows(u"Code verified — verify fingerprint aloud"_s));
    EXPECT_FALSE(circles.circles().first().hasMember(peer.fingerprint));

    rig.secrets.failingCalls.clear();
    window.click(u"Add to Trust Circle"_s);
    ASSERT_TRUE(window.waitFor(u"Member added to "_s + isolated(u"Team"_s)));
    TrustCircleService reloaded(rig.secrets, clock);
    await(reloaded.initialize());
    EXPECT_TRUE(reloaded.circles().first().hasMember(peer.fingerprint));
    window.goBack();
    EXPECT_EQ(await(std::move(sheet))->fingerprint, peer.fingerprint);
}

// The name is whatever the other person's code says. However long it is, the words to compare
// aloud and the button that trusts them stay in sight.
TEST_F(TrustExchangeSheetTest, AHugeNameLeavesTheFingerprintInSight) {
    DeviceIdentity wordy = peer;
    wordy.displayName = QString(1500, u'W');
    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(wordy));
    ASSERT_TRUE(window.waitFor(u"Code verified — verify fingerprint aloud"_s));

    for (const QString& text : {peer.fingerprint, u"Add to Trust Circle"_s}) {
        EXPECT_TRUE(comesIntoSight(text)) << text.toStdString();
    }
    window.goBack();
    std::ignore = await(std::move(sheet));
}

TEST_F(TrustExchangeSheetTest, TakesNoSecondTapWhileTheAdditionIsStored) {
    await(circles.createCircle(u"Team"_s, own));
    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(peer));
    ASSERT_TRUE(window.waitFor(u"Add to Trust Circle"_s));

    rig.secrets.hanging = true;
    rig.secrets.calls.clear();
    window.click(u"Add to Trust Circle"_s);
    auto* add = dynamic_cast<Button*>(&window.find(u"Add to Trust Circle"_s));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isBusy());
    window.click(*add);
    EXPECT_EQ(rig.secrets.calls.filter(u"write trust_circles"_s).size(), 1);
    window.goBack();
    EXPECT_FALSE(await(std::move(sheet)).has_value());
}

// While the circle of a verified code is stored, which waits on the keychain, no other code may
// take its place: the person whose fingerprint was compared is the one added.
TEST_F(TrustExchangeSheetTest, KeepsTheVerifiedCodeWhileItsAdditionIsStored) {
    test::ScriptedSecureStore otherSecrets;
    IdentityService otherIdentity{otherSecrets, clock};
    const DeviceIdentity other = await(otherIdentity.createIdentity(u"Chidi"_s, u"en"_s));
    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(peer));
    window.click(u"Add to Trust Circle"_s);
    window.fill(window.find(u"trust-exchange-circle-name-field"_s), u"Team"_s);
    rig.secrets.hanging = true;
    window.click(u"Yes"_s);
    ASSERT_TRUE(window.waitForGone(u"New Circle"_s));

    window.click(u"Enter Code"_s);
    if (window.tryFind(u"trust-exchange-code-field"_s)) {
        enterCode(buildPublicIdentityTextCode(other));
    }
    rig.secrets.release();
    ASSERT_TRUE(window.waitFor(u"Member added to "_s + isolated(u"Team"_s)));
    ASSERT_EQ(circles.circles().size(), 1);
    QStringList members;
    const TrustCircle team = circles.circles().first();
    for (const TrustMember& member : team.members) {
        members.append(member.fingerprint);
    }
    EXPECT_EQ(members, QStringList({own.fingerprint, peer.fingerprint}));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().fingerprint, peer.fingerprint);
    window.goBack();
    std::ignore = await(std::move(sheet));
}

// A name of marks that show nothing makes no circle, and "Yes" is not offered for it: the sheet
// stays on the verified code.
TEST_F(TrustExchangeSheetTest, MakesNoCircleWhoseNameShowsNothing) {
    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(peer));
    window.click(u"Add to Trust Circle"_s);
    const QWidget& yes = window.find(u"Yes"_s);
    EXPECT_FALSE(yes.isEnabled());
    window.fill(window.find(u"trust-exchange-circle-name-field"_s), u"T"_s);
    EXPECT_TRUE(yes.isEnabled());
    window.fill(window.find(u"trust-exchange-circle-name-field"_s), u" \u200F\u200B\u2066 "_s);
    EXPECT_FALSE(yes.isEnabled());
    window.press(Qt::Key_Return);
    EXPECT_TRUE(window.shows(u"New Circle"_s));
    window.click(u"No"_s);
    ASSERT_TRUE(window.waitForGone(u"New Circle"_s));
    EXPECT_TRUE(window.shows(u"Add to Trust Circle"_s));
    EXPECT_TRUE(circles.circles().isEmpty());
    EXPECT_TRUE(reported.isEmpty());
    leaveWithoutMember(std::move(sheet));
}

TEST_F(TrustExchangeSheetTest, AsksBeforeReplacingTheKeysOfAKnownFingerprint) {
    TrustMember stale = peerWithOtherKeys();
    stale.displayName = u"Bola (old phone)"_s;
    const TrustCircle one = await(circles.createCircle(u"One"_s, own));
    const TrustCircle two = await(circles.createCircle(u"Two"_s, own));
    await(circles.addMember(one.id, stale));
    await(circles.addMember(two.id, stale));

    const QString oldName = isolated(stale.displayName);

    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(peer));
    window.click(u"Add to Trust Circle"_s);
    ASSERT_TRUE(window.waitFor(u"Different keys for "_s + oldName));
    window.click(u"Cancel"_s);
    EXPECT_TRUE(window.waitFor(u"Code verified — verify fingerprint aloud"_s));
    EXPECT_EQ(circles.circles().first().members.at(1).publicExchangeKey, stale.publicExchangeKey);

    // A replacement that the store refuses is said where the keyboard is, as an alert.
    window.click(u"Add to Trust Circle"_s);
    ASSERT_TRUE(window.waitFor(u"Different keys for "_s + oldName));
    rig.secrets.failingCalls = {u"write trust_circles"_s};
    window.click(u"Replace"_s);
    ASSERT_TRUE(window.waitFor(window.l10n().trustCirclesChangeFailed()));
    EXPECT_EQ(test::alertsShown(window.window),
              QStringList{window.l10n().trustCirclesChangeFailed()});
    rig.secrets.failingCalls.clear();

    window.click(u"Add to Trust Circle"_s);
    ASSERT_TRUE(window.waitFor(u"Different keys for "_s + oldName));
    window.click(u"Replace"_s);
    ASSERT_TRUE(window.waitFor(u"Replaced keys for "_s + oldName + u" in: "_s + isolated(u"One"_s) +
                               u", "_s + isolated(u"Two"_s)));
    for (const TrustCircle& circle : circles.circles()) {
        EXPECT_EQ(circle.members.at(1).publicExchangeKey, encodeBase64(peer.publicExchangeKey));
        EXPECT_EQ(circle.members.at(1).displayName, u"Bola (old phone)"_s);
    }

    window.click(u"trust-exchange-show-my-code"_s);
    EXPECT_TRUE(window.waitFor(window.l10n().showMyQr()));
    window.goBack();
    const auto member = await(std::move(sheet));
    ASSERT_TRUE(member);
    EXPECT_EQ(member->displayName, u"Bola (old phone)"_s);
}

// Keys that differ from the known ones may be another device's under a known name. Enter, pressed
// on from the steps before, must not trust them: the question starts on its cancel button.
TEST_F(TrustExchangeSheetTest, EnterAloneNeverReplacesTheKeysOfAKnownFingerprint) {
    const TrustMember stale = peerWithOtherKeys();
    const TrustCircle circle = await(circles.createCircle(u"One"_s, own));
    await(circles.addMember(circle.id, stale));

    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(peer));
    ASSERT_TRUE(window.waitFor(u"Code verified — verify fingerprint aloud"_s));
    window.find(u"Add to Trust Circle"_s).setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Return);
    ASSERT_TRUE(window.waitFor(u"Different keys for "_s + isolated(stale.displayName)));
    ASSERT_TRUE(test::waitUntil([] {
        const auto* button = qobject_cast<const Button*>(QApplication::focusWidget());
        return button && button->text() == u"Cancel"_s;
    }));
    window.press(Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return !window.tryFind(u"Replace"_s); }));
    EXPECT_EQ(circles.circles().first().members.at(1).publicExchangeKey, stale.publicExchangeKey);
    EXPECT_TRUE(reported.isEmpty());
    leaveWithoutMember(std::move(sheet));
}

// The sheet's own list may never have been read, as when the store could not be read before: the
// known person's other keys are asked about all the same.
TEST_F(TrustExchangeSheetTest, AsksAboutOtherKeysThatOnlyTheStoreKnows) {
    const TrustMember stale = peerWithOtherKeys();
    TrustCircleService elsewhere(rig.secrets, clock);
    const TrustCircle circle = await(elsewhere.createCircle(u"One"_s, own));
    await(elsewhere.addMember(circle.id, stale));
    ASSERT_TRUE(circles.circles().isEmpty());

    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(peer));
    window.click(u"Add to Trust Circle"_s);
    ASSERT_TRUE(window.waitFor(u"Different keys for "_s + isolated(stale.displayName)));
    EXPECT_FALSE(window.tryFind(u"New Circle"_s));
    window.click(u"Cancel"_s);
    leaveWithoutMember(std::move(sheet));
    EXPECT_EQ(circles.circles().size(), 1);
}

// A peer whose name is written in another script than the interface's must not turn the sentences
// that name them around: an English sentence that begins with an Arabic name still reads from the
// left, its full stop at its end.
TEST_F(TrustExchangeSheetTest, NamesAPeerOfAnotherScriptWithoutTurningTheSentenceAround) {
    DeviceIdentity arabic = peer;
    arabic.displayName = u"بولا"_s;
    const TrustCircle team = await(circles.createCircle(u"فريق"_s, own));
    auto sheet = openShown();
    enterCode(buildPublicIdentityTextCode(arabic));
    window.click(u"Add to Trust Circle"_s);
    const AppLocalizations& l10n = window.l10n();
    const QString added = l10n.memberAdded(isolated(team.name));
    const QString note = l10n.trustExchangeNeedTheirHalf(isolated(arabic.displayName));
    ASSERT_TRUE(window.waitFor(added));
    EXPECT_TRUE(window.shows(note));
    for (const QString& sentence : {added, note}) {
        EXPECT_FALSE(sentence.isRightToLeft()) << sentence.toStdString();
    }
    window.click(u"Done"_s);
    EXPECT_TRUE(await(std::move(sheet)));
}

} // namespace
} // namespace orvel
