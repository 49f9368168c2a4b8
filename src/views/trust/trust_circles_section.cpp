/*
 * Builds the list of trust circles as cards, each with a row for every peer, or a single card that
 * says why there are none. `setCircles` stores what it is given and `rebuild` then makes all the
 * widgets afresh, as it also does for a change of language. Deleting a circle or removing a member
 * first asks in a dialog and then calls the host's callback; the section leaves its own list as it
 * is until the host calls `setCircles` again. The buttons that add someone or delete a circle are
 * there only while the own fingerprint is known.
 */
#include "views/trust/trust_circles_section.h"

#include "models/formats/time_format.h"
#include "models/identity/trust_recipients.h"
#include "utils/async.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/dialogs.h"
#include "views/trust/names_in_text.h"

#include <QPointer>

namespace orvel {
namespace {

constexpr double labelLetterSpacing = 0.6;

/// Asks, and runs `action` only after "Yes" and only while `owner` is still shown.
QCoro::Task<> confirmThen(Ui ui, QPointer<QWidget> owner, ConfirmOptions options,
                          std::function<void()> action) {
    // The section may be rebuilt or destroyed while the dialog is open, so `owner` is checked
    // after the wait and not before. It is a widget inside the section, so while it lives, the
    // section that `action` captures lives too. The parameters are taken by value because the
    // coroutine outlasts the call that started it.
    const bool confirmed = co_await showConfirm(ui, std::move(options));
    if (confirmed && owner && owner->isVisible()) {
        action();
    }
}

} // namespace

QWidget* shareSectionLabel(const QString& text) {
    const TextStyle style =
        type::labelSmall.bold().colored(colors::primary).spaced(labelLetterSpacing);
    return boxed(padded({4, 0, 0, 0}, label(text.toUpper(), style)));
}

TrustCirclesSection::TrustCirclesSection(const Ui& ui, Options options)
    : _ui(ui), _options(std::move(options)), _content(column({.spacing = 12}, {})) {
    setObjectName(u"trust-circles-section"_s);
    setLayout(_content);
    _ui.onLanguage(this, [this](const AppLocalizations&) { rebuild(); });
}

// Rebuilds on every call, even for equal circles, so a pointer to a card or row must not be kept
// across it.
void TrustCirclesSection::setCircles(const QList<TrustCircle>& circles,
                                     const QString& ownFingerprint, NoCirclesNotice notice) {
    _circles = circles;
    _ownFingerprint = ownFingerprint;
    _notice = notice;
    rebuild();
}

void TrustCirclesSection::rebuild() {
    const AppLocalizations& l10n = _ui.l10n();
    _content->clear();
    const bool known = !_ownFingerprint.isEmpty();
    // Stays null while the own fingerprint is unknown, and the header then has no button.
    QWidget* add = nullptr;
    if (known) {
        add = new IconButton({.icon = Icon::PersonAdd,
                              .tooltip = l10n.trustCirclesAddSomeone(),
                              .color = colors::primary,
                              .onTap = [this] { requestAdd(); }});
        add->setObjectName(u"trust-circles-add"_s);
    }
    _content->add(
        boxed(row({.spacing = 8}, {expanded(shareSectionLabel(l10n.trustCirclesSection())), add})));
    if (_circles.isEmpty()) {
        _content->add(emptyState());
        return;
    }
    for (const TrustCircle& circle : _circles) {
        _content->add(circleCard(circle));
    }
}

// Shared by the button in the header and the one in the empty card. Calling an empty
// `std::function` throws, so a host that set no callback gets nothing.
void TrustCirclesSection::requestAdd() const {
    if (_options.onAdd) {
        _options.onAdd();
    }
}

// Circles that could not be read get an error card without a button of its own. The other two
// cases share one layout and differ in title and body, with the re-pair texts only for `rePair`.
QWidget* TrustCirclesSection::emptyState() const {
    const AppLocalizations& l10n = _ui.l10n();
    if (_notice == NoCirclesNotice::unreadable) {
        // Adding someone reads the circles again first, so the header's button stays.
        QWidget* state = card(row(
            {.spacing = 12}, {iconView(Icon::ErrorOutline, 24, colors::error),
                              expanded(label(l10n.welcomeNotReadyFailed(), type::bodyMedium))}));
        state->setObjectName(u"trust-circles-unreadable"_s);
        return state;
    }
    const bool rePair = _notice == NoCirclesNotice::rePair;
    const QString title = rePair ? l10n.trustCirclesRePairTitle() : l10n.trustCirclesEmptyTitle();
    auto* content =
        column({.spacing = 8},
               {label(title, type::titleSmall.bold()),
                label(rePair ? l10n.trustCirclesRePairBody() : l10n.trustCirclesEmptyBody(),
                      type::bodyMedium.muted())});
    // The same condition as for the button in the header, so the two come and go together.
    if (!_ownFingerprint.isEmpty()) {
        content->add(new Button({.text = l10n.trustCirclesAddSomeone(),
                                 .icon = Icon::PersonAdd,
                                 .fullWidth = true,
                                 .onTap = [this] { requestAdd(); }}));
    }
    QWidget* state = card(content);
    state->setObjectName(u"trust-circles-empty"_s);
    // Its button adds someone as the header's does: a reader hears it with what the card says.
    makeGroup(*state);
    state->setAccessibleName(title);
    return state;
}

// The count in the heading and the rows below it both come from `peers`, so they agree.
QWidget* TrustCirclesSection::circleCard(const TrustCircle& circle) const {
    const AppLocalizations& l10n = _ui.l10n();
    const QList<TrustMember> peers = circlePeers(circle, _ownFingerprint);
    QWidget* remove = nullptr;
    auto* content = column({.spacing = 4}, {});
    if (!_ownFingerprint.isEmpty()) {
        // The handler captures `content` because the card around it does not exist yet.
        // `parentWidget` is asked at the time of the tap, when `card` has long taken the column
        // in, and gives the widget that `confirmThen` watches. The circle is captured by value,
        // since `_circles` may be replaced while the dialog is open.
        remove = new IconButton(
            {.icon = Icon::Delete,
             .tooltip = l10n.deleteAction(),
             .onTap = [this, circle, content] {
                 launch(confirmThen(
                     _ui, content->parentWidget(),
                     {.title = _ui.l10n().trustCirclesDeleteCircleTitle(nameInText(circle.name)),
                      .message = _ui.l10n().trustCirclesDeleteCircleBody(),
                      .icon = Icon::GroupOff,
                      .confirmLabel = _ui.l10n().yesButton(),
                      .cancelLabel = _ui.l10n().noButton(),
                      .cancelsByDefault = true},
                     [this, circle] {
                         if (_options.onDeleteCircle) {
                             _options.onDeleteCircle(circle);
                         }
                     }));
             }});
        // A reader that lands on one of several such buttons hears which circle it deletes.
        remove->setAccessibleDescription(circle.name);
    }
    content->add(
        row({.spacing = 12},
            {iconView(Icon::Group, 24, colors::primary),
             expanded(column({.spacing = 2}, {label(circle.name, type::titleSmall.bold(), 1),
                                              label(l10n.trustCirclesPeerCount(int(peers.size())),
                                                    type::bodySmall.muted())})),
             remove}));
    for (const TrustMember& member : peers) {
        content->add(memberRow(circle, member));
    }
    QWidget* box = card(content);
    // Named by the circle's id, which tells apart two circles of the same name.
    box->setObjectName(u"trust-circle-"_s + circle.id);
    return box;
}

QWidget* TrustCirclesSection::memberRow(const TrustCircle& circle,
                                        const TrustMember& member) const {
    const AppLocalizations& l10n = _ui.l10n();
    // A code may carry no name; its fingerprint then heads the row.
    Label* name = label({}, type::bodyLarge.semiBold(), 1);
    // With an empty name the label is hidden, which leaves the fingerprint as the first line.
    name->setTextOrHide(shownName(member.displayName));
    auto* details = column(
        {.spacing = 2},
        {name,
         row({.spacing = 4}, {iconView(Icon::Fingerprint, 14),
                              expanded(label(member.fingerprint, type::bodySmall.muted(), 1))}),
         label(l10n.trustCirclesAddedOn(localDate(member.addedAt, l10n)),
               type::bodySmall.muted())});
    // The member stays listed and removable; the extra line tells the user that their keys cannot
    // be used.
    if (!memberCanReceive(member)) {
        details->add(
            row({.spacing = 4},
                {iconView(Icon::Error, 14, colors::error),
                 expanded(label(l10n.trustCirclesMemberUnusableKeys(memberNameInText(member)),
                                type::bodySmall.colored(colors::error)))}));
    }
    // Made before its remove button, whose handler needs this widget as the owner of the dialog.
    // That is why the button joins the row only further down.
    QWidget* line = boxed(row({.spacing = 16}, {avatar(Icon::Person), expanded(details)}));
    auto* remove = new IconButton(
        {.icon = Icon::PersonRemove,
         .tooltip = l10n.removeAction(),
         .onTap = [this, circle, member, line] {
             // Circle and member are copies, so the callback gets the pair that the dialog asked
             // about, whatever `setCircles` has stored since.
             launch(confirmThen(
                 _ui, line,
                 {.title = _ui.l10n().trustCirclesRemoveMemberTitle(memberNameInText(member)),
                  .message = _ui.l10n().trustCirclesRemoveMemberBody(),
                  .icon = Icon::PersonRemove,
                  .confirmLabel = _ui.l10n().yesButton(),
                  .cancelLabel = _ui.l10n().noButton(),
                  .cancelsByDefault = true},
                 [this, circle, member] {
                     if (_options.onRemoveMember) {
                         _options.onRemoveMember(circle, member);
                     }
                 }));
         }});
    remove->setObjectName(u"trust-member-remove-"_s + member.fingerprint);
    // The tooltip is the same on every row, so this tells a screen reader whom the button removes.
    remove->setAccessibleDescription(shownName(trustMemberDisplayName(member, {})));
    // The cast finds the row's layout again through the box, so what `boxed` is given above has to
    // remain a `FlexLayout`.
    qobject_cast<FlexLayout*>(line->layout())->add(remove);
    // Someone who is in two circles has two rows with this same name, so a lookup has to start
    // from the box of the circle.
    line->setObjectName(u"trust-member-"_s + member.fingerprint);
    return line;
}

} // namespace orvel
