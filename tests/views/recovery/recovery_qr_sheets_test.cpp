/*
 * Checks both ends of carrying an identity over by a recovery code: the sheet that shows the code
 * as a QR with copy and share, and the sheet that takes a typed or pasted code and gives back its
 * payload. Each sheet is a coroutine. A test starts it, waits for its title, acts on the window
 * and only then awaits the result, since awaiting first would wait for a sheet that nobody closes.
 */
#include "views/recovery/recovery_qr_sheets.h"

#include "services/security/identity_service.h"
#include "support/delivery/delivery_rig.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/trust/qr_code_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

// The order of the members matters: the rig is built on the profile's folders, and the identity
// service on the rig's secrets and the clock. As members go in reverse order, the window goes
// before the services that its sheets work with.
class RecoveryCodeSheets : public testing::Test {
protected:
    test::TempProfile profile;
    test::DeliveryRig rig{profile.folders()};
    test::ManualClock clock;
    IdentityService identity{rig.secrets, clock};
    test::TestWindow window;

    [[nodiscard]] RecoveryQrDeps deps() { return {.ui = window.ui(), .delivery = rig.delivery}; }

    [[nodiscard]] QWidget& recoverButton() const { return window.find(u"recovery-code-recover"_s); }

    void fillCode(const QString& text) { window.fill(window.find(u"recovery-code-field"_s), text); }

    // The two seeds hold different bytes, so a code that swapped them on its way would not compare
    // equal.
    const RecoveryPayload payload{.signingSeed = QByteArray(32, 'a'),
                                  .exchangeSeed = QByteArray(32, 'b'),
                                  .displayName = u"Amina"_s};
};

TEST_F(RecoveryCodeSheets, ShowTheRecoveryCodeToCopyAndShare) {
    const DeviceIdentity own = await(identity.createIdentity(u"Amina"_s, u"en"_s));
    auto shown = showRecoveryQr(deps(), identity, &window.window);
    ASSERT_TRUE(window.waitFor(u"Recovery QR"_s));
    // The expected code is encoded here from the exported seed, apart from the sheet, so the QR is
    // held against the identity's real secrets.
    const QString code = encodeRecoveryCode(await(identity.exportSeed()));
    EXPECT_EQ(window.find<QrCodeView>().text(), code);
    EXPECT_GT(window.find<QrCodeView>().moduleCount(), 0);
    // The code restores the identity: a screen reader must not read it out.
    EXPECT_EQ(window.find<QrCodeView>().accessibleName(), u"Recovery QR"_s);
    EXPECT_TRUE(window.shows(own.fingerprint));

    // The clipboard is told that the code is a secret, so that its history keeps no copy.
    auto& copy = dynamic_cast<IconButton&>(window.find(u"Copy"_s));
    // The second round starts with the Check icon already showing and the old sentence cleared, so
    // the second click has to copy and say so again.
    for (int time = 0; time < 2; ++time) {
        window.ui().snackBars.clear();
        window.click(copy);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), code);
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(u"x-kde-passwordManagerHint"_s),
                  "secret"_ba);
        EXPECT_EQ(window.snackBarText(), u"Code copied"_s);
        EXPECT_EQ(copy.icon(), Icon::Check);
    }
    window.click(u"Share"_s);
    // Share is seen on the rig's own desktop clipboard, apart from the application's clipboard
    // that Copy fills, and has to mark the code as secret there too.
    EXPECT_EQ(rig.desktop.clipboard, code);
    EXPECT_TRUE(rig.desktop.isClipboardSecret);
    window.goBack();
    await(std::move(shown));
}

TEST_F(RecoveryCodeSheets, FitALongNamesCodeWhole) {
    // In UTF-8 this letter takes three bytes, so 5000 of them come to 15,000, while the largest QR
    // symbol holds 2,953 bytes. A module count above 0 shows that a code is drawn even so.
    RecoveryPayload named = payload;
    // Longer than any name an identity takes here, as an imported one may be.
    named.displayName = QString(5000, QChar(0x0E81));
    for (const QSize size : {QSize(360, 560), QSize(1100, 760)}) {
        window.resize(size.width(), size.height());
        // The payload is handed to the sheet directly, since no identity created here could carry
        // such a name.
        auto shown = showRecoveryQrSheet(deps(), u"fingerprint"_s, named);
        ASSERT_TRUE(window.waitFor(u"Recovery QR"_s));
        window.settle();
        const auto& qr = window.find<QrCodeView>();
        EXPECT_GT(qr.moduleCount(), 0) << "the panel shows a code";
        const QRect placed(qr.mapTo(&window.window, QPoint()), qr.size());
        EXPECT_EQ(qr.width(), qr.height()) << size.width();
        // Across the window whole; the sheet scrolls to what lies below.
        EXPECT_GE(placed.left(), 0) << size.width();
        EXPECT_LE(placed.right(), window.window.width()) << size.width();
        // Only the 1100 wide window gets here. In the 360 wide one the code may be drawn smaller
        // than its size hint, as long as it stays square and within the window.
        if (size.width() > 640) {
            EXPECT_EQ(qr.size(), qr.sizeHint()) << "a wide window has room for the whole code";
        }
        window.goBack();
        await(std::move(shown));
    }
}

TEST_F(RecoveryCodeSheets, SayWhenThereIsNoIdentity) {
    // No identity was created, so this ends by itself: no sheet opens that would have to be closed
    // first.
    await(showRecoveryQr(deps(), identity, &window.window));
    EXPECT_EQ(window.snackBarText(), u"No identity found on this device"_s);
}

TEST_F(RecoveryCodeSheets, TakeAPastedCodeAndRefuseAWrongOne) {
    auto sheet = showRecoveryQrImportSheet(window.ui());
    ASSERT_TRUE(window.waitFor(u"Recover identity"_s));
    EXPECT_FALSE(recoverButton().isEnabled());
    // The field takes the keyboard at once, and a reader calls it by what it takes.
    const auto& field = window.find<TextField>();
    // A widget is not its own ancestor, so this holds only when the focus is on an editor inside
    // the TextField.
    EXPECT_TRUE(field.isAncestorOf(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "nothing");
    const QAccessibleInterface& editor =
        *QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    EXPECT_EQ(editor.text(QAccessible::Name), u"Enter Code"_s);
    EXPECT_EQ(editor.text(QAccessible::Description), u"orvel-recovery..."_s);
    fillCode(u"   "_s);
    EXPECT_FALSE(recoverButton().isEnabled()) << "only spaces";

    // Any text but blanks enables the button; whether it is a code is judged only on the press.
    fillCode(u"abc"_s);
    window.click(recoverButton());
    EXPECT_TRUE(window.shows(u"Invalid code"_s));
    QGuiApplication::clipboard()->clear();
    window.click(u"Paste code here"_s);
    EXPECT_TRUE(window.shows(u"Invalid code"_s)) << "an empty clipboard changes nothing";
    EXPECT_EQ(window.find<TextField>().text(), u"abc"_s);
    fillCode(u"abcd"_s);
    EXPECT_FALSE(window.shows(u"Invalid code"_s)) << "typing ends the error";

    // The blanks and line breaks around the code have to be dropped, and the paste has to replace
    // the "abcd" in the field: added to it, the text would not decode to the payload.
    QGuiApplication::clipboard()->setText(u"  \n"_s + encodeRecoveryCode(payload) + u" \n"_s);
    window.click(u"Paste code here"_s);
    window.click(recoverButton());
    EXPECT_EQ(await(std::move(sheet)), payload);
}

TEST_F(RecoveryCodeSheets, TakeATypedCodeByTheKeyboardAlone) {
    // Nothing below clicks or looks up the field, so the typed code arrives only if the sheet gave
    // it the focus on opening.
    auto sheet = showRecoveryQrImportSheet(window.ui());
    ASSERT_TRUE(window.waitFor(u"Recover identity"_s));
    // No code holds a line break: Enter recovers, as on every sheet.
    window.type(encodeRecoveryCode(payload));
    window.press(Qt::Key_Return);
    EXPECT_EQ(await(std::move(sheet)), payload);
}

TEST_F(RecoveryCodeSheets, EndWithNothingWhenClosed) {
    auto sheet = showRecoveryQrImportSheet(window.ui());
    ASSERT_TRUE(window.waitFor(u"Recover identity"_s));
    // Text that was entered but not confirmed must not come back as an answer.
    fillCode(u"orvel-recovery:AAAA"_s);
    window.goBack();
    EXPECT_FALSE(await(std::move(sheet)));
}

// Both sheets close as every sheet with a heading does: by a button at the end of the title's line,
// not one above it by the handle.
TEST_F(RecoveryCodeSheets, CloseFromTheTitlesLine) {
    // Without an identity the first sheet would not open, and the wait for its title would fail.
    std::ignore = await(identity.createIdentity(u"Amina"_s, u"en"_s));
    // The coroutine is taken as auto because the two sheets end with different results; the caller
    // checks only the second one.
    const auto closesFromTitleLine = [this](const QString& title, auto shown) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_TRUE(window.waitFor(title));
        QWidget& heading = window.find(title);
        QWidget& close = window.find(u"Close"_s);
        const int headingMiddle = heading.mapToGlobal(heading.rect().center()).y();
        const QRect closeBox(close.mapToGlobal(QPoint()), close.size());
        // Only heights are compared: the middle of the title has to fall between the button's top
        // and bottom, which a button in a row above would miss.
        EXPECT_TRUE(closeBox.top() < headingMiddle && headingMiddle < closeBox.bottom());
        window.click(close);
        return await(std::move(shown));
    };
    closesFromTitleLine(u"Recovery QR"_s, showRecoveryQr(deps(), identity, &window.window));
    EXPECT_FALSE(
        closesFromTitleLine(u"Recover identity"_s, showRecoveryQrImportSheet(window.ui())));
}

} // namespace
} // namespace orvel
