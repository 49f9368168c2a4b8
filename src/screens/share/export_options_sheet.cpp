/*
 * Asks what to export and in which form, then finishes the sheet with the answer as one
 * ExportConfig. The choices live in fields: a change of format, kind, scope, security or circle
 * updates the fields it touches and calls rebuild(), which empties the body and makes its rows
 * again. Ticking takes or passages only updates the counts and the export button, so the rows stay
 * in place. One take rule, drawn from format and kind, decides which takes can be ticked, which
 * are ticked at first and which go into the result. The footer is made once and outlives the
 * rebuilds.
 */
#include "screens/share/export_options_sheet.h"

#include "l10n/display_text.h"
#include "models/identity/trust_recipients.h"
#include "screens/share/export_take_row.h"
#include "screens/share/import_sheets.h"
#include "screens/share/text_export_usfm_notice.h"
#include "services/security/trust_circle_service.h"
#include "services/share/export_rules.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/flow_layout.h"
#include "views/kit/layout/lazy_column.h"
#include "views/kit/layout/surface.h"
#include "views/trust/trust_circles_section.h"

namespace orvel {
namespace {

constexpr int exportButtonHeight = 56;
// As list rows, the rows and the export button keep 16 from the sides.
constexpr int sheetSides = 16;

// What one kind's tile says. An empty `constraint` means that the tile shows no badge.
struct PurposeOption {
    BundleType type;
    Icon icon;
    QString label;
    QString purpose;
    QString constraint;
};

QList<PurposeOption> bundlePurposeOptions(const AppLocalizations& l10n) {
    const auto option = [&l10n](BundleType type, Icon icon, QString purpose,
                                QString constraint) -> PurposeOption {
        return {type, icon, localizedBundleTypeLabel(l10n, type), std::move(purpose),
                std::move(constraint)};
    };
    return {
        option(BundleType::refine, Icon::AutoFixHigh, l10n.bundlePurposeRefine(), {}),
        option(BundleType::backTranslation, Icon::TextSnippet, l10n.bundlePurposeBackTrans(), {}),
        option(BundleType::delivery, Icon::Send, l10n.bundlePurposeDelivery(),
               l10n.bundleConstraintAffirmedOnly()),
        option(BundleType::contribute, Icon::VolunteerActivism, l10n.bundlePurposeContribute(),
               l10n.bundleConstraintOwnWorkOnly()),
        option(BundleType::sync, Icon::Sync, l10n.bundlePurposeSync(),
               l10n.bundleConstraintAlwaysEncrypted()),
        option(BundleType::resources, Icon::Star, l10n.bundlePurposeSource(),
               l10n.bundleConstraintAffirmedOnly()),
    };
}

// Adding an id twice or removing one that is absent changes nothing, so a repeated tick does no
// harm to the counts.
void setMember(QSet<QString>& ids, const QString& id, bool member) {
    if (member) {
        ids.insert(id);
    } else {
        ids.remove(id);
    }
}

Label* heading(const QString& text) {
    return label(text, type::titleSmall);
}

/// `heardAsItComes`: the reason is new, and a reader hears it as it shows, as a field's error.
FlexLayout* purposeTexts(const PurposeOption& option, const std::optional<QString>& reason,
                         bool selected, bool heardAsItComes) {
    const TextStyle titleStyle =
        reason ? type::bodyMedium.bold().colored(colors::disabledContent) : type::bodyMedium.bold();
    auto* texts =
        column({.spacing = 2},
               {label(option.label, titleStyle),
                label(option.purpose, reason ? type::bodySmall.colored(colors::disabledContent)
                                             : type::bodySmall.muted())});
    // At most one extra line is shown. A reason why the kind is unavailable comes before its
    // constraint, and the constraint shows only while the kind is not the chosen one.
    if (reason) {
        Label* why = label(*reason, type::bodySmall.bold().colored(colors::error));
        makeAlertHeardOnce(*why, *reason, heardAsItComes);
        texts->add(
            row({.spacing = 4},
                {new IconView({.icon = Icon::InfoOutlined, .size = 13, .color = colors::error}),
                 expanded(why)}));
    } else if (!selected && !option.constraint.isEmpty()) {
        texts->add(aligned(Align::Start,
                           new Surface({.color = colors::secondaryContainer, .radius = 6},
                                       padded({6, 2}, label(option.constraint,
                                                            type::labelSmall.bold().colored(
                                                                colors::onSecondaryContainer))))));
    }
    return texts;
}

/// One choice of six, which a reader must hear by name, with whether it is the chosen one.
void announceAsChoice(Tappable& tile, const PurposeOption& option, bool selected,
                      const std::optional<QString>& reason) {
    tile.setAccessibleRole(QAccessible::RadioButton);
    tile.setCheckable(true);
    tile.setChecked(selected);
    tile.setAccessibleName(option.label);
    // The name holds only the kind, and the rest goes into the description: the purpose, then a
    // full stop and the reason if the tile is blocked.
    tile.setAccessibleDescription(reason ? option.purpose + u". "_s + *reason : option.purpose);
}

} // namespace

// `_text` is made from the member `_deps`, since the parameter has been moved from by then; this
// needs `_deps` to be declared before `_text` in the class. The body sets the starting choices
// first, then the takes that depend on them, then the footer, and makes the rows last.
ExportOptionsSheet::ExportOptionsSheet(const Ui& ui, ExportChoices choices, ExportOptionsDeps deps)
    : Sheet(ui, SheetOptions{.title = ui.l10n().exportLabel(),
                             .icon = Icon::Upload,
                             .padding = {sheetSides, 8, sheetSides, 16},
                             .heights = SheetHeights{.opening = 0.9, .least = 0.4, .most = 0.9}}),
      _choices(std::move(choices)),
      _deps(std::move(deps)),
      _text(ui, _deps.text) {
    setObjectName(u"share-export-options"_s);
    addCloseTitleAction();
    const bool hasIdentity = _deps.identity.has_value();
    _security = defaultExportSecurity(hasIdentity);
    // A project handed in settles the kind, and addBundleTypeChoice() then asks nothing. If both
    // projects are given, refine wins.
    if (_choices.refineProject) {
        _type = BundleType::refine;
    } else if (_choices.backTranslationProject) {
        _type = BundleType::backTranslation;
    }
    // With no takes for the current passage, the sheet opens on all passages.
    _allPassages = _choices.currentTakes.isEmpty();
    // Every custom passage starts out chosen; the user unticks those that should stay behind.
    for (const CustomPassage& passage : _choices.customPassages) {
        _chosenPassageIds.insert(passage.id);
    }
    if (_deps.identity) {
        _circle = firstCircleReachingAPeer(_deps.circles.circles(), *_deps.identity);
    }
    // `changed` makes the rows again, while `planned` touches only the button and the notice, so
    // the rows are left alone.
    connect(&_text, &TextExportSheetSection::changed, this, [this] { rebuild(); });
    connect(&_text, &TextExportSheetSection::planned, this, [this] { updateExportButton(); });
    // Reads the format, kind and scope, so it must come after they are set above.
    refreshTakes();
    // The button and the notice must exist before the first rebuild(), which ends in
    // updateExportButton(). The notice is optional, and is checked for null there.
    _exportButton = new Button(
        {.icon = Icon::Share, .height = exportButtonHeight, .fullWidth = true, .onTap = [this] {
             finishWithConfig();
         }});
    _exportButton->setObjectName(u"share-export-button"_s);
    _usfmNotice = _deps.makeUsfmNotice ? _deps.makeUsfmNotice() : nullptr;
    footer().add(column({.padding = {sheetSides, 8, sheetSides, 16}, .spacing = 8},
                        {_usfmNotice, _exportButton}));
    setPrimaryAction(_exportButton);
    rebuild();
}

// True only for a bundle whose kind is neither settled by a project nor picked yet. The zip and
// text formats never ask for one. While it is true, addRows() stops after the kinds and the export
// button is off.
bool ExportOptionsSheet::mustChooseType() const {
    return _format == ExportFormat::bundle && !_choices.refineProject &&
           !_choices.backTranslationProject && !_type;
}

// The one test for whether a take may go out under the current format and kind. The chosen set,
// the order of the list and the final config all use it, so a change to the rule reaches them
// together.
bool ExportOptionsSheet::isSendable(const TranslationRecording& take) const {
    return ExportTakeRule::of(_format, _type).allows(take, _deps.isOwnRecording);
}

QList<TranslationRecording> ExportOptionsSheet::sendableTakes() const {
    QList<TranslationRecording> sendable;
    for (const TranslationRecording& take : _scopeTakes) {
        if (isSendable(take)) {
            sendable.append(take);
        }
    }
    return sendable;
}

// Only bundles carry images, and the scope decides which flag counts: the project's for all
// passages, the passage's otherwise. It also lets a bundle without any chosen take be exported.
bool ExportOptionsSheet::imagesGoAlong() const {
    return _format == ExportFormat::bundle &&
           (_allPassages ? _choices.hasProjectImages : _choices.hasPassageImages);
}

// The checks run from left to right, so neither optional is read while empty. No circle or no
// identity counts as reaching nobody.
bool ExportOptionsSheet::circleReachesPeer() const {
    return _circle && _deps.identity && circleHasUsablePeer(*_circle, *_deps.identity);
}

// Only sync can be unavailable, as it needs encryption. The identity is checked first because
// canEncrypt() is given the identity itself; the circle may be missing and then goes in as null.
std::optional<QString> ExportOptionsSheet::unavailableReason(BundleType type) const {
    if (type != BundleType::sync) {
        return std::nullopt;
    }
    if (!_deps.identity) {
        return ui().l10n().bundleNeedsIdentity();
    }
    if (!canEncrypt(*_deps.identity, _circle ? &*_circle : nullptr)) {
        return ui().l10n().exportFailed();
    }
    return std::nullopt;
}

// Starts the choice over: every take in the scope that the rule allows becomes chosen, and earlier
// ticks are dropped. If the scope has five takes and the rule allows three, those three are
// chosen. It must run after each change of format, kind or scope, or the set could keep takes that
// the new rule blocks.
void ExportOptionsSheet::refreshTakes() {
    _scopeTakes = _allPassages ? _choices.projectTakes : _choices.currentTakes;
    _chosenTakeIds.clear();
    for (const TranslationRecording& take : sendableTakes()) {
        _chosenTakeIds.insert(take.id);
    }
}

void ExportOptionsSheet::setFormat(ExportFormat format) {
    _format = format;
    // Follows the new format, since the take rule depends on it. The chosen kind is kept, and is
    // there again when the user comes back to bundles.
    refreshTakes();
    if (_format == ExportFormat::text) {
        _text.refreshPlan();
    }
    rebuild();
}

// An empty type is what the Change button sends, and it brings all the kinds back. The security
// level is fitted to the new kind and the takes are chosen again before rebuild() draws them. The
// focus step must come last, because it overrides what rebuild() has just arranged.
void ExportOptionsSheet::setType(std::optional<BundleType> type) {
    _type = type;
    _security = applyBundleTypeToSecurity(_type, _security, _deps.identity.has_value());
    refreshTakes();
    rebuild();
    focusAfterTypeChoice();
}

void ExportOptionsSheet::focusAfterTypeChoice() {
    // The tile that had the focus is gone with the rebuild: the focus goes on to what is asked
    // next, the scope of a chosen kind or the first kind of a choice made again. The new rows show
    // once the events come round, as the rebuild's own return of the focus waits for, and a
    // control that does not show yet takes no focus.
    _refocusAt.reset();
    // rebuild() may have queued restoreFocus() already. With `_refocusAt` emptied, that call
    // returns without moving the focus, and this one alone decides where it goes.
    QMetaObject::invokeMethod(this, [this] { focusNextQuestion(); }, Qt::QueuedConnection);
}

void ExportOptionsSheet::focusNextQuestion() {
    QWidget* content = body().parentWidget();
    // The scope row exists only once the kind is settled, so finding it means a kind was chosen.
    // Otherwise the kinds are being asked again, and the focus goes to the first tile that can be
    // tapped, past any blocked one.
    if (auto* scope = content->findChild<SegmentedButton*>(u"share-export-scope"_s)) {
        scope->focusChoice();
        return;
    }
    for (auto* tile : content->findChildren<Tappable*>()) {
        if (tile->objectName().startsWith(u"share-bundle-type-"_s) && tile->isInteractive()) {
            tile->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void ExportOptionsSheet::rebuild() {
    // The control that had the focus goes with the rows. The one that takes its place in the
    // reading order gets it back once the new rows show, so that a choice made by keyboard keeps
    // the keyboard where it was.
    const qsizetype focused = focusStops(*body().parentWidget()).indexOf(window()->focusWidget());
    addRows();
    // The index is -1 when the focus is on none of these stops, and it is then left where it is.
    if (focused >= 0) {
        _refocusAt = focused;
        QMetaObject::invokeMethod(this, [this] { restoreFocus(); }, Qt::QueuedConnection);
    }
}

void ExportOptionsSheet::restoreFocus() {
    // Taking the index out makes it count once. If two rebuilds run before the events come round,
    // the first queued call uses the latest index and the second finds nothing to do.
    const auto index = std::exchange(_refocusAt, std::nullopt);
    const QWidgetList stops = focusStops(*body().parentWidget());
    if (!index || stops.isEmpty()) {
        return;
    }
    const bool byKeyboard = window()->testAttribute(Qt::WA_KeyboardFocusChange);
    // The new rows may have fewer stops: with index 7 and only five stops left, the last one gets
    // the focus. The Tab reason is given only if the window was being used by keyboard.
    focusStop(*stops.value(*index, stops.back()),
              byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

// Makes the body from the current fields, each question after the ones it depends on. Text has its
// own section and none of the take rows, a zip skips security and recipients, and a bundle without
// a kind stops after the tiles. Each path ends by bringing the export button up to date.
void ExportOptionsSheet::addRows() {
    body().clear();
    // Its pointers lead to the rows just cleared, so it is emptied along with them.
    _lists = {};
    addFormatChoice();
    if (_format == ExportFormat::text) {
        _text.addTo(body());
        updateExportButton();
        return;
    }
    addBundleTypeChoice();
    if (!mustChooseType()) {
        addScopeChoice();
        if (_format == ExportFormat::bundle) {
            addSecurityChoice();
            addRecipients();
        }
        addTakes();
        addCustomPassages();
    }
    updateExportButton();
}

void ExportOptionsSheet::addFormatChoice() {
    const AppLocalizations& l10n = ui().l10n();
    const bool hasProject = _text.hasActiveProject();
    // Segment numbers are cast to and from ExportFormat, so the segments must stay in the order of
    // its values. Text can be picked only with an active project.
    auto* formats = new SegmentedButton(
        {.segments = {{.text = l10n.exportFormatBundle(), .icon = Icon::Inventory2},
                      {.text = l10n.exportFormatZipFiles(), .icon = Icon::FolderZip},
                      {.text = l10n.exportFormatText(),
                       .icon = Icon::TextSnippet,
                       .enabled = hasProject}},
         .selected = int(_format),
         .fullWidth = true,
         .onChanged = [this](int index) { setFormat(ExportFormat(index)); }});
    formats->setObjectName(u"share-export-format"_s);
    // A reader enters the segments as a group, which the heading above them names.
    formats->setAccessibleName(l10n.exportFormatLabel());
    body().add(heading(l10n.exportFormatLabel()));
    body().add(formats);
}

// Shows all the kinds while none is chosen, and afterwards only the chosen one, with a button to
// choose again.
void ExportOptionsSheet::addBundleTypeChoice() {
    if (_format != ExportFormat::bundle || _choices.refineProject ||
        _choices.backTranslationProject) {
        return;
    }
    const AppLocalizations& l10n = ui().l10n();
    body().add(heading(l10n.bundleTypeQuestion()));
    auto* tiles = column({.spacing = 6}, {});
    for (const PurposeOption& option : bundlePurposeOptions(l10n)) {
        const bool selected = _type == option.type;
        if (_type && !selected) {
            continue;
        }
        const auto reason = unavailableReason(option.type);
        const QColor iconColor = reason     ? colors::disabledContent
                                 : selected ? colors::primary
                                            : colors::onSurfaceVariant;
        // Rows are made again for every choice: the same reason is not heard again.
        const bool newReason = reason && std::exchange(_heardReason, reason) != reason;
        FlexLayout* texts = purposeTexts(option, reason, selected, newReason);
        QWidget* trailing = nullptr;
        if (selected) {
            trailing = new Button({.text = l10n.changeButton(),
                                   .icon = Icon::Edit,
                                   .kind = ButtonKind::Text,
                                   .onTap = [this] { setType(std::nullopt); }});
        } else {
            trailing = new IconView({.icon = reason ? Icon::Block : Icon::RadioButtonUnchecked,
                                     .size = 22,
                                     .color = iconColor});
        }
        // The tap keeps the kind by value, as `option` is gone after the loop. A chosen or blocked
        // tile gets an empty callback and is made inactive below, so that only Change leads away
        // from a chosen kind.
        auto* tile = new Tappable(
            {.decoration = selected ? Decoration{.color = colors::primaryContainer,
                                                 .radius = 12,
                                                 .border = colors::primary,
                                                 .borderWidth = 2}
                                    : Decoration{.radius = 12, .border = colors::outlineVariant},
             .minHeight = 56,
             .onTap = selected || reason ? Callback()
                                         : Callback([this, type = option.type] { setType(type); })},
            row({.padding = selected ? 9 : 10, .spacing = 12},
                {new IconView({.icon = option.icon, .size = 22, .color = iconColor}),
                 expanded(texts), trailing}));
        tile->setInteractive(!selected && !reason);
        announceAsChoice(*tile, option, selected, reason);
        // focusNextQuestion() finds the tiles by the start of this name, so the two must change
        // together.
        tile->setObjectName(u"share-bundle-type-%1"_s.arg(int(option.type)));
        tiles->add(tile);
    }
    body().add(tiles);
}

void ExportOptionsSheet::addScopeChoice() {
    const AppLocalizations& l10n = ui().l10n();
    const bool bundle = _format == ExportFormat::bundle;
    // A scope without takes can still be picked for a bundle that has images for it. With no takes
    // in the current passage but an image for it, a bundle offers that passage and a zip does not.
    auto* scope =
        new SegmentedButton({.segments = {{.text = l10n.exportThisPassage(),
                                           .icon = Icon::Article,
                                           .enabled = !_choices.currentTakes.isEmpty() ||
                                                      (bundle && _choices.hasPassageImages)},
                                          {.text = l10n.exportAllPassages(),
                                           .icon = Icon::LibraryBooks,
                                           .enabled = !_choices.projectTakes.isEmpty() ||
                                                      (bundle && _choices.hasProjectImages)}},
                             .selected = _allPassages ? 1 : 0,
                             .fullWidth = true,
                             .onChanged = [this](int index) {
                                 _allPassages = index == 1;
                                 // Must come before the rebuild, which lists the takes of the new
                                 // scope.
                                 refreshTakes();
                                 rebuild();
                             }});
    scope->setObjectName(u"share-export-scope"_s);
    body().add(scope);
}

void ExportOptionsSheet::addSecurityChoice() {
    const AppLocalizations& l10n = ui().l10n();
    const bool hasIdentity = _deps.identity.has_value();
    // The identity test comes first and guards the use of the identity in canEncrypt(). Delivery
    // and resources are not offered encryption here at all.
    const bool canEncryptHere = hasIdentity && _type != BundleType::delivery &&
                                _type != BundleType::resources &&
                                canEncrypt(*_deps.identity, _circle ? &*_circle : nullptr);
    body().add(heading(l10n.securityLevelLabel()));
    // Segment numbers are SecurityLevel values, so the order matters. The encrypted segment stays
    // enabled while it is the current level, even when encryption is otherwise not offered, so the
    // selected segment is not a disabled one.
    auto* levels = new SegmentedButton(
        {.segments = {{.text = l10n.securityOpen(), .icon = Icon::LockOpen},
                      {.text = l10n.securitySigned(),
                       .icon = Icon::VerifiedUser,
                       .enabled = hasIdentity},
                      {.text = l10n.securityEncrypted(),
                       .icon = Icon::LockOutlined,
                       .enabled = canEncryptHere || _security == SecurityLevel::trusted}},
         .selected = int(_security),
         .fullWidth = true,
         .onChanged = [this](int index) {
             // A tapped level passes through the same rule as a change of kind, so the kind has
             // the last word, and the rebuild shows the level that comes out.
             _security =
                 applyBundleTypeToSecurity(_type, SecurityLevel(index), _deps.identity.has_value());
             rebuild();
         }});
    levels->setAccessibleName(l10n.securityLevelLabel());
    body().add(levels);
    if (_type == BundleType::sync) {
        body().add(
            label(l10n.autoEncryptHint(), type::bodySmall.italic().colored(colors::orange800)));
    }
    // Also shown when no circle is chosen, as circleReachesPeer() is false then too.
    if (hasIdentity && _security == SecurityLevel::trusted && !circleReachesPeer()) {
        auto* hint =
            label(l10n.bundleOpensOnThisDeviceOnly(), type::bodySmall.colored(colors::orange800));
        hint->setObjectName(u"trust-circles-export-hint"_s);
        body().add(hint);
    }
    if (!hasIdentity) {
        body().add(label(l10n.createIdentityHint(), type::bodySmall.colored(colors::outline)));
    }
}

// Shown only at the trusted level. With no circles yet, a button to add someone takes the place of
// the chips.
void ExportOptionsSheet::addRecipients() {
    if (_security != SecurityLevel::trusted) {
        return;
    }
    const AppLocalizations& l10n = ui().l10n();
    body().add(heading(l10n.selectRecipients()));
    const QList<TrustCircle> circles = _deps.circles.circles();
    if (circles.isEmpty()) {
        auto* add = new Button({.text = l10n.trustCirclesAddSomeone(),
                                .icon = Icon::PersonAdd,
                                .kind = ButtonKind::Outlined,
                                .onTap = [this] { launch(addSomeone()); }});
        add->setObjectName(u"trust-circles-add-someone-sheet"_s);
        body().add(aligned(Align::Start, add));
        return;
    }
    auto* chips = new FlowLayout({.spacing = 8});
    for (const TrustCircle& circle : circles) {
        // With an identity the number is how many the bundle would be encrypted for, otherwise
        // simply the circle's members. A circle named Team with a count of 3 reads "Team (3)".
        const qsizetype count = _deps.identity ? encryptionRecipientCount(*_deps.identity, circle)
                                               : circle.members.size();
        chips->addWidget(new Chip({.text = u"%1 (%2)"_s.arg(isolated(circle.name)).arg(count),
                                   .icon = Icon::Group,
                                   .selected = _circle && _circle->id == circle.id,
                                   .onTap = [this, circle] {
                                       // Stores a copy of the circle, so later changes in the
                                       // circle service do not reach `_circle` by themselves;
                                       // addSomeone() reads it again for that reason.
                                       _circle = circle;
                                       rebuild();
                                   }}));
    }
    auto* box = new QWidget;
    box->setLayout(chips);
    body().add(box);
}

// Waits for the adding to end, then settles which circle is chosen. Without an identity nothing is
// picked and the rows stay as they are.
QCoro::Task<> ExportOptionsSheet::addSomeone() {
    const auto added = co_await guarded(this, _deps.addSomeone());
    if (!_deps.identity) {
        co_return;
    }
    if (_circle) {
        // The chosen circle may have changed during the wait, so it is read again by its id. If
        // the service has no such circle now, the old copy is kept.
        _circle = _deps.circles.getCircle(_circle->id).value_or(*_circle);
    }
    _circle = circleAfterAdding(_circle, _deps.circles.circles(), added, *_deps.identity);
    rebuild();
}

void ExportOptionsSheet::addTakes() {
    // Sendable takes go first and blocked ones after them, each group in the order of the scope.
    // If A and C may go out and B may not, the scope A, B, C is listed as A, C, B with a count of
    // 2. So an index below `_sendableCount` is all it takes to tell that a row can be sent.
    _listedTakes = sendableTakes();
    _sendableCount = _listedTakes.size();
    for (const TranslationRecording& take : _scopeTakes) {
        if (!isSendable(take)) {
            _listedTakes.append(take);
        }
    }
    addTakeConstraint(_listedTakes.size() - _sendableCount);
    addTakesHeading();
    // The rows hold what they were listed from: a group drawn just before the list is made again
    // may still be made after it.
    _lists.takeRows = new LazyColumn(
        _listedTakes.size(),
        [this, takes = _listedTakes, sendable = _sendableCount,
         allPassages = _allPassages](qsizetype index) -> QWidget* {
            const TranslationRecording& take = takes.at(index);
            const bool canSend = index < sendable;
            return new ExportTakeRow(
                ui(), take,
                {.canSend = canSend,
                 .chosen = canSend && _chosenTakeIds.contains(take.id),
                 .stages = _deps.stagesFor ? _deps.stagesFor(take) : ProjectStageList{},
                 .passageLabel = _deps.passageLabels.value(take.id),
                 .allPassages = allPassages,
                 .onChosen = [this, id = take.id](bool chosen) { chooseTake(id, chosen); }});
        },
        body().options().spacing);
    body().add(_lists.takeRows);
}

// Makes no rows again: the count and the button are all that depends on a single tick, and the
// list keeps its place.
void ExportOptionsSheet::chooseTake(const QString& id, bool chosen) {
    setMember(_chosenTakeIds, id, chosen);
    showTakeCount();
    updateExportButton();
}

void ExportOptionsSheet::chooseAllTakesOrNone() {
    // Read before the set is cleared, since it depends on it. With two of three chosen the tap
    // chooses all three, and with three of three it chooses none.
    const bool all = !allTakesChosen();
    _chosenTakeIds.clear();
    for (qsizetype index = 0; index < _sendableCount; ++index) {
        if (all) {
            _chosenTakeIds.insert(_listedTakes.at(index).id);
        }
        // Rows not made yet read the choice as they are made.
        if (auto* row = static_cast<ExportTakeRow*>(_lists.takeRows->rowAt(index))) {
            row->setChosen(all);
        }
    }
    showTakeCount();
    updateExportButton();
}

// Comparing sizes is enough, because refreshTakes() and chooseAllTakesOrNone() put in only ids of
// sendable takes. With nothing to send it is false, so the button reads All and not None.
bool ExportOptionsSheet::allTakesChosen() const {
    return _sendableCount > 0 && _chosenTakeIds.size() == _sendableCount;
}

// Explains why some rows cannot be ticked. It stays out when nothing is blocked or when the rule
// sets neither limit; if a rule had both, only the affirmed limit would be named.
void ExportOptionsSheet::addTakeConstraint(qsizetype blocked) {
    const AppLocalizations& l10n = ui().l10n();
    const auto rule = ExportTakeRule::of(_format, _type);
    const QString constraint = rule.affirmedOnly  ? l10n.bundleConstraintAffirmedOnly()
                               : rule.ownWorkOnly ? l10n.bundleConstraintOwnWorkOnly()
                                                  : QString();
    if (blocked <= 0 || constraint.isEmpty()) {
        return;
    }
    body().add(new Surface(
        {.color = colors::secondaryContainer, .radius = 12},
        row({.padding = 12, .spacing = 12},
            {new IconView(
                 {.icon = Icon::InfoOutlined, .size = 20, .color = colors::onSecondaryContainer}),
             expanded(column({.spacing = 2}, {label(constraint, type::bodyMedium.bold()),
                                              label(l10n.blockedFromExportCount(int(blocked)),
                                                    type::bodyMedium)}))})));
}

void ExportOptionsSheet::addTakesHeading() {
    _lists.takeCount = heading({});
    _lists.allOrNone =
        new Button({.kind = ButtonKind::Text, .enabled = _sendableCount > 0, .onTap = [this] {
                        chooseAllTakesOrNone();
                    }});
    // Both widgets are made without text and filled by showTakeCount(), which therefore needs them
    // to exist.
    body().add(row({.spacing = 8}, {expanded(_lists.takeCount), _lists.allOrNone}));
    showTakeCount();
}

void ExportOptionsSheet::showTakeCount() {
    const AppLocalizations& l10n = ui().l10n();
    // The total counts sendable takes only: with five in the scope, two of them blocked and one
    // unticked, the numbers are 2 and 3.
    _lists.takeCount->setText(
        l10n.recordingsCount(int(_chosenTakeIds.size()), int(_sendableCount)));
    _lists.allOrNone->setText(allTakesChosen() ? l10n.noneButton() : l10n.allButton());
}

// Only contribute lets the user pick passages. Sync takes them all along without asking, in
// finishWithConfig().
void ExportOptionsSheet::addCustomPassages() {
    if (_format != ExportFormat::bundle || _type != BundleType::contribute ||
        _choices.customPassages.isEmpty()) {
        return;
    }
    _lists.passageCount = heading({});
    _lists.allPassagesOrNone = new Button(
        {.kind = ButtonKind::Text, .onTap = [this] { choosePassages(!allPassagesChosen()); }});
    body().add(row({.spacing = 8}, {expanded(_lists.passageCount), _lists.allPassagesOrNone}));
    const QString language = ui().localization.language();
    for (const CustomPassage& passage : _choices.customPassages) {
        const bool chosen = _chosenPassageIds.contains(passage.id);
        auto* check = new CheckRow(
            {.title = passage.displayTitleForLanguage(language),
             .titleLines = 2,
             .icon = chosen ? Icon::Article : Icon::ArticleOutlined,
             .iconColor = colors::primary,
             .checked = chosen,
             .padding = {0, 4},
             .dense = true,
             .onChanged = [this, id = passage.id](bool checked) { choosePassage(id, checked); }});
        // The rows are not made again on a tick, so the mark is changed in place. The row is also
        // the context of the connection, which ends with it.
        connect(check, &CheckRow::toggled, check, [check](bool checked) {
            check->setMarkIcon(checked ? Icon::Article : Icon::ArticleOutlined);
        });
        // Rows are kept in the order of `customPassages`, and choosePassages() relies on the two
        // having the same index.
        _lists.passageRows.append(check);
        body().add(check);
    }
    showPassageCount();
}

void ExportOptionsSheet::choosePassage(const QString& id, bool chosen) {
    setMember(_chosenPassageIds, id, chosen);
    showPassageCount();
    updateExportButton();
}

// The set is emptied first, so for none it only remains to untick the rows. The rows and the
// passages are walked by one index.
void ExportOptionsSheet::choosePassages(bool all) {
    _chosenPassageIds.clear();
    for (qsizetype index = 0; index < _lists.passageRows.size(); ++index) {
        if (all) {
            _chosenPassageIds.insert(_choices.customPassages.at(index).id);
        }
        _lists.passageRows.at(index)->setChecked(all);
    }
    showPassageCount();
    updateExportButton();
}

// Would be true for an empty list as well, but the callers exist only once addCustomPassages() has
// found passages to show.
bool ExportOptionsSheet::allPassagesChosen() const {
    return _chosenPassageIds.size() == _choices.customPassages.size();
}

void ExportOptionsSheet::showPassageCount() {
    const AppLocalizations& l10n = ui().l10n();
    _lists.passageCount->setText(l10n.passagesToAssignCount(int(_chosenPassageIds.size()),
                                                            int(_choices.customPassages.size())));
    _lists.allPassagesOrNone->setText(allPassagesChosen() ? l10n.noneButton() : l10n.allButton());
}

// Runs at the end of each rebuild and after each tick, and so is the one place where the export
// button gets its text and state.
void ExportOptionsSheet::updateExportButton() {
    const AppLocalizations& l10n = ui().l10n();
    if (_usfmNotice) {
        // Outside the text format the notice is given no request and no files, so it does not go
        // on speaking of an earlier text choice.
        _usfmNotice->set(_format == ExportFormat::text ? _text.request() : nullptr,
                         _format == ExportFormat::text && _text.hasFiles());
    }
    if (_format == ExportFormat::text) {
        _exportButton->setText(l10n.exportVerseText());
        _exportButton->setEnabled(_text.hasFiles());
        return;
    }
    const int chosen = int(_chosenTakeIds.size());
    const bool contributesPassages = _format == ExportFormat::bundle &&
                                     _type == BundleType::contribute &&
                                     !_chosenPassageIds.isEmpty();
    QString text;
    // The first thing that applies names the button: a missing kind, then takes, images and
    // passages. A contribute bundle with no takes, no images and two chosen passages speaks of two
    // passages and is enabled. A zip with no takes speaks of 0 recordings and is disabled.
    if (mustChooseType()) {
        text = l10n.chooseBundleTypeFirst();
    } else if (chosen > 0) {
        text = l10n.exportNRecordings(chosen);
    } else if (imagesGoAlong()) {
        text = l10n.exportImages();
    } else if (contributesPassages) {
        text = l10n.exportNPassages(int(_chosenPassageIds.size()));
    } else {
        text = l10n.exportNRecordings(0);
    }
    _exportButton->setText(text);
    // Repeats the conditions of the texts above, so a new kind of content needs a branch there and
    // a term here.
    _exportButton->setEnabled(!mustChooseType() &&
                              (chosen > 0 || imagesGoAlong() || contributesPassages));
}

// Gathers the fields into the config that the sheet ends with. Text carries only its request
// besides format and scope, and without files the sheet stays open.
void ExportOptionsSheet::finishWithConfig() {
    ExportConfig config{.format = _format, .allPassages = _allPassages};
    if (_format == ExportFormat::text) {
        if (!_text.hasFiles()) {
            return;
        }
        config.textRequest = _text.request();
        finish(config);
        return;
    }
    // Walks the scope and not the list on show, so the recordings go out in the scope's order,
    // without the sendable ones moved to the front. The rule is applied once more to each.
    for (const TranslationRecording& take : _scopeTakes) {
        if (_chosenTakeIds.contains(take.id) && isSendable(take)) {
            config.recordings.append(take);
        }
    }
    config.security = _security;
    if (_format == ExportFormat::bundle) {
        config.type = _type.value_or(BundleType::refine);
        // A circle may still be set from an earlier choice of the trusted level; at any other
        // level it is left out of the config.
        if (_security == SecurityLevel::trusted) {
            config.circle = _circle;
        }
        if (_type == BundleType::contribute || _type == BundleType::sync) {
            for (const CustomPassage& passage : _choices.customPassages) {
                // Of three custom passages with one chosen, sync carries all three and contribute
                // just the one.
                if (_type == BundleType::sync || _chosenPassageIds.contains(passage.id)) {
                    config.customPassages.append(passage);
                }
            }
        }
    }
    finish(config);
}

} // namespace orvel
