/*
 * Takes two devices' worth of trust through the exchange sheet: a bad code, a good one, a new
 * circle, then the same person with a changed key. The circle service is made by the scene over
 * the app's secrets and shared by both sheets, so the second sheet meets the member that the first
 * one added. The last part shows the circles section on its own, first with that circle and then
 * with two notices for an empty list.
 */
#include "models/identity/fingerprint_words.h"
#include "models/identity/public_identity_code.h"
#include "providers/settings/settings_store.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/clock.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/trust/trust_circles_section.h"
#include "views/trust/trust_exchange_sheet.h"

namespace orvel::test {
namespace {

// Keys are 32 equal bytes: seed `b` gives a signing key of `b` and an exchange key of `c`. The
// fingerprint comes from the signing key alone, so changing the exchange key later leaves it as it
// was.
DeviceIdentity peerIdentity(const QString& name, char seed) {
    const QByteArray signing(32, seed);
    return {.displayName = name,
            .publicSigningKey = signing,
            .publicExchangeKey = QByteArray(32, char(seed + 1)),
            .fingerprint = deriveFingerprint(signing)};
}

// Builds the text code and parses it back, so the member has the same form as one entered by code.
// `value()` throws if the code does not parse.
TrustMember memberFor(const DeviceIdentity& identity, Timestamp addedAt) {
    return parsePublicIdentityCode(buildPublicIdentityTextCode(identity), addedAt).value();
}

const Scene trustExchange("trust", [](TestApp& app, const Shoot& shoot) {
    const AppScope& context = app.context();
    const bool arabic = app.state().settings().uiLanguage() == u"ar";
    // Has to come first: the sheet works with this identity, and the section below dereferences it
    // for its fingerprint.
    giveOwnIdentity(app);
    TrustCircleService circles(app.secrets, context.clock);
    await(circles.initialize());
    const DeviceIdentity bola = peerIdentity(arabic ? u"بولا"_s : u"Bola Adeyemi"_s, 'b');
    const DeviceIdentity chidi = peerIdentity(arabic ? u"تشيدي"_s : u"Chidi Okafor"_s, 'c');
    const Timestamp now = context.clock.now();

    // The sheet is not awaited yet, because the clicks below have to happen while it is open.
    // Awaiting it here would wait for an answer that nobody gives.
    auto sheet = showTrustExchangeSheet({.ui = context.ui,
                                         .identity = context.identity,
                                         .circles = circles,
                                         .delivery = context.translate.fileDelivery,
                                         .clock = context.clock});
    app->settle();
    shoot(u"trust-exchange-code"_s);
    app->click(app.l10n().copyAction());
    // Clears what copying may have put on the snack bar, so that it does not stand in later
    // pictures.
    context.ui.snackBars.clear();
    app->click(app.l10n().enterCode());
    app->fill(app->find(u"trust-exchange-code-field"_s), u"orvel:abc"_s);
    app->click(u"trust-exchange-enter-code-add"_s);
    app->settle();
    shoot(u"trust-exchange-invalid"_s);
    // The field still holds the refused text, and filling it puts the valid code in its place in
    // the same open sheet.
    app->fill(app->find(u"trust-exchange-code-field"_s), buildPublicIdentityTextCode(bola));
    app->click(u"trust-exchange-enter-code-add"_s);
    app->settle();
    shoot(u"trust-exchange-confirm"_s);
    app->click(app.l10n().addToCircle());
    // No circle exists yet, so the sheet asks for the name of a new one.
    std::ignore = app->find(u"trust-exchange-circle-name-field"_s);
    app->type(arabic ? u"فريق الترجمة"_s : u"Translation team"_s);
    app->settle();
    shoot(u"trust-exchange-new-circle"_s);
    app->click(app.l10n().yesButton());
    std::ignore = app->waitFor(u"trust-exchange-complete"_s);
    app->settle();
    shoot(u"trust-exchange-done"_s);
    app->click(app.l10n().doneButton());
    std::ignore = await(std::move(sheet));

    // The same person again, with other keys: the question starts on its cancel button.
    DeviceIdentity moved = bola;
    // Signing key and fingerprint stay the same, so the sheet can tell that this is Bola with
    // another exchange key.
    moved.publicExchangeKey = QByteArray(32, 'z');
    auto again = showTrustExchangeSheet({.ui = context.ui,
                                         .identity = context.identity,
                                         .circles = circles,
                                         .delivery = context.translate.fileDelivery,
                                         .clock = context.clock});
    app->click(app.l10n().enterCode());
    app->fill(app->find(u"trust-exchange-code-field"_s), buildPublicIdentityTextCode(moved));
    app->click(u"trust-exchange-enter-code-add"_s);
    app->click(app.l10n().addToCircle());
    std::ignore = app->waitFor(app.l10n().trustCirclesReplaceKeysAction());
    app->settle();
    shoot(u"trust-exchange-replace-keys"_s);
    // Return presses the focused cancel button, so the old keys stay; the sheet itself is then
    // left by going back.
    app->press(Qt::Key_Return);
    std::ignore = app->waitForGone(app.l10n().trustCirclesReplaceKeysAction());
    app->goBack();
    std::ignore = await(std::move(again));

    TrustMember unusable = memberFor(chidi, now);
    // One byte short of the 32 that the other keys have. It is set on the member directly, in
    // Base64, since the member holds its key as text.
    unusable.publicExchangeKey = encodeBase64(QByteArray(31, 'x'));
    // Needs the circle made through the first sheet, as `first()` requires a list that is not
    // empty.
    await(circles.addMember(circles.circles().first().id, unusable));
    auto* section = new TrustCirclesSection(context.ui, {});
    section->setCircles(circles.circles(), context.identity.identity()->fingerprint);
    app.show(new ScrollColumn({.padding = 16, .maxWidth = readingWidth}, {section}));
    app->settle();
    shoot(u"trust-circles-section"_s);

    // The empty list is handed to the view alone; the service still holds its circle. The notice
    // tells the section which reason to show.
    section->setCircles({}, context.identity.identity()->fingerprint, NoCirclesNotice::rePair);
    app->settle();
    shoot(u"trust-circles-re-pair"_s);

    section->setCircles({}, context.identity.identity()->fingerprint, NoCirclesNotice::unreadable);
    app->settle();
    shoot(u"trust-circles-unreadable"_s);
});

} // namespace
} // namespace orvel::test
