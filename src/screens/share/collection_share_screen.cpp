/*
 * Shows either a list of passages whose takes can be filtered, picked and exported as an archive,
 * or two data exports, according to one mode. The widgets are built once. After that, taps,
 * searches, crossings of the compact height, export progress and changes in the app state lead to
 * refresh(), which sets the widgets again from the fields and the state. The filter is worked out
 * afresh by each user of it, so the list, the chips and the archive follow the same rules. While
 * an export runs, the modes, chips and export actions are off.
 */
#include "screens/share/collection_share_screen.h"

#include "models/projects/stage_labels.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/context/state_refresher.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/flow_layout.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/passages/passage_multi_select_list.h"
#include "views/status/recording_status_visuals.h"

namespace orvel {
namespace {

constexpr int exportButtonHeight = 56;
constexpr int chipsHeaderHeight = 130;
// Added to the chips header when the collection has a stage axis: the list is then given 130 + 96
// = 226 as its header height, and 130 without one.
constexpr int stageChipsHeight = 96;
/// Below this height the mode toggle gives way to two icon buttons.
constexpr int compactBodyHeight = 242;

} // namespace

// Members are made in the order the class declares them, and `_exports` is made from `_services`,
// so `_services` must stay declared before it. The topics given to the refresher are the parts of
// the app state that the screen draws from; progress of an export comes by the `changed` signal
// instead.
CollectionShareScreen::CollectionShareScreen(const ShareContext& app)
    : _app(app),
      _services(app.makeServices.collection()),
      _exports(_services->exports, *this),
      _refresher(app, this,
                 Topic::takes | Topic::projects | Topic::collections | Topic::activeProject,
                 [this] { refresh(); }) {
    setObjectName(u"collection-share-screen"_s);
    connect(&_exports, &CollectionShareExports::changed, this, &CollectionShareScreen::refresh);
    build();
}

// Makes the widgets and their handlers, while much of their text and all that depends on a running
// export is left to refresh(). The mode buttons, the header and the footer come before the list,
// because it takes them in its options.
void CollectionShareScreen::build() {
    const AppLocalizations& l10n = _app.l10n();
    _empty = new EmptyState;
    // Segment 0 is recordings and segment 1 is data. refreshModes() gives the same two in the same
    // order and selects by the same numbers, so a change of order must be made in both places.
    _modeToggle = new SegmentedButton(
        {.segments = {{.text = l10n.collectionShareModeRecordings(), .icon = Icon::Mic},
                      {.text = l10n.collectionShareModeData(), .icon = Icon::TableChart}},
         .showsCheck = false,
         .fullWidth = true,
         .onChanged = [this](int index) { setMode(index == 0 ? Mode::recordings : Mode::data); }});
    _listModes = modeButtons(u"list"_s);
    _dataModes = modeButtons(u"data"_s);
    auto* header = listHeader();
    auto* footer = listFooter();
    _list = new PassageMultiSelectList(
        _app.ui,
        {.header = header,
         .headerHeight =
             chipsHeaderHeight +
             (collectionStageAxis(_app.state, _app.state.collections().collectionScopeProjectIds())
                      .isOn()
                  ? stageChipsHeight
                  : 0),
         .footer = footer,
         .searchTrailing = _listModes,
         .onSearchChanged =
             [this](const QString& text) {
                 _search = text;
                 refresh();
             },
         .onSelectionChanged =
             [this](const QSet<QString>& ids) {
                 // The screen keeps its own copy of the selection, which refreshList() hands back
                 // to the list together with new items and selectedTakes() reads for the archive.
                 _selectedIds = ids;
                 refresh();
             }});
    _data = buildData();
    _body = boxed(
        column({.spacing = 8}, {padded({16, 12, 16, 0}, _modeToggle), expanded(_list), _data}));
    // Both are given the same space, and refresh() shows exactly one of them, depending on whether
    // any passage has recordings.
    setLayout(column({.maxWidth = readingWidth}, {expanded(_empty), expanded(_body)}));
}

QWidget* CollectionShareScreen::listHeader() {
    const AppLocalizations& l10n = _app.l10n();
    // Left empty here: fillChips() fills the layout at each refresh that has passages to show.
    _chips = new QWidget;
    _chips->setLayout(new FlowLayout({.justify = Align::Center}));
    _organize = new SegmentedButton(
        {.segments = {{.text = l10n.collectionShareOrganizeByPassage(), .icon = Icon::MenuBook},
                      {.text = l10n.collectionShareOrganizeByProject(), .icon = Icon::Folder}},
         .fullWidth = true,
         .onChanged = [this](int index) {
             _byProject = index == 1;
             refresh();
         }});
    _organizeHint = new Label({.style = type::bodySmall.muted(), .align = TextAlign::Center});
    return boxed(column({.padding = {16, 8}, .spacing = 8}, {_chips, _organize, _organizeHint}));
}

QWidget* CollectionShareScreen::listFooter() {
    _progress = new ProgressBar({.height = 2});
    _exportButton = new Button(
        {.icon = Icon::FolderZip, .height = exportButtonHeight, .fullWidth = true, .onTap = [this] {
             // The takes and the choice of folders are read at the tap, so the archive follows the
             // filters as they are then and not as they were when the button was made.
             launch(_exports.exportArchive(selectedTakes(), _byProject));
         }});
    _exportButton->setObjectName(u"collection-share-export"_s);
    return boxed(column({.padding = {16, 8}, .spacing = 8}, {_progress, _exportButton}));
}

QWidget* CollectionShareScreen::buildData() {
    _dataProgress = new ProgressBar({.height = 2});
    // Rows start without a title or subtitle; refreshActions() sets both, in the language of the
    // moment.
    const auto tile = [](Icon icon, Callback onTap) {
        return new ListRow({.icon = icon,
                            .iconColor = colors::primary,
                            .trailing = new IconView({.icon = Icon::Download}),
                            .decoration = cardDecoration,
                            .onTap = std::move(onTap)});
    };
    _perRecording = tile(Icon::TableChart, [this] { launch(_exports.exportPerRecording()); });
    _perChapter = tile(Icon::Summarize, [this] { launch(_exports.exportChapterProgress()); });
    return boxed(column({.padding = {16, 8}, .spacing = 8},
                        {row({spacer(), _dataModes}), _dataProgress, _perRecording, _perChapter}));
}

// Makes one pair of icon buttons for a panel. It runs once for the list and once for the data, so
// `_modeButtons` ends up with four. The list's data button is named `collection-share-mode-data`,
// and the data panel's is `collection-share-mode-data-data`.
QWidget* CollectionShareScreen::modeButtons(const QString& suffix) {
    const auto button = [this](Icon icon, Mode mode, const QString& name) {
        auto* modeButton = new IconButton({.icon = icon, .onTap = [this, mode] { setMode(mode); }});
        modeButton->setObjectName(name);
        // All four buttons lie in one flat list, so each carries its mode for refreshModes() to
        // tell which are current and which tooltip they need.
        modeButton->setProperty("mode", int(mode));
        _modeButtons.append(modeButton);
        return modeButton;
    };
    // The list's pair keeps the names that people and tests look for.
    const QString end = suffix == u"list" ? QString() : u"-"_s + suffix;
    return boxed(
        row({.spacing = 4},
            {button(Icon::Mic, Mode::recordings, u"collection-share-mode-recordings"_s + end),
             button(Icon::TableChart, Mode::data, u"collection-share-mode-data"_s + end)}));
}

// The toggle and the icon buttons all come through here, and the refresh brings the others in step
// with the one tapped.
void CollectionShareScreen::setMode(Mode mode) {
    _mode = mode;
    refresh();
}

void CollectionShareScreen::resizeEvent(QResizeEvent* event) {
    StageTab::resizeEvent(event);
    const bool compact = height() < compactBodyHeight;
    // The exchange stores the new value and returns the old, so a refresh is asked for only when
    // the limit of 242 is crossed. From 300 to 250 nothing happens, from 250 to 241 the icon
    // buttons take over, and 242 itself is not compact.
    if (std::exchange(_compact, compact) != compact) {
        _refresher.request();
    }
}

QList<Pericope> CollectionShareScreen::passages() const {
    return _app.state.takes().pericopesWithRecordings();
}

// Not const, since resolving the stage chips also updates `_stageMemory`. The result holds a
// reference to the project store in `stagesFor`, so it must not outlive the app state.
CollectionShareFilter CollectionShareScreen::filter() {
    const QSet<QString> scope = _app.state.collections().collectionScopeProjectIds();
    CollectionShareFilter filter{
        .statuses = _statuses,
        .axis = collectionStageAxis(_app.state, scope),
        .stagesFor = [&projects = _app.state.projects()](const TranslationRecording& take) {
            return projects.stagesFor(take);
        }};
    if (filter.axis.isOn()) {
        // The count goes into the axis first, because the selection is resolved against that axis.
        // Without a stage axis this is skipped and the memory stays as it was.
        filter.axis.count = collectionStageChipCount(_app.state, scope, filter.axis);
        const StageChipSelection selection = resolveStageChipSelection(filter.axis, _stageMemory);
        // Kept for the next call and for the next tap, which both start from the resolved memory.
        _stageMemory = selection.memory;
        filter.stages = selection.stages;
        filter.noStage = selection.noStage;
    }
    return filter;
}

// The search text is not passed on: it narrows the rows on show, but a selected passage that the
// search hides still takes part in the archive.
QList<TranslationRecording> CollectionShareScreen::selectedTakes() {
    const QSet<QString> scope = _app.state.collections().collectionScopeProjectIds();
    return selectedCollectionTakes(_app.state, passages(), _selectedIds, scope, filter());
}

// With no passages only the empty state is set, and the hidden body keeps its last contents.
// Otherwise the list goes first, because its result decides whether the export button is
// available.
void CollectionShareScreen::refresh() {
    const QList<Pericope> all = passages();
    _empty->set({.icon = Icon::FolderZipOutlined, .title = _app.l10n().collectionShareEmpty()});
    _empty->setVisible(all.isEmpty());
    _body->setVisible(!all.isEmpty());
    if (all.isEmpty()) {
        return;
    }
    const bool somethingToExport = refreshList(all);
    refreshModes();
    refreshActions(somethingToExport);
    refreshChips();
}

// One filter serves the whole pass, so the passages shown and the takes listed under each are
// judged alike. Returns whether there is something to export, for refreshActions().
bool CollectionShareScreen::refreshList(const QList<Pericope>& all) {
    const QSet<QString> scope = _app.state.collections().collectionScopeProjectIds();
    const CollectionShareFilter current = filter();
    const CollectionSharePassages passages =
        collectionSharePassages(_app.state, all, scope, current, _selectedIds, _search);
    QList<PassageMultiSelectItem> items;
    for (const Pericope& passage : passages.shown) {
        items.append(PassageMultiSelectItem::fromPassage(
            passage, matchingCollectionTakes(_app.state, passage, scope, current)));
    }
    _list->setItems(items, _selectedIds);
    // The selection is frozen during an export.
    _list->setSelectable(!_exports.isExporting());
    return passages.somethingToExport;
}

void CollectionShareScreen::refreshModes() {
    const AppLocalizations& l10n = _app.l10n();
    const bool exporting = _exports.isExporting();
    _modeToggle->setChoices({{.text = l10n.collectionShareModeRecordings(), .icon = Icon::Mic},
                             {.text = l10n.collectionShareModeData(), .icon = Icon::TableChart}});
    _modeToggle->setSelected(_mode == Mode::recordings ? 0 : 1);
    _modeToggle->setEnabled(!exporting);
    _modeToggle->setVisible(!_compact);
    // Both pairs are set to show, but each sits in its own panel and only the panel of the current
    // mode is visible, so one pair is seen at a time.
    _listModes->setVisible(_compact);
    _dataModes->setVisible(_compact);
    for (IconButton* modeButton : _modeButtons) {
        const bool current = modeButton->property("mode").toInt() == int(_mode);
        modeButton->setKind(current ? ButtonKind::Filled : ButtonKind::Text);
        modeButton->setColor(current ? colors::primaryContainer : QColor(),
                             current ? colors::onPrimaryContainer : QColor());
        modeButton->setTooltip(modeButton->property("mode").toInt() == int(Mode::recordings)
                                   ? l10n.collectionShareModeRecordings()
                                   : l10n.collectionShareModeData());
        modeButton->setEnabled(!exporting);
    }
    _list->setVisible(_mode == Mode::recordings);
    _list->setRowsName(l10n.collectionShareModeRecordings());
    _data->setVisible(_mode == Mode::data);
}

// Texts are set at each refresh and so follow a change of language. The archive button needs
// something to export, while the two data rows do not depend on the selection and are only held
// back by a running export.
void CollectionShareScreen::refreshActions(bool somethingToExport) {
    const AppLocalizations& l10n = _app.l10n();
    const bool exporting = _exports.isExporting();
    _organize->setChoices(
        {{.text = l10n.collectionShareOrganizeByPassage(), .icon = Icon::MenuBook},
         {.text = l10n.collectionShareOrganizeByProject(), .icon = Icon::Folder}});
    _organize->setSelected(_byProject ? 1 : 0);
    _organize->setEnabled(!exporting);
    _organizeHint->setText(_byProject ? l10n.collectionShareOrganizeByProjectHint()
                                      : l10n.collectionShareOrganizeByPassageHint());
    _progress->setVisible(exporting);
    _dataProgress->setVisible(exporting);
    _exportButton->setText(l10n.collectionShareExport());
    _exportButton->setAvailable(somethingToExport && !exporting);
    _perRecording->setTitle(l10n.progressExportData());
    _perRecording->setSubtitle(l10n.collectionShareDataPerRecordingHint());
    _perChapter->setTitle(l10n.progressExportChapterData());
    _perChapter->setSubtitle(l10n.collectionShareDataPerChapterHint());
    _perRecording->setAvailable(!exporting);
    _perChapter->setAvailable(!exporting);
}

void CollectionShareScreen::refreshChips() {
    // The chips are made anew at every change, a tap on one included: the keyboard stays on it.
    rebuildKeepingFocus(*_chips, [this] { fillChips(); });
}

void CollectionShareScreen::fillChips() {
    // Once taken out, the item belongs to the caller and must be deleted here. Deleting it leaves
    // its widget alive, which is why the widget is hidden and deleted separately.
    QLayout* layout = _chips->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, so that the focus leaves it before it is deleted.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    addStatusChips(*layout);
    const CollectionShareFilter current = filter();
    if (!current.axis.isOn()) {
        return;
    }
    // Stages count from 1: a count of 3 gives the chips 1, 2 and 3, and the chip for takes without
    // a stage follows if the axis has one.
    for (int stage = 1; stage <= current.axis.count; ++stage) {
        layout->addWidget(stageChip(QString::number(stage),
                                    stageSlateColor(stage, current.axis.count), stage, current));
    }
    if (current.axis.unstaged) {
        layout->addWidget(
            stageChip(_app.l10n().coverageNoStage(), colors::noStage, std::nullopt, current));
    }
}

void CollectionShareScreen::addStatusChips(QLayout& layout) {
    const AppLocalizations& l10n = _app.l10n();
    const std::pair<RecordingStatus, QString> statuses[] = {
        {RecordingStatus::draft, l10n.statusDraft()},
        {RecordingStatus::refined, l10n.statusRefined()},
        {RecordingStatus::affirmed, l10n.statusAffirmed()}};
    for (const auto& [status, text] : statuses) {
        auto* chip = new StatusFilterChip({.label = text,
                                           .color = recordingStatusVisualsFor(status).color,
                                           .selected = _statuses.contains(status),
                                           .onTap = [this, status] {
                                               _statuses = tappedStatusChip(_statuses, status);
                                               // Queued, because a refresh replaces all the chips,
                                               // and the tapped one must not be taken down while
                                               // its own handler still runs.
                                               QMetaObject::invokeMethod(
                                                   this, &CollectionShareScreen::refresh,
                                                   Qt::QueuedConnection);
                                           }});
        chip->setEnabled(!_exports.isExporting());
        layout.addWidget(chip);
    }
}

QWidget* CollectionShareScreen::stageChip(const QString& text, const QColor& color,
                                          std::optional<int> stage,
                                          const CollectionShareFilter& current) {
    // The handler keeps a copy of the filter the chip was drawn from, and a tap is judged against
    // that, but it reads `_stageMemory` as it is at the tap. When no new memory comes back, the
    // tap changes nothing and no refresh follows.
    auto* chip = new StatusFilterChip(
        {.label = text,
         .color = color,
         .textColor = colors::onSurface,
         .selected = stage ? current.stages.contains(*stage) : current.noStage,
         .onTap = [this, stage, current] {
             if (const auto memory = tappedStageChip(current, _stageMemory, stage)) {
                 _stageMemory = *memory;
                 QMetaObject::invokeMethod(this, &CollectionShareScreen::refresh,
                                           Qt::QueuedConnection);
             }
         }});
    // Stage 2 is named `share-stage-chip-2`.
    chip->setObjectName(stage ? u"share-stage-chip-%1"_s.arg(*stage) : u"share-stage-chip-none"_s);
    chip->setEnabled(!_exports.isExporting());
    return chip;
}

std::shared_ptr<DeliveryView> CollectionShareScreen::deliveryView() {
    return deliveryViewFor(_app.ui, this);
}

// Old messages go first, so the new one does not wait behind them; an empty text only clears.
void CollectionShareScreen::replaceMessages(const QString& text) {
    _app.ui.snackBars.clear();
    if (!text.isEmpty()) {
        _app.ui.snackBars.show(text);
    }
}

} // namespace orvel
