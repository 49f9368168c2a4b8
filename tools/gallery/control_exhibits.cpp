/*
 * Builds three pages of the gallery: buttons and chips, inputs, and content such as pills,
 * progress and banners. Each page function makes a new widget tree and gives it to the caller,
 * keeping nothing between calls, so a page can be built again after a change of language. The
 * helpers above them build single rows for one state or kind. Most callbacks are empty or change
 * only the control itself, so a page needs no data behind it. States that are set by a method are
 * applied to a control before it is put into its row or column.
 */
#include "exhibits.h"

#include "utils/literals.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/controls/pills.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/controls/slider.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flow_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/paged_sheet.h"

namespace orvel {

namespace {

// The button page makes one row for each entry, in this order. A further kind appears in the
// gallery only when it is added here.
constexpr ButtonKind kinds[] = {ButtonKind::Filled, ButtonKind::Tonal, ButtonKind::Outlined,
                                ButtonKind::Text};

// Makes a chip that flips its own selection: one that starts selected is unselected by the first
// tap and selected again by the second.
Chip* togglingChip(ChipOptions options) {
    auto* chip = new Chip(std::move(options));
    // The callback needs the chip's address, so it can be set only after the chip exists and not
    // through the options. It is held by the chip it points to.
    chip->setOnTap([chip] { chip->setSelected(!chip->isSelected()); });
    return chip;
}

// Shows the same seven controls for whichever kind is given, so that the rows can be compared
// column by column: plain, with icon, with another color, disabled, busy, with a badge, and a
// disabled icon button.
QLayout* buttonsOfKind(ButtonKind kind, const AppLocalizations& l10n) {
    // Busy and the badge are set by methods, not by options, which is why these two buttons are
    // named variables while the others are made in place.
    auto* busy = new Button({.text = l10n.shareRecording(), .kind = kind});
    busy->setBusy(true);
    auto* badged =
        new IconButton({.icon = Icon::Chat, .tooltip = l10n.moreActions(), .kind = kind});
    badged->setBadge(u"3"_s);
    return flow({new Button({.text = l10n.saveButton(), .kind = kind}),
                 new Button({.text = l10n.newProject(), .icon = Icon::Add, .kind = kind}),
                 new Button({.text = l10n.deleteAction(), .kind = kind, .color = colors::error}),
                 new Button({.text = l10n.cancelButton(), .kind = kind, .enabled = false}), busy,
                 badged, new IconButton({.icon = Icon::Mic, .kind = kind, .enabled = false})});
}

// The two calls differ only in `titleMayWrap`, so the same long title and the same controls show
// what wrapping changes. The title and the play button keep the default priority.
QWidget* adaptiveRow(const AppLocalizations& l10n, bool titleMayWrap) {
    QList<AdaptiveControl> controls{
        {.view = label(l10n.cannotRemoveOnlyProject(), type::titleSmall, 1), .flexible = true},
        {.view = new IconButton({.icon = Icon::PlayArrow, .tooltip = l10n.playTooltip()})}};
    // The pairs must all have one type for this braced list to compile, here an icon with its
    // text. The five buttons made from them are secondary, so they are the ones marked as less
    // important when the row gets narrow.
    for (const auto& [icon, tooltip] :
         {std::pair(Icon::ZoomIn, l10n.zoomIn()), std::pair(Icon::ZoomOut, l10n.zoomOut()),
          std::pair(Icon::Share, l10n.shareRecording()), std::pair(Icon::Edit, l10n.editAction()),
          std::pair(Icon::Undo, l10n.undoAction())}) {
        controls.append({.view = new IconButton({.icon = icon, .tooltip = tooltip}),
                         .priority = ControlPriority::Secondary});
    }
    return card(new AdaptiveControlRow({.titleMayWrap = titleMayWrap}, controls), {12, 4});
}

// Puts small indicators side by side in one flow. The progress ring is shown both without a value
// and at 0.7, and the status pill both inside a header pill and alone with a second icon and a
// count of 2.
QLayout* pills(const AppLocalizations& l10n) {
    return flow(
        {.spacing = 12},
        {new Tag({.text = l10n.sourceBadge(), .icon = Icon::Star, .color = colors::amber900}),
         new Tag({.text = l10n.recordingCount(3), .icon = Icon::Mic}),
         new HeaderPill(
             new StatusPill({Icon::EditNote, u"1 · "_s + l10n.statusDraft(), colors::orange900}),
             {.color = colors::orange50, .radius = 8, .border = colors::orange200}, {8, 4}),
         new StatusPill(
             {Icon::Verified, l10n.statusAffirmed(), colors::green700, Icon::Handshake, 2}),
         new PulsingFade(iconView(Icon::FiberManualRecord, 16, colors::red)), avatar(Icon::Person),
         new ProgressRing({.size = 24}),
         new ProgressRing({.value = 0.7, .track = colors::secondaryContainer})});
}

} // namespace

// Fills the column from top to bottom, so the order of the `add` calls is the order on the page.
// The row helpers are called once for each variant.
QWidget* buttonExhibits(const Ui& ui) {
    const AppLocalizations& l10n = ui.l10n();
    auto* page = new ScrollColumn(exhibitColumn);
    FlexLayout& content = page->content();
    // The first three chips toggle when tapped. The status filter chips have empty callbacks, so
    // the selected and the unselected one keep their states here, and both looks stay visible.
    content.add(new FadingChipRow(
        {togglingChip({.text = l10n.projects(), .selected = true}),
         togglingChip({.text = l10n.collections(), .icon = Icon::Folder}),
         togglingChip({.text = l10n.stagesTitle(),
                       .color = colors::purple700,
                       .trailingIcon = Icon::ArrowDropDown}),
         new Chip({.text = l10n.sourceBadge(), .enabled = false}),
         new StatusFilterChip({.label = l10n.statusRefined(),
                               .color = colors::blue600,
                               .selected = true,
                               .onTap = [] {}}),
         new StatusFilterChip(
             {.label = l10n.statusAffirmed(), .color = colors::green700, .onTap = [] {}})}));
    // One list feeds both segmented buttons and the tab bar, so the three controls can be compared
    // with the same texts and icons.
    const QList<Choice> statuses{{l10n.statusDraft(), Icon::EditNote},
                                 {l10n.statusRefined(), Icon::RateReview},
                                 {l10n.statusAffirmed(), Icon::Verified}};
    content.add<SegmentedButton>({.segments = statuses});
    content.add<SegmentedButton>(
        {.segments = statuses, .selected = 1, .multiple = true, .fullWidth = true});
    content.add<TabBar>({.tabs = statuses});
    content.add(adaptiveRow(l10n, false));
    content.add(adaptiveRow(l10n, true));
    for (const ButtonKind kind : kinds) {
        content.add(buttonsOfKind(kind, l10n));
    }
    // A long text in a tall button of full width shows how the label fits beside the icon.
    content.add<Button>({.text = l10n.cannotRemoveOnlyProject(),
                         .icon = Icon::Check,
                         .height = 56,
                         .fullWidth = true});
    // Both callbacks are given but do nothing, as there are no pages to turn here.
    content.add(new PagerButtons([] {}, [] {}));
    return page;
}

// Controls that need a method call to reach their state are made first. The rest are written in
// place in the list, which is also their order on the page.
QWidget* inputExhibits(const Ui& ui) {
    const AppLocalizations& l10n = ui.l10n();
    auto* wrong =
        new TextField({.text = u"Mark 1"_s, .label = l10n.newProject(), .icon = Icon::Folder});
    // The error is set on a field that already has text, a label and an icon, so the page shows it
    // together with all three.
    wrong->setError(l10n.cannotRemoveOnlyProject());
    auto* disabled = new TextField({.label = l10n.stagesTitle()});
    disabled->setEnabled(false);
    auto* search = searchField(l10n.searchHint(), {});
    // The text is filled in so that the search field is seen in use; its hint alone would show
    // only the empty state.
    search->setText(l10n.projects());
    // Normal and dense, enabled and disabled variants stand on one page. Of the radio rows, index
    // 0 is selected, the draft status, and the last one is disabled.
    return new ScrollColumn(
        exhibitColumn,
        {search,
         row({.spacing = 12, .align = Align::Start},
             {new TextField({.label = l10n.projects(),
                             .hint = l10n.projectKeyTermWordHint(),
                             .autofocus = true}),
              disabled}),
         wrong,
         new TextField(
             {.hint = l10n.projectKeyTermWordHint(), .helper = l10n.noProjects(), .dense = true}),
         new TextField({.text = l10n.projectKeyTermDeleteMessage(),
                        .label = l10n.projectKeyTermRemarkSection(),
                        .maxLines = 4}),
         new SwitchRow({.title = l10n.projectKeyTermAppliesHere(),
                        .subtitle = l10n.projectKeyTermPassageFromSource(),
                        .icon = Icon::Article,
                        .checked = true}),
         new CheckRow({.title = l10n.selectAll(), .checked = true, .dense = true}),
         new RadioGroup(
             {.rows = {{.title = l10n.statusDraft(), .dense = true},
                       {.title = l10n.statusRefined(), .dense = true},
                       {.title = l10n.statusAffirmed(), .dense = true, .enabled = false}},
              .selected = 0}),
         row({new Toggle(ToggleKind::Switch, {}), new Toggle(ToggleKind::CheckBox, {}),
              new Toggle(ToggleKind::Switch, {.checked = true, .enabled = false}),
              new Toggle(ToggleKind::Switch, {.enabled = false}),
              new Toggle(ToggleKind::CheckBox, {.checked = true, .enabled = false}),
              new Slider({.maximum = 6, .value = 2})})});
}

QWidget* contentExhibits(const Ui& ui) {
    const AppLocalizations& l10n = ui.l10n();
    // This message serves as the long sample text for the spans, the selectable region and the
    // list row.
    const QString paragraph = l10n.projectKeyTermDeleteMessage();
    // With one line allowed, the bold word and the paragraph after it share that line, which shows
    // how differently styled spans are cut together when the width is too small.
    auto* spans = new Label({.maxLines = 1});
    spans->setSpans({{l10n.projects() + u' ', type::bodyMedium.bold().colored(colors::primary)},
                     {paragraph, type::bodyMedium}});
    auto* failed = new StateView(new QWidget);
    // The action of the failed state switches the same view to loading. Nothing ends that loading,
    // so the view stays so until the page is built again.
    failed->showFailed(l10n.projectKeyTermSaveFailed(), [failed] { failed->showLoading(); });
    auto* typeScale = flow();
    // The same word is repeated in each style, so that only the style differs between the labels.
    for (const TextStyle& style : {type::headlineMedium, type::titleLarge, type::titleMedium.bold(),
                                   type::bodyLarge, type::bodyMedium, type::labelSmall}) {
        typeScale->addWidget(label(l10n.projects(), style));
    }
    // The progress bar appears at 0.4 and without a value. The collapsed section header has no
    // content of its own here and shows only its heading and its count.
    auto* page = new ScrollColumn(
        exhibitColumn,
        {typeScale, spans, pills(l10n),
         row({.spacing = 16}, {new ProgressBar({.value = 0.4}), new ProgressBar}),
         new Expander({.icon = Icon::MenuBook, .title = l10n.sourceBadge(), .padding = 0},
                      card(new OrvelSelectableRegion({.text = paragraph}))),
         new SectionHeader({.icon = Icon::Key,
                            .title = l10n.keyTermsType(),
                            .collapsed = true,
                            .trailing = new Tag({.text = u"12"_s}),
                            .padding = 0}),
         new ListRow(
             {.title = l10n.newProject(),
              .subtitle = paragraph,
              .leading = avatar(Icon::Folder),
              .trailing = new IconButton({.icon = Icon::MoreVert, .tooltip = l10n.moreActions()}),
              .padding = {16, 8, 4, 8},
              .decoration = {.radius = 8, .accent = colors::purple700},
              .selected = true,
              .onTap = [] {}}),
         new Banner({.text = l10n.cannotRemoveOnlyProject(), .tone = BannerTone::Warning}),
         row({expanded(new EmptyState({.icon = Icon::FolderOff, .title = l10n.noProjects()})),
              failed})});
    // The info bar is a sibling of the scrolling column and not a part of it, so it stays in place
    // while the content below moves.
    return boxed(
        column({new PassageInfoBar({.title = u"Mark 1:1–13"_s, .subtitle = l10n.recordingCount(2)}),
                page}));
}

} // namespace orvel
