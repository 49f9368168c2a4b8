/*
 * Builds the two sheets through which a recovery code leaves and enters the app, and the
 * coroutines that open them. On the way out, showRecoveryQr takes the loaded identity, awaits its
 * exported seeds and hands the payload on to be encoded and shown until the sheet closes. On the
 * way in, the import sheet decodes the text of its field and finishes with the payload, which the
 * awaiting coroutine gets as an optional. The import sheet keeps its error, its recover button and
 * its remembered text in step through a single refresh.
 */
#include "views/recovery/recovery_qr_sheets.h"

#include "services/file_delivery/file_delivery.h"
#include "services/security/identity_service.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/trust/qr_code_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcRecoveryQr, "orvel.recovery.qr")

constexpr SheetHeights qrHeights{
    .opening = 0.75, .least = 0.45, .most = 0.9, .opensToContent = true};
constexpr SheetHeights importHeights{.opening = 0.7, .least = 0.45, .most = 0.9};
constexpr int qrSide = 220;
constexpr int squareButtonSide = 56;
constexpr double squareButtonRadius = 16;
constexpr int fingerprintSpacing = 2;

/// The identity's recovery code, to be scanned, copied or shared. It holds the seeds.
class RecoveryQrSheet final : public Sheet {
public:
    // The QR view, the copy button and the share button all work from the one string given here,
    // so what is scanned is also what is copied or shared.
    RecoveryQrSheet(const RecoveryQrDeps& deps, const QString& fingerprint, const QString& code)
        : Sheet(deps.ui, SheetOptions{.icon = Icon::QrCode, .spacing = 16, .heights = qrHeights}),
          _delivery(deps.delivery),
          _code(code) {
        addCloseTitleAction();
        _qr->setText(code);
        _qr->setAccessibleName(deps.ui.l10n().recoveryQrTitle());
        _fingerprint->setText(fingerprint);
        _copy = new IconButton({.icon = Icon::ContentCopy,
                                .kind = ButtonKind::Outlined,
                                .size = squareButtonSide,
                                .radius = squareButtonRadius,
                                .onTap = [this] { copyCode(); }});
        _share = new IconButton({.icon = Icon::Share,
                                 .kind = ButtonKind::Filled,
                                 .size = squareButtonSide,
                                 .radius = squareButtonRadius,
                                 .onTap = [this] { shareCode(); }});
        add(_hint);
        add(aligned(Align::Center, _qr));
        add(card(row({.spacing = 12, .justify = Align::Center},
                     {iconView(Icon::Fingerprint, 24, colors::primary), _fingerprint})));
        add(_shareHint);
        // Beneath the rows, so that a short window never hides them.
        footer().add(
            padded({24, 8, 24, 16}, aligned(Align::Center, row({.spacing = 16}, {_copy, _share}))));
        // Registered after both buttons are made, since the callback uses them.
        ui().onLanguage(this, [this](const AppLocalizations& l10n) {
            setTitle(l10n.recoveryQrTitle());
            setAccessibleName(l10n.recoveryQrTitle());
            _hint->setText(l10n.recoveryQrHint());
            _shareHint->setText(l10n.shareYourCode());
            _copy->setTooltip(l10n.copyAction());
            _share->setTooltip(l10n.shareAction());
        });
    }

private:
    // The check mark is not taken back while the sheet lives; a further tap copies the same code
    // again.
    void copyCode() {
        copySecretToClipboard(ui(), _code, ui().l10n().codeCopied());
        _copy->setIcon(Icon::Check);
    }

    void shareCode() {
        _delivery.shareSecretOrCopy(*deliveryViewFor(ui(), this), _code, ui().l10n().codeCopied());
    }

    // Only a reference is kept, so the delivery service has to outlive the sheet.
    FileDelivery& _delivery;
    QString _code;
    Label* _hint = label({}, type::bodyMedium.colored(colors::outline));
    QrCodeView* _qr = new QrCodeView(qrSide);
    Label* _fingerprint = new Label(
        {.style = type::titleMedium.bold().spaced(fingerprintSpacing), .align = TextAlign::Center});
    Label* _shareHint = new Label({.style = type::bodySmall, .align = TextAlign::Center});
    IconButton* _copy = nullptr;
    IconButton* _share = nullptr;
};

/// Takes a recovery code by paste or by typing; closes with its payload.
class RecoveryCodeImportSheet final : public Sheet {
public:
    explicit RecoveryCodeImportSheet(const Ui& ui)
        : Sheet(ui, SheetOptions{.icon = Icon::Restore, .spacing = 16, .heights = importHeights}) {
        // The handler looks up _field when tapped, so this button can be made before the field
        // exists.
        _paste = new Button({.icon = Icon::ContentPaste,
                             .kind = ButtonKind::Outlined,
                             .fullWidth = true,
                             .onTap = [this] { pasteFromClipboard(); }});
        addCloseTitleAction();
        // A code wraps, but never holds a line break: Enter recovers, as on every sheet. One
        // beyond the longest code, so that a longer paste is cut, cheaply, to a text that reads
        // as a bad code.
        _field = new TextField({.hint = u"orvel-recovery..."_s,
                                .maxLines = 3,
                                .enterSubmits = true,
                                .breaksAnywhere = true,
                                .maxLength = int(longestRecoveryCode) + 1,
                                .clearable = true,
                                .autofocus = true,
                                .onChanged = [this](const QString&) { clearError(); }});
        _field->setObjectName(u"recovery-code-field"_s);
        // The clear button changes the text too, and ends the error like typing does.
        connect(_field, &TextField::textChanged, this, [this] { refresh(); });
        _recover =
            new Button({.icon = Icon::Shield, .fullWidth = true, .onTap = [this] { submit(); }});
        _recover->setObjectName(u"recovery-code-recover"_s);
        add(_hint);
        add(_paste);
        add(_field);
        footer().add(padded({24, 8, 24, 16}, _recover));
        setPrimaryAction(_recover);
        // Registered once the field and both buttons exist, because the callback uses them all.
        // Its closing refresh also puts a standing error into the new language.
        ui.onLanguage(this, [this](const AppLocalizations& l10n) {
            setTitle(l10n.recoveryQrImportTitle());
            setAccessibleName(l10n.recoveryQrImportTitle());
            _hint->setText(l10n.recoveryQrImportHint());
            // The field is named for what it takes, as the code field of a key exchange is; the
            // sheet's hint, a text of its own, says where a code comes from, and the field's hint
            // is only an example.
            _field->setName(l10n.enterCode());
            _paste->setText(l10n.pasteCodeHint());
            _recover->setText(l10n.welcomeRecoverImportButton());
            refresh();
        });
    }

private:
    // Replaces the whole field, never inserts. An empty clipboard leaves both the text and a
    // standing error alone; a text of exactly the longest length still goes in.
    void pasteFromClipboard() {
        const QString text = QGuiApplication::clipboard()->text();
        if (text.size() > longestRecoveryCode) {
            // A whole document copied by mistake is no code, and is not laid out to say so.
            _field->setText({});
            // Set after the field is emptied, because that change can itself run refresh, which
            // would reset the flag. With the remembered text matched to the field, the refresh
            // below sees no change and the error stays.
            _invalid = true;
            _shownText = _field->text();
            refresh();
        } else if (!text.isEmpty()) {
            _field->setText(text);
            // Pasting the rejected text once more changes nothing in the field, so the error is
            // ended here rather than left to the change signal.
            clearError();
        }
    }

    void clearError() {
        _invalid = false;
        refresh();
    }

    // Tests for blank text itself instead of relying on the button being disabled. A decoded
    // payload is moved into the sheet's result; a code that does not decode stays in the field to
    // be corrected.
    void submit() {
        if (!canSubmit()) {
            return;
        }
        if (auto payload = tryDecodeRecoveryCode(_field->text())) {
            finish(std::move(*payload));
            return;
        }
        // The text is the one last seen by refresh, so the flag survives the call below.
        _invalid = true;
        refresh();
    }

    [[nodiscard]] bool canSubmit() const { return !isBlank(_field->text()); }

    // Compares texts instead of trusting that a call means an edit. After "abc" is rejected, a
    // change of language finds "abc" again and keeps the error, while typing "abcd" differs and
    // ends it.
    void refresh() {
        if (_field->text() != _shownText) {
            // Any change of the text, the clear button's too, ends the error.
            _shownText = _field->text();
            _invalid = false;
        }
        _field->setError(_invalid ? ui().l10n().invalidCode() : QString());
        _recover->setEnabled(canSubmit());
    }

    Label* _hint = label({}, type::bodyMedium.colored(colors::outline));
    Button* _paste = nullptr;
    TextField* _field = nullptr;
    Button* _recover = nullptr;
    // The field's text at the last refresh. It starts empty, as the field does, so the first
    // refresh finds no change.
    QString _shownText;
    bool _invalid = false;
};

} // namespace

// The arguments are taken by value, because the coroutine stays suspended for as long as the sheet
// is open and may outlive the caller's own copies.
QCoro::Task<> showRecoveryQrSheet(RecoveryQrDeps deps, QString fingerprint,
                                  RecoveryPayload payload) {
    const QString code = encodeRecoveryCode(payload);
    auto& sheet = deps.ui.sheets.show(new RecoveryQrSheet(deps, fingerprint, code));
    co_await sheet.closed();
}

Sheet& openRecoveryQrImportSheet(const Ui& ui) {
    return ui.sheets.show(new RecoveryCodeImportSheet(ui));
}

// The type asked for here must be the one the import sheet passes to finish.
QCoro::Task<std::optional<RecoveryPayload>> showRecoveryQrImportSheet(Ui ui) {
    co_return co_await openRecoveryQrImportSheet(ui).result<RecoveryPayload>();
}

QCoro::Task<> showRecoveryQr(RecoveryQrDeps deps, IdentityService& identity,
                             QPointer<QWidget> sheet) {
    const auto& loaded = identity.identity();
    if (!loaded) {
        deps.ui.snackBars.show(deps.ui.l10n().backupRecoveryNoIdentity());
        co_return;
    }
    // Copied before the first await: loaded refers into the service, whose identity may change
    // while this coroutine is suspended.
    const QString fingerprint = loaded->fingerprint;
    // One handler covers both reading the seeds and showing the sheet. The failure is logged in
    // either case, but the message appears only while the backup sheet still exists, as the
    // pointer turns null when that widget is destroyed.
    try {
        const RecoveryPayload payload = co_await guarded(sheet, identity.exportSeed());
        co_await guarded(sheet, showRecoveryQrSheet(deps, fingerprint, payload));
    } catch (const std::exception& error) {
        qCWarning(lcRecoveryQr) << "The recovery code could not be shown:" << error.what();
        if (sheet) {
            deps.ui.snackBars.show(deps.ui.l10n().backupRecoveryFailed());
        }
    }
}

} // namespace orvel
