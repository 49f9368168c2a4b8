/*
 * Runs an exchange of identity codes in one sheet, as steps that are all built at the start and
 * shown one at a time. TrustExchange holds the state (mode, entered code, verified peer, outcome).
 * Buttons call into it, its changed signal runs refresh(), and refresh() writes the state back
 * into the widgets. Adding a peer is a coroutine that can open further dialogs for a circle, a
 * name or a confirmation. The function at the end shows the sheet, waits for it to close and
 * returns the member concerned.
 */
#include "views/trust/trust_exchange_sheet.h"

#include "models/identity/public_identity_code.h"
#include "services/file_delivery/file_delivery.h"
#include "services/security/trust_exchange.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/typed_name.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/trust/names_in_text.h"
#include "views/trust/qr_code_view.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>

namespace orvel {
namespace {

constexpr int qrSide = 220;
constexpr int bodySpacing = 16;
constexpr int fingerprintSpacing = 2;
const QColor verifiedColor = colors::green;

// It opens tall enough for the whole code, which another device must scan.
constexpr SheetHeights exchangeHeights{
    .opening = 0.7, .least = 0.4, .most = 0.9, .opensToContent = true};
/// While a code is entered, the sheet keeps the field and its button in sight once the window
/// allows it.
constexpr double enterCodeLeastHeight = 0.62;
constexpr int enterCodeLeastRoom = 228;
/// Below this much room for the rows, the add button scrolls with them instead of standing apart.
constexpr int fixedAddButtonRoom = 212;
// Taken off the shown height before it is compared with fixedAddButtonRoom. 212 + 16 gives the 228
// of enterCodeLeastRoom, so these three values belong together and change together.
constexpr int sheetInset = 16;
/// A name is whatever the other person's code says: however long, it leaves the fingerprint to be
/// compared, and the button that trusts it, in sight.
constexpr int nameLines = 2;
constexpr int noteLines = 4;

/// The name and fingerprint of a person, to be read aloud and compared.
class PersonCard final : public QWidget {
public:
    // The labels come from the member initialisers and so exist before this body runs. The
    // fingerprint's icon and label are boxed in one widget, so that they can be hidden together.
    PersonCard() {
        _fingerprintRow =
            boxed(row({.spacing = 8}, {iconView(Icon::Fingerprint, 18), expanded(_fingerprint)}));
        auto* layout = column({.spacing = 4}, {_name, _fingerprintRow, _note});
        setLayout(column({card(row({.spacing = 16}, {avatar(Icon::Person), expanded(layout)}))}));
    }

    /// Without a fingerprint, its line is left out.
    void show(const QString& name, const QString& fingerprint, const QString& note) {
        _name->setTextOrHide(shownName(name));
        _fingerprint->setText(fingerprint);
        // The whole row goes, so that the icon does not stay behind alone. The done step relies on
        // this, as it passes an empty fingerprint.
        setShown(*_fingerprintRow, !fingerprint.isEmpty());
        _note->setText(note);
    }

private:
    Label* _name = label({}, type::titleMedium.bold(), nameLines);
    Label* _fingerprint = label({}, type::bodyLarge.semiBold().spaced(fingerprintSpacing));
    Label* _note = label({}, type::bodySmall.muted(), noteLines);
    QWidget* _fingerprintRow = nullptr;
};

// Keeps references to the services in the deps, which must therefore outlive the sheet. The
// widgets hold no state of their own that matters to the exchange, apart from flags for what was
// last shown.
class TrustExchangeSheet final : public Sheet {
public:
    TrustExchangeSheet(const TrustExchangeDeps& deps, TrustMemberChanged onMemberChanged)
        : Sheet(deps.ui, SheetOptions{.icon = Icon::VerifiedUser,
                                      .spacing = bodySpacing,
                                      .heights = exchangeHeights}),
          _deps(deps),
          _exchange(deps.identity, deps.circles, deps.clock),
          _onMemberChanged(std::move(onMemberChanged)) {
        // The build calls must come before setTexts() or refresh() can run, since both use the
        // pointers set here (_modes, _verify, _verifyBar and others) without checking them. Their
        // order is also the order in which the steps are added to the sheet.
        addCloseTitleAction();
        buildModeToggle();
        buildShowQr();
        buildEnterCode();
        buildConfirm();
        buildDone();
        ui().onLanguage(this, [this](const AppLocalizations& l10n) { setTexts(l10n); });
        connect(&_exchange, &TrustExchange::changed, this, &TrustExchangeSheet::refresh);
        // Both filters serve resizes: the panel's to place the add button, the viewport's to keep
        // a code error in sight.
        panel().installEventFilter(this);
        scroller()->viewport()->installEventFilter(this);
        // A click beside the code field ends the typing in it.
        letClicksEndTyping(panel());
        refresh();
    }

protected:
    // Reacts to resizes without consuming them; what happens to the event is left to the base
    // class.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &panel() && event->type() == QEvent::Resize) {
            placeAddButton();
        }
        // A sheet made shorter, by the window or by a drag, must not leave the error line below
        // the rows in sight.
        if (watched == scroller()->viewport() && event->type() == QEvent::Resize &&
            _codeErrorShown) {
            revealCodeField(0ms);
        }
        return Sheet::eventFilter(watched, event);
    }

    // The least height depends on the sheet's own height, so it is worked out again once the base
    // class has handled the resize.
    void resizeEvent(QResizeEvent* event) override {
        Sheet::resizeEvent(event);
        fitHeights();
    }

private:
    [[nodiscard]] const AppLocalizations& l10n() const { return ui().l10n(); }

    void buildModeToggle() {
        _modes = new SegmentedButton({.fullWidth = true, .onChanged = [this](int index) {
                                          const bool entering = index == 1;
                                          // The mode is set before the focus moves, because
                                          // refresh() shows the field's step in that mode alone.
                                          _exchange.setMode(entering ? ExchangeMode::enterCode
                                                                     : ExchangeMode::showQr);
                                          // Choosing to enter a code is choosing to type it.
                                          if (entering) {
                                              focusStop(*_field, Qt::OtherFocusReason);
                                          }
                                      }});
        _modes->setObjectName(u"trust-exchange-mode-toggle"_s);
        add(_modes);
    }

    void buildShowQr() {
        // Has no text yet: refresh() sets it together with the icon, which turns into a check once
        // the code was copied.
        _copy = new Button({.icon = Icon::ContentCopy,
                            .kind = ButtonKind::Tonal,
                            .fullWidth = true,
                            .onTap = [this] { copyCode(); }});
        _share = new Button(
            {.icon = Icon::Share, .kind = ButtonKind::Outlined, .fullWidth = true, .onTap = [this] {
                 shareCode();
             }});
        // Boxed as one widget, so that refresh() shows or hides the step with a single call. The
        // other steps are built the same way.
        _showQr = boxed(
            column({.spacing = bodySpacing},
                   {aligned(Align::Center, _qr),
                    card(row({.spacing = 12},
                             {iconView(Icon::Fingerprint, 24, colors::primary),
                              expanded(column({.spacing = 4}, {_ownFingerprint, _speakOwn}))})),
                    _shareHint, row({.spacing = 12}, {expanded(_copy), expanded(_share)})}));
        add(_showQr);
    }

    void buildEnterCode() {
        // One beyond the longest code, so that a longer paste is cut, cheaply, to a text that the
        // exchange refuses as a bad code. A code is one word that only wraps, so Enter checks it.
        _field = new TextField({.hint = u"orvel:eyJ2IjoxLC..."_s,
                                .minLines = 1,
                                .maxLines = 3,
                                .enterSubmits = true,
                                .maxLength = int(longestPublicIdentityCode) + 1,
                                .clearable = true});
        _field->setObjectName(u"trust-exchange-code-field"_s);
        // Any change, the clear button's too, is the exchange's code and ends its error.
        connect(_field, &TextField::textChanged, this, [this](const QString& text) {
            // The field and the exchange mirror each other, and comparing first ends the loop.
            // Typing "ab" calls setCode("ab"); the refresh that follows finds the field equal and
            // leaves it alone. When refresh() writes a new code into the field, this handler finds
            // the exchange equal and stops here.
            if (text != _exchange.code()) {
                _exchange.setCode(text);
            }
        });
        _paste = new Button({.icon = Icon::ContentPaste,
                             .kind = ButtonKind::Tonal,
                             .fullWidth = true,
                             .onTap = [this] { pasteFromClipboard(); }});
        _verify = new Button({.icon = Icon::VerifiedUser, .fullWidth = true, .onTap = [this] {
                                  _exchange.verifyCode();
                              }});
        _verify->setObjectName(u"trust-exchange-enter-code-add"_s);
        _enterCode = boxed(
            column({.spacing = bodySpacing},
                   {aligned(Align::Center, iconView(Icon::ContentPaste, 56)), _paste, _field}));
        add(_enterCode);
        // Stays beneath the rows while they scroll, so that a long code never hides it, unless
        // the sheet is too short for that.
        _verifyBar = boxed(padded({24, 8, 24, 16}, _verify));
        footer().add(_verifyBar);
    }

    // Raises the least height for the entry step if the window is tall enough. At a height of 326,
    // 0.7 * 326 = 228.2 reaches 228 and the least becomes 0.62; at 325 it is 227.5, and 0.4 stays.
    // It depends on both mode and height, so refresh() and resizeEvent() both call it.
    void fitHeights() {
        const bool roomy = exchangeHeights.opening * height() >= enterCodeLeastRoom;
        setLeastHeight(_exchange.mode() == ExchangeMode::enterCode && roomy
                           ? enterCodeLeastHeight
                           : exchangeHeights.least);
    }

    // Moves the add button between the footer and the scrolling rows. A shown height of 228 leaves
    // 228 - 16 = 212, so the button stays in the footer; at 227 it is 211, and the button scrolls
    // with the rows.
    void placeAddButton() {
        const bool fixed = shownHeight() - sheetInset >= fixedAddButtonRoom;
        // The panel's resizes come in numbers while it is dragged, and the button is moved only
        // when the limit is crossed.
        if (fixed == _verifyFixed) {
            return;
        }
        // Set before the move, so that a resize caused by the move itself finds the new state and
        // returns at the check above.
        _verifyFixed = fixed;
        if (fixed) {
            body().removeWidget(_verifyBar);
            footer().add(_verifyBar);
        } else {
            footer().removeWidget(_verifyBar);
            body().add(_verifyBar);
        }
        // Qt hides a widget that is given a new parent, so the visibility is set again after the
        // move, by the same rule as in refresh().
        setShown(*_verifyBar, _exchange.mode() == ExchangeMode::enterCode);
    }

    void buildConfirm() {
        _startOver = new Button({.icon = Icon::Refresh,
                                 .kind = ButtonKind::Outlined,
                                 .fullWidth = true,
                                 .onTap = [this] {
                                     // The verified peer is dropped before the entry step comes
                                     // back, so that the step starts afresh and not with the old
                                     // code.
                                     _exchange.clearInFlightExchange();
                                     _exchange.setMode(ExchangeMode::enterCode);
                                     // As with the mode toggle: starting over is typing anew.
                                     focusStop(*_field, Qt::OtherFocusReason);
                                 }});
        _addPeer = new Button({.icon = Icon::GroupAdd, .fullWidth = true, .onTap = [this] {
                                   // A tap handler cannot wait for a coroutine, so it is launched
                                   // and the handler returns at once. The sheet stays responsive
                                   // meanwhile, which is why addToCircle() locks the buttons
                                   // itself.
                                   launch(addToCircle());
                               }});
        _replaceError = boxed(row({.spacing = 8}, {iconView(Icon::Error, 20, colors::error),
                                                   expanded(_replaceErrorText)}));
        _confirm =
            boxed(column({.spacing = bodySpacing},
                         {row({.spacing = 8}, {iconView(Icon::VerifiedUser, 24, verifiedColor),
                                               expanded(_verified)}),
                          _peerCard, _startOver, _replaceError, _addPeer}));
        add(_confirm);
    }

    void buildDone() {
        // Leads back to the own code, for the other person to take in turn. The sheet stays open;
        // if it is later closed without a member, showTrustExchangeSheet() still returns the one
        // that was added.
        _showMyCode = new Button({.icon = Icon::QrCode, .fullWidth = true, .onTap = [this] {
                                      _exchange.clearInFlightExchange();
                                      _exchange.setMode(ExchangeMode::showQr);
                                  }});
        _showMyCode->setObjectName(u"trust-exchange-show-my-code"_s);
        _finish = new Button(
            {.icon = Icon::Check, .kind = ButtonKind::Outlined, .fullWidth = true, .onTap = [this] {
                 // With an outcome, its member becomes the sheet's result. Without one the sheet
                 // closes empty-handed, and the caller falls back on the last member that changed.
                 if (const auto& outcome = _exchange.outcome()) {
                     finish(outcome->member);
                 } else {
                     dismiss();
                 }
             }});
        _done =
            boxed(column({.spacing = bodySpacing},
                         {aligned(Align::Center, iconView(Icon::CheckCircle, 56, verifiedColor)),
                          _doneTitle, _doneCard, _showMyCode, _finish}));
        _done->setObjectName(u"trust-exchange-complete"_s);
        add(_done);
    }

    // Sets the texts that depend on the language alone. Those that depend on the state too, such
    // as the code error and the done title, are left to the refresh() at the end.
    void setTexts(const AppLocalizations& l10n) {
        setTitle(l10n.trustExchangeTitle());
        setAccessibleName(l10n.trustExchangeTitle());
        // Index 0 is the own code and index 1 the entry field. The handler in buildModeToggle()
        // and the selection in refresh() count on this order.
        _modes->setChoices({{.text = l10n.showMyQr(), .icon = Icon::QrCode},
                            {.text = l10n.enterCode(), .icon = Icon::ContentPaste}});
        _qr->setAccessibleName(l10n.showMyQr());
        _speakOwn->setText(l10n.speakFingerprint());
        _shareHint->setText(l10n.shareYourCode());
        _share->setText(l10n.shareAction());
        _paste->setText(l10n.pasteCodeHint());
        // The hint is only an example of a code; a reader calls the field by what it is for.
        _field->setName(l10n.enterCode());
        _verify->setText(l10n.addToCircle());
        _verified->setText(l10n.codeVerified());
        _startOver->setText(l10n.enterCode());
        _addPeer->setText(l10n.addToCircle());
        _replaceErrorText->setText(l10n.trustCirclesChangeFailed());
        _showMyCode->setText(l10n.trustExchangeShowMyCode());
        _finish->setText(l10n.doneButton());
        refresh();
    }

    // Writes the state of the exchange into the widgets, whatever it was that changed, so it may
    // run at any time after the build calls. Where writing has a side effect, as with the field's
    // text, scrolling and spoken alerts, it first checks that something is new.
    void refresh() {
        // Taken before any step is hidden, because Qt moves the focus away from a widget that
        // disappears. The QPointer turns null should the widget be deleted.
        const QPointer<QWidget> focused = QApplication::focusWidget();
        const AppLocalizations& l10n = this->l10n();
        const ExchangeMode mode = _exchange.mode();
        const bool choosing = mode == ExchangeMode::showQr || mode == ExchangeMode::enterCode;
        setShown(*_modes, choosing);
        _modes->setSelected(mode == ExchangeMode::enterCode ? 1 : 0);

        const QString ownCode = _exchange.ownTextCode();
        // Without an own code there is nothing to scan, copy or share, so the step stays hidden
        // even in its own mode.
        setShown(*_showQr, mode == ExchangeMode::showQr && !ownCode.isEmpty());
        _qr->setText(_exchange.ownQrPayload());
        _ownFingerprint->setText(_exchange.ownFingerprint());
        _copy->setText(l10n.copyAction());
        _copy->setIcon(_exchange.copied() ? Icon::Check : Icon::ContentCopy);

        setShown(*_enterCode, mode == ExchangeMode::enterCode);
        setShown(*_verifyBar, mode == ExchangeMode::enterCode);
        // Setting an equal text again could disturb the cursor of someone typing, so only a
        // difference is written, as after a paste.
        if (_field->text() != _exchange.code()) {
            _field->setText(_exchange.code());
        }
        const bool codeError = _exchange.hasCodeError();
        _field->setError(codeError ? l10n.invalidCode() : QString());
        // True only when the error appears: from false to true the old value differs and codeError
        // holds. From true to true nothing differs, and from true to false codeError is false. The
        // flag is updated in each case, since eventFilter() and revealCodeField() read it.
        if (std::exchange(_codeErrorShown, codeError) != codeError && codeError) {
            revealCodeField(motion::entrance);
        }
        _verify->setEnabled(_exchange.canVerify());
        // Cleared outside the entry step, so that the hidden button does not remain the sheet's
        // primary action.
        setPrimaryAction(mode == ExchangeMode::enterCode ? _verify : nullptr);
        fitHeights();

        setShown(*_confirm, mode == ExchangeMode::confirm);
        if (const auto& peer = _exchange.peer()) {
            _peerCard->show(peer->displayName, peer->fingerprint, l10n.speakFingerprint());
        }
        // A reader hears that the keys were not replaced as the line comes, as a field's error.
        const bool replaceFailed = _exchange.hasReplaceError();
        // The same test as for the code error: the alert is raised in the refresh where the
        // failure first shows, and not again while it lasts.
        makeAlertHeardOnce(*_replaceErrorText, l10n.trustCirclesChangeFailed(),
                           std::exchange(_replaceErrorShown, replaceFailed) != replaceFailed &&
                               replaceFailed);
        setShown(*_replaceError, replaceFailed);

        setShown(*_done, mode == ExchangeMode::done);
        if (const auto& outcome = _exchange.outcome()) {
            const QString circles = circleNamesInText(outcome->circleNames, l10n.listSeparator());
            const QString name = memberNameInText(outcome->member);
            _doneTitle->setText(outcome->replacedKeys ? l10n.trustCirclesKeysReplaced(name, circles)
                                                      : l10n.memberAdded(circles));
            _doneCard->show(outcome->member.displayName, {}, l10n.trustExchangeNeedTheirHalf(name));
        }
        // The control that led to the next step goes with its own, and the keyboard goes on into
        // the step that replaced it rather than back to the top of the sheet.
        if (focused && isAncestorOf(focused) && !focused->isVisible()) {
            if (QWidget* entry = stepEntry()) {
                focusStop(*entry, Qt::OtherFocusReason);
            }
        }
    }

    /// Where the keyboard enters the step shown: at its first control, but a verified code at its
    /// main action, since the button above that starts over and throws the code away.
    [[nodiscard]] QWidget* stepEntry() const {
        QWidget* step = _showQr;
        switch (_exchange.mode()) {
        case ExchangeMode::showQr:
            break;
        case ExchangeMode::enterCode:
            step = _enterCode;
            break;
        case ExchangeMode::confirm:
            // A hidden or disabled add button cannot take the focus; the step's first control is
            // used instead.
            if (_addPeer->isVisible() && _addPeer->isEnabled()) {
                return _addPeer;
            }
            step = _confirm;
            break;
        case ExchangeMode::done:
            step = _done;
            break;
        }
        // A step without a focus stop gives null, and refresh() then leaves the focus where it is.
        return focusStops(*step).value(0);
    }

    void copyCode() {
        copyToClipboard(ui(), _exchange.ownTextCode(), l10n().codeCopied());
        // Reported to the exchange rather than drawn here; refresh() reads copied() and swaps the
        // icon.
        _exchange.markCopied();
    }

    void shareCode() {
        // Two lines: the display name, then the code.
        const QString text = _exchange.ownDisplayName() + u'\n' + _exchange.ownTextCode();
        _deps.delivery.shareTextOrCopy(*deliveryViewFor(ui(), this), text, l10n().codeCopied());
    }

    void pasteFromClipboard() {
        const QString text = QGuiApplication::clipboard()->text();
        if (!text.isEmpty()) {
            // The text goes to the exchange and not to the field, which refresh() fills from
            // there. An empty clipboard leaves a code already typed as it is.
            _exchange.setCode(text);
        }
    }

    /// Scrolls the code field and its error line into sight, once the layouts have taken in the
    /// line that has just appeared or the new height of the rows.
    void revealCodeField(std::chrono::milliseconds duration) {
        // Queued, so that it runs after the current event is handled. With the sheet as context,
        // Qt drops the call if the sheet is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, duration] {
                // Checked again, as the error may have ended or the step changed between queuing
                // and running.
                if (_codeErrorShown && _field->isVisible()) {
                    scroller()->reveal(*_field, {}, duration);
                }
            },
            Qt::QueuedConnection);
    }

    QCoro::Task<> addToCircle() {
        // One change at a time, for the code that was verified: a second tap while the first is
        // stored would add the peer again, over a key replacement that is under way, and a code
        // entered meanwhile would be added in place of the one whose fingerprint was compared.
        _addPeer->setBusy(true);
        _startOver->setEnabled(false);
        // Runs on every way out of the coroutine, an exception included. The buttons are held by
        // QPointer because the sheet, and they with it, may be gone by then.
        const auto idle = qScopeGuard([add = QPointer(_addPeer), startOver = QPointer(_startOver)] {
            if (add) {
                add->setBusy(false);
            }
            if (startOver) {
                startOver->setEnabled(true);
            }
        });
        co_await addOrReplaceKeys();
    }

    // Passes the possible questions to the exchange as callbacks; each opens a dialog and gives
    // back its answer. The done step is not opened here but comes through refresh(), once the
    // exchange changes its mode.
    QCoro::Task<> addOrReplaceKeys() {
        const AddPeerResult result = co_await guarded(
            this, _exchange.addPeer(
                      {.replaceKeys =
                           [this](QList<TrustCircle> conflicting) {
                               return guarded(this, confirmReplaceKeys(std::move(conflicting)));
                           },
                       .pickCircle =
                           [this](QList<TrustCircle> circles) {
                               return guarded(this, pickCircle(std::move(circles)));
                           },
                       .newCircleName = [this] { return guarded(this, askNewCircleName()); }}));
        // A failure is shown, a stored member is reported. A result with neither passes in
        // silence.
        if (result.circleChangeFailed) {
            reportCircleChangeFailed();
        } else if (result.member) {
            report(*result.member);
        }
    }

    // Each row closes the dialog with its index: a tap on the second gives 1, and circles.at(1) is
    // returned. The list is taken by value, so it lives in the coroutine and the index still fits
    // it after the wait. Closing without a choice gives nullopt.
    QCoro::Task<std::optional<TrustCircle>> pickCircle(QList<TrustCircle> circles) {
        Sheet& dialog = ui().sheets.openDialog({.title = l10n().selectCircle()});
        for (int index = 0; index < circles.size(); ++index) {
            const TrustCircle& circle = circles.at(index);
            dialog.add<ListRow>({.title = circle.name,
                                 .subtitle = l10n().memberCount(int(circle.memberCount())),
                                 .icon = Icon::Group,
                                 .padding = {0, 8},
                                 .onTap = [&dialog, index] { dialog.finish(index); }});
        }
        const auto chosen = co_await dialog.result<int>();
        co_return chosen ? std::make_optional(circles.at(*chosen)) : std::nullopt;
    }

    QCoro::Task<std::optional<QString>> askNewCircleName() {
        Sheet& dialog =
            ui().sheets.openDialog({.title = l10n().newCircle(), .icon = Icon::GroupAdd});
        auto* field = dialog.add<TextField>({.label = l10n().circleName(), .autofocus = true});
        field->setObjectName(u"trust-exchange-circle-name-field"_s);
        if (QLineEdit* line = field->lineEdit()) {
            line->setInputMethodHints(Qt::ImhPreferUppercase);
        }
        // Closes without a result, so the caller gets nullopt and not an empty name.
        dialog.addAction(l10n().noButton(), [&dialog] { dialog.dismiss(); });
        Button* yes = dialog.addPrimaryAction(
            l10n().yesButton(), [&dialog, field] { dialog.finish(typedName(field->text())); });
        // Offered only for a name that the circle would be made with.
        const auto follow = [yes](const QString& name) { yes->setEnabled(hasVisibleText(name)); };
        // The button is the context object, so the connection ends with it. The signal tells of
        // later changes only, hence the direct call below, which sets the button's state for the
        // field as it opens.
        connect(field, &TextField::textChanged, yes, follow);
        follow(field->text());
        co_return co_await dialog.result<QString>();
    }

    QCoro::Task<bool> confirmReplaceKeys(QList<TrustCircle> conflicting) {
        // The name is looked up in the conflicting circles, so the user is asked about the person
        // as stored there, which may not be the name in the new code.
        const QString name =
            nameInText(_exchange.storedNameOfPeer(conflicting),
                       _exchange.peer() ? _exchange.peer()->fingerprint : QString());
        const QStringList names = trustCircleNames(conflicting);
        co_return co_await showConfirm(ui(),
                                       {.title = l10n().trustCirclesReplaceKeysTitle(name),
                                        .message = l10n().trustCirclesReplaceKeysBody(
                                            name, circleNamesInText(names, l10n().listSeparator())),
                                        .icon = Icon::Key,
                                        .confirmLabel = l10n().trustCirclesReplaceKeysAction(),
                                        .cancelsByDefault = true});
    }

    void report(const TrustMember& member) {
        // Calling an empty std::function throws, so an absent callback is passed over.
        if (_onMemberChanged) {
            _onMemberChanged(member);
        }
    }

    void reportCircleChangeFailed() { ui().snackBars.showError(l10n().trustCirclesChangeFailed()); }

    TrustExchangeDeps _deps;
    // The one source for what the sheet shows; the flags further down merely remember what was
    // last displayed.
    TrustExchange _exchange;
    TrustMemberChanged _onMemberChanged;

    SegmentedButton* _modes = nullptr;
    // Widgets created in these initialisers need no handler and are ready for the build functions
    // to place. Those that start as null are created by the build functions.
    QrCodeView* _qr = new QrCodeView(qrSide);
    Label* _ownFingerprint =
        new Label({.style = type::titleMedium.bold().spaced(fingerprintSpacing)});
    Label* _speakOwn = label({}, type::bodySmall.muted());
    Label* _shareHint = label({}, type::bodyMedium.muted());
    Button* _copy = nullptr;
    Button* _share = nullptr;
    QWidget* _showQr = nullptr;

    TextField* _field = nullptr;
    Button* _paste = nullptr;
    Button* _verify = nullptr;
    QWidget* _verifyBar = nullptr;
    // True while the add button is in the footer, where buildEnterCode() first puts it. It must
    // match the real place, or placeAddButton() would remove the button from the wrong one.
    bool _verifyFixed = true;
    bool _codeErrorShown = false;
    QWidget* _enterCode = nullptr;

    Label* _verified = label({}, type::titleSmall.colored(verifiedColor));
    PersonCard* _peerCard = new PersonCard;
    Button* _startOver = nullptr;
    Label* _replaceErrorText = label({}, type::bodyMedium.colored(colors::error));
    QWidget* _replaceError = nullptr;
    bool _replaceErrorShown = false;
    Button* _addPeer = nullptr;
    QWidget* _confirm = nullptr;

    Label* _doneTitle = new Label({.style = type::titleMedium, .align = TextAlign::Center});
    PersonCard* _doneCard = new PersonCard;
    Button* _showMyCode = nullptr;
    Button* _finish = nullptr;
    QWidget* _done = nullptr;
};

} // namespace

// The deps are taken by value, so they stay in the coroutine while it waits for the sheet.
QCoro::Task<std::optional<TrustMember>> showTrustExchangeSheet(TrustExchangeDeps deps,
                                                               TrustMemberChanged onMemberChanged) {
    // Shared between this coroutine and the callback kept by the sheet, so the value stays valid
    // whichever of the two ends first.
    auto lastChanged = std::make_shared<std::optional<TrustMember>>();
    const auto remember = [lastChanged, onMemberChanged](const TrustMember& member) {
        *lastChanged = member;
        if (onMemberChanged) {
            onMemberChanged(member);
        }
    };
    auto& sheet = deps.ui.sheets.show(new TrustExchangeSheet(deps, remember));
    const auto closedWith = co_await sheet.result<TrustMember>();
    // If someone is added and the sheet is then dismissed from another step, closedWith is empty
    // and the added member is returned. If nothing changed either, the result is nullopt.
    co_return closedWith ? closedWith : *lastChanged;
}

} // namespace orvel
