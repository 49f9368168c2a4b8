/*
 * Shows who made a take and when, its comment count, status, names and source badge, with the menu
 * button at the end of the first line. The status button exists twice, once beside the author and
 * once on a line below. setEntry() fills both alike, and placeStatus() then shows the one that
 * suits the current width. Resizing repeats only that last choice.
 */
#include "screens/translate/take_card_header.h"

#include "models/formats/time_format.h"
#include "models/projects/stage_labels.h"
#include "models/projects/stage_rules.h"
#include "screens/translate/translate_context.h"
#include "services/translate/take_list.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/identity/author_swatch.h"
#include "views/identity/identity_label.h"
#include "views/kit/controls/button.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/status/recording_status_visuals.h"
#include "views/status/workflow_status_pill.h"

namespace orvel {

namespace {

constexpr int touchTarget = 44;
constexpr int statusGap = 6;
constexpr TextStyle authorStyle = type::bodySmall.sized(12.5).bold();
constexpr TextStyle timeStyle = type::bodySmall.sized(10);

// Without fill or padding the tag reads as an icon with text, in line with the labels around it.
TagOptions plainTag(const QString& text, Icon icon, const QColor& color, const TextStyle& style) {
    return {.text = text,
            .icon = icon,
            .color = color,
            .fill = colors::transparent,
            .style = style,
            .padding = 0};
}

// Asks isHidden(), not isVisible(): before the window is shown isVisible() is false for every
// widget, and all widths would come out as 0.
int widthIfShown(const QWidget* widget) {
    return widget->isHidden() ? 0 : widget->sizeHint().width();
}

} // namespace

TakeStatusButton::TakeStatusButton(Callback onTap)
    : Tappable({.decoration = {.radius = 8}, .minHeight = touchTarget, .onTap = std::move(onTap)}),
      _pill(new WorkflowStatusPill),
      _frame(new Surface({}, row({.padding = {9, 4}}, {_pill}))) {
    // The painted frame may be as low as 28, while the button around it keeps the full 44 for
    // touch.
    _frame->setMinimumHeight(28);
    setLayout(row({_frame}));
}

// The pill and the accessible name get the same stage and status text, so a screen reader tells
// what the pill shows. Without the permission to pick a workflow the status still shows but does
// not react.
void TakeStatusButton::setEntry(const TakeListEntry& entry, const AppLocalizations& l10n) {
    const RecordingStatus status = entry.take.status;
    const RecordingStatusVisuals visuals = recordingStatusVisualsFor(status);
    const auto stage = displayedStageNumber(entry.stages, entry.take.stage);
    const QString statusText = localizedStatusLabel(l10n, status);
    _pill->set(entry.stages, stage, status, statusText);
    _frame->setDecoration({.color = visuals.fillColor, .radius = 8, .border = visuals.borderColor});
    setToolTip(statusPillTooltip(entry, l10n));
    setAccessibleName(workflowPillLabel(stage, statusText));
    setInteractive(entry.permissions.pickWorkflow);
}

TakeCardHeader::TakeCardHeader(const TranslateContext& app, const Actions& actions)
    : _app(app),
      _you(label({}, authorStyle.colored(colors::onSurfaceVariant), 1)),
      _author(new IdentityLabel(app, {})),
      _separator(label(u" · "_s, timeStyle.colored(ink(0.3)), 1)),
      _time(label({}, timeStyle.colored(colors::onSurfaceVariant), 1)),
      _commentCount(new Tag({.iconSize = 12, .maxLines = 2})),
      _comments(new Tappable({.decoration = {.radius = 8}, .onTap = actions.onComments},
                             padded({4, 2}, _commentCount))),
      _statusBeside(new TakeStatusButton(actions.onStatus)),
      _statusBelow(new TakeStatusButton(actions.onStatus)),
      _more(new IconButton({.icon = Icon::MoreVert,
                            .color = ink(0.55),
                            .iconSize = 18,
                            .size = touchTarget,
                            .onTap = actions.onMore})),
      _name(new Tag({.iconSize = 12, .maxLines = 2})),
      _nameSeparator(label(u"·"_s, type::labelSmall.colored(ink(0.4)), 1)),
      _source(new Tag({.iconSize = 12, .maxLines = 2})),
      _sourceBadge(new Tag({.icon = Icon::Star,
                            .color = colors::amber800,
                            .fill = faded(colors::amber, 0.2),
                            .border = faded(colors::amber, 0.5),
                            .style = type::labelSmall.semiBold(),
                            .iconSize = 12,
                            .radius = 8})) {
    auto* leading = row({_you, _author, _separator, _time, _comments});
    auto* names = row({.padding = {0, 0, 8, 0}, .spacing = 4}, {_name, _nameSeparator, _source});
    setLayout(
        column({new TrailingHugRow(leading, _statusBeside, statusGap, _more),
                aligned(Align::End, _statusBelow), names, aligned(Align::Start, _sourceBadge)}));
}

void TakeCardHeader::setEntry(const TakeListEntry& entry, bool hasMenu) {
    showAuthor(entry);
    showComments(entry);
    showNames(entry);
    _statusBeside->setEntry(entry, _app.l10n());
    _statusBelow->setEntry(entry, _app.l10n());
    _more->setTooltip(_app.l10n().moreActions());
    setShown(*_more, hasMenu);
    // Has to come last, because it measures the labels and checks which of them the steps above
    // have hidden.
    placeStatus();
}

Label& TakeCardHeader::takeName() const {
    return _name->label();
}

QWidget* TakeCardHeader::menuButton() const {
    return _more;
}

void TakeCardHeader::showAuthor(const TakeListEntry& entry) {
    // An empty text hides the label, so either this one or the author's name shows, never both.
    _you->setTextOrHide(entry.isByYou ? _app.l10n().contributorYou() : QString());
    if (!entry.isByYou) {
        _author->set({.authorFingerprint = entry.take.authorFingerprint,
                      .color = authorSwatch(entry.take.authorFingerprint),
                      .compact = true});
    }
    setShown(*_author, !entry.isByYou);
    _time->setText(formatTimestamp(entry.take.createdAt, _app.clock.now(), _app.l10n()));
    // Where the line runs short, another author's name gives way, never the time.
    _time->setMinimumWidth(_time->sizeHint().width());
}

void TakeCardHeader::showComments(const TakeListEntry& entry) {
    _commentCount->set(plainTag(QString::number(entry.commentCount), Icon::ChatBubble,
                                entry.inCollectionView ? ink(0.6) : colors::green,
                                type::labelSmall.semiBold()));
    _comments->setTooltip(_app.l10n().navRefine());
    _comments->setInteractive(entry.permissions.openInRefine);
    // The count is hidden at 0, which also lets statusFitsBesideAuthor() treat the author's name
    // as one that may shrink.
    setShown(*_comments, entry.commentCount > 0);
}

void TakeCardHeader::showNames(const TakeListEntry& entry) {
    const bool hasName = !entry.takeLabel.isEmpty();
    const bool hasSource = !entry.sourceLabel.isEmpty();
    // The separator needs a text on both sides. The source carries its own icon only when it
    // stands alone, since after a name the dot already sets it apart.
    _name->set(plainTag(entry.takeLabel,
                        shownTakeName(entry.take) ? Icon::LabelOutlined : Icon::Mic, ink(0.65),
                        type::labelSmall.semiBold()));
    // The source's name may come from another install, and hold anything.
    _source->set(plainTag(printableLine(entry.sourceLabel), hasName ? Icon::None : Icon::Layers,
                          ink(0.55), type::labelSmall.italic()));
    _sourceBadge->setText(_app.l10n().sourceBadge());
    setShown(*_name, hasName);
    setShown(*_nameSeparator, hasName && hasSource);
    setShown(*_source, hasSource);
    setShown(*_sourceBadge, entry.take.isSource());
}

bool TakeCardHeader::statusFitsBesideAuthor() const {
    // Another author's name may be cut short for the status, unless comments share the line.
    const int author = _comments->isHidden() ? 0 : widthIfShown(_author);
    // Say the header is 360 wide, the menu button 44, the time 60, the separator 10 and the status
    // 100. Without comments an author of any width counts as 0, and 70 + 6 + 100 = 176 fits into
    // 316. With comments of 30 and an author of 150, 250 + 106 = 356 does not.
    const int leading = author + widthIfShown(_you) + widthIfShown(_separator) +
                        widthIfShown(_time) + widthIfShown(_comments);
    // The status is measured by its size hint even while hidden. Through widthIfShown() it would
    // count as 0 once moved below, and the answer would depend on the previous placement.
    return leading + statusGap + _statusBeside->sizeHint().width() <= width() - widthIfShown(_more);
}

// Sets both buttons from one answer, so exactly one of them is ever on show.
void TakeCardHeader::placeStatus() {
    const bool fits = statusFitsBesideAuthor();
    _statusBeside->setVisible(fits);
    _statusBelow->setVisible(!fits);
}

void TakeCardHeader::resizeEvent(QResizeEvent*) {
    // An entry may arrive before the header has its final width, so the choice is made again here.
    // It depends on the width alone, so the height that the lower button adds does not change it.
    placeStatus();
}

} // namespace orvel
