#include "screens/share/collection_share_screen.h"

#include "models/passages/pericope_order.h"
#include "models/projects/stage_labels.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/export_names.h"
#include "services/file_delivery/file_delivery.h"
#include "services/sharing/exports/tracking_rows.h"
#include "utils/async.h"
#include "utils/clock.h"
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
#include "views/kit/layout/flow_layout.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/passages/passage_multi_select_list.h"
#include "views/status/recording_status_visuals.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcCollectionShare, "orvel.share.collection")

constexpr int exportButtonHeight = 56;
constexpr int chipsHeaderHeight = 130;
constexpr int stageChipsHeight = 96;
/// Below this height the mode toggle gives way to two icon buttons.
constexpr int compactBodyHeight = 242;

} // namespace

CollectionShareScreen::CollectionShareScreen(const ShareContext& app)
    : _app(app),
      _archives(app.makeServices.recordingsArchives()),
      _workbooks(app.makeServices.workbooks()),
      _refresher(app, this,
                 Topic::takes | Topic::projects | Topic::collections | Topic::activeProject,
                 [this] { refresh(); }) {
    setObjectName(u"collection-share-screen"_s);
    build();
}

void CollectionShareScreen::build() {
    const AppLocalizations& l10n = _app.l10n();
    _empty =
        new EmptyState({.icon = Icon::FolderZipOutlined, .title = l10n.collectionShareEmpty()});
    _modeToggle = new SegmentedButton(
        {.segments = {{.text = l10n.collectionShareModeRecordings(), .icon = Icon::Mic},
                      {.text = l10n.collectionShareModeData(), .icon = Icon::TableChart}},
         .showsCheck = false,
         .fullWidth = true,
         .onChanged = [this](int index) { setMode(index == 0 ? Mode::recordings : Mode::data); }});
    _listModes = modeButtons(u"list"_s);
    _dataModes = modeButtons(u"data"_s);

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
    auto* header =
        boxed(column({.padding = {16, 8}, .spacing = 8}, {_chips, _organize, _organizeHint}));
    _progress = new ProgressBar({.height = 2});
    _exportButton = new Button(
        {.icon = Icon::FolderZip, .height = exportButtonHeight, .fullWidth = true, .onTap = [this] {
             launch(exportArchive());
         }});
    _exportButton->setObjectName(u"collection-share-export"_s);
    auto* footer = boxed(column({.padding = {16, 8}, .spacing = 8}, {_progress, _exportButton}));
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
                 _selectedIds = ids;
                 refresh();
             }});

    _dataProgress = new ProgressBar({.height = 2});
    const auto tile = [](Icon icon, Callback onTap) {
        return new ListRow({.icon = icon,
                            .iconColor = colors::primary,
                            .trailing = new IconView({.icon = Icon::Download}),
                            .decoration = cardDecoration,
                            .onTap = std::move(onTap)});
    };
    _perRecording = tile(Icon::TableChart, [this] { launch(exportPerRecording()); });
    _perChapter = tile(Icon::Summarize, [this] { launch(exportChapterProgress()); });
    _data = boxed(column({.padding = {16, 8}, .spacing = 8},
                         {row({spacer(), _dataModes}), _dataProgress, _perRecording, _perChapter}));

    _body = boxed(
        column({.spacing = 8}, {padded({16, 12, 16, 0}, _modeToggle), expanded(_list), _data}));
    setLayout(column({.maxWidth = readingWidth}, {expanded(_empty), expanded(_body)}));
}

QWidget* CollectionShareScreen::modeButtons(const QString& suffix) {
    const auto button = [this](Icon icon, Mode mode, const QString& name) {
        auto* modeButton = new IconButton({.icon = icon, .onTap = [this, mode] { setMode(mode); }});
        modeButton->setObjectName(name);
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

void CollectionShareScreen::setMode(Mode mode) {
    _mode = mode;
    refresh();
}

void CollectionShareScreen::resizeEvent(QResizeEvent* event) {
    StageTab::resizeEvent(event);
    const bool compact = height() < compactBodyHeight;
    if (std::exchange(_compact, compact) != compact) {
        _refresher.request();
    }
}

QList<Pericope> CollectionShareScreen::passages() const {
    return _app.state.takes().pericopesWithRecordings();
}

CollectionShareFilter CollectionShareScreen::filter() {
    const QSet<QString> scope = _app.state.collections().collectionScopeProjectIds();
    CollectionShareFilter filter{
        .statuses = _statuses,
        .axis = collectionStageAxis(_app.state, scope),
        .stagesFor = [&projects = _app.state.projects()](const TranslationRecording& take) {
            return projects.stagesFor(take);
        }};
    if (filter.axis.isOn()) {
        filter.axis.count = collectionStageChipCount(_app.state, scope, filter.axis);
        const StageChipSelection selection = resolveStageChipSelection(filter.axis, _stageMemory);
        _stageMemory = selection.memory;
        filter.stages = selection.stages;
        filter.noStage = selection.noStage;
    }
    return filter;
}

void CollectionShareScreen::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    const QList<Pericope> all = passages();
    _empty->setVisible(all.isEmpty());
    _body->setVisible(!all.isEmpty());
    if (all.isEmpty()) {
        return;
    }
    const QSet<QString> scope = _app.state.collections().collectionScopeProjectIds();
    const CollectionShareFilter current = filter();
    QList<Pericope> shown;
    bool somethingToExport = false;
    QList<PassageMultiSelectItem> items;
    for (const Pericope& passage : all) {
        const auto takes = matchingCollectionTakes(_app.state, passage, scope, current);
        if (takes.isEmpty()) {
            continue;
        }
        somethingToExport = somethingToExport || _selectedIds.contains(passage.id);
        if (pericopeMatchesSearchQuery(passage, _search)) {
            shown.append(passage);
        }
    }
    std::ranges::stable_sort(shown, [](const Pericope& a, const Pericope& b) {
        return comparePericopesCanonically(a, b) < 0;
    });
    for (const Pericope& passage : shown) {
        items.append(PassageMultiSelectItem::fromPassage(
            passage, matchingCollectionTakes(_app.state, passage, scope, current)));
    }
    _list->setItems(items, _selectedIds);
    _list->setSelectable(!_exporting);

    _modeToggle->setChoices({{.text = l10n.collectionShareModeRecordings(), .icon = Icon::Mic},
                             {.text = l10n.collectionShareModeData(), .icon = Icon::TableChart}});
    _modeToggle->setSelected(_mode == Mode::recordings ? 0 : 1);
    _modeToggle->setEnabled(!_exporting);
    _modeToggle->setVisible(!_compact);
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
        modeButton->setEnabled(!_exporting);
    }
    _list->setVisible(_mode == Mode::recordings);
    _data->setVisible(_mode == Mode::data);

    _organize->setChoices(
        {{.text = l10n.collectionShareOrganizeByPassage(), .icon = Icon::MenuBook},
         {.text = l10n.collectionShareOrganizeByProject(), .icon = Icon::Folder}});
    _organize->setSelected(_byProject ? 1 : 0);
    _organize->setEnabled(!_exporting);
    _organizeHint->setText(_byProject ? l10n.collectionShareOrganizeByProjectHint()
                                      : l10n.collectionShareOrganizeByPassageHint());
    _progress->setVisible(_exporting);
    _dataProgress->setVisible(_exporting);
    _exportButton->setText(l10n.collectionShareExport());
    _exportButton->setEnabled(somethingToExport && !_exporting);
    _perRecording->setTitle(l10n.progressExportData());
    _perRecording->setSubtitle(l10n.collectionShareDataPerRecordingHint());
    _perChapter->setTitle(l10n.progressExportChapterData());
    _perChapter->setSubtitle(l10n.collectionShareDataPerChapterHint());
    _perRecording->setEnabled(!_exporting);
    _perChapter->setEnabled(!_exporting);
    refreshChips();
}

void CollectionShareScreen::refreshChips() {
    const AppLocalizations& l10n = _app.l10n();
    QLayout* layout = _chips->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    const std::pair<RecordingStatus, QString> statuses[] = {
        {RecordingStatus::draft, l10n.statusDraft()},
        {RecordingStatus::refined, l10n.statusRefined()},
        {RecordingStatus::affirmed, l10n.statusAffirmed()}};
    for (const auto& [status, text] : statuses) {
        auto* chip = new StatusFilterChip(
            {.label = text,
             .color = recordingStatusVisualsFor(status).color,
             .selected = _statuses.contains(status),
             .onTap = [this, status] {
                 // The last status stays: a list of nothing would only puzzle.
                 if (_statuses.contains(status) && _statuses.size() > 1) {
                     _statuses.remove(status);
                 } else {
                     _statuses.insert(status);
                 }
                 QMetaObject::invokeMethod(this, &CollectionShareScreen::refresh,
                                           Qt::QueuedConnection);
             }});
        chip->setEnabled(!_exporting);
        layout->addWidget(chip);
    }
    const CollectionShareFilter current = filter();
    if (!current.axis.isOn()) {
        return;
    }
    for (int stage = 1; stage <= current.axis.count; ++stage) {
        auto* chip = new StatusFilterChip(
            {.label = QString::number(stage),
             .color = stageSlateColor(stage, current.axis.count),
             .textColor = colors::onSurface,
             .selected = current.stages.contains(stage),
             .onTap = [this, stage, current] {
                 std::set<int> stages = current.stages;
                 if (stages.contains(stage)) {
                     if (stages.size() + (current.noStage ? 1 : 0) <= 1) {
                         return;
                     }
                     stages.erase(stage);
                 } else {
                     stages.insert(stage);
                 }
                 _stageMemory.stages = stages;
                 QMetaObject::invokeMethod(this, &CollectionShareScreen::refresh,
                                           Qt::QueuedConnection);
             }});
        chip->setObjectName(u"share-stage-chip-%1"_s.arg(stage));
        chip->setEnabled(!_exporting);
        layout->addWidget(chip);
    }
    if (current.axis.unstaged) {
        auto* chip = new StatusFilterChip({.label = l10n.coverageNoStage(),
                                           .color = colors::noStage,
                                           .textColor = colors::onSurface,
                                           .selected = current.noStage,
                                           .onTap = [this, current] {
                                               if (current.noStage && current.stages.empty()) {
                                                   return;
                                               }
                                               _stageMemory.stages = current.stages;
                                               _stageMemory.noStage = !current.noStage;
                                               QMetaObject::invokeMethod(
                                                   this, &CollectionShareScreen::refresh,
                                                   Qt::QueuedConnection);
                                           }});
        chip->setObjectName(u"share-stage-chip-none"_s);
        chip->setEnabled(!_exporting);
        layout->addWidget(chip);
    }
}

QString CollectionShareScreen::exportName() const {
    if (const Collection* collection = _app.state.collections().viewedCollection()) {
        return collection->name;
    }
    const Project* project = _app.state.projects().activeProject();
    return project ? project->name : QString();
}

void CollectionShareScreen::setExporting(bool exporting) {
    _exporting = exporting;
    refresh();
}

QCoro::Task<> CollectionShareScreen::exportArchive() {
    const Project* project = _app.state.projects().activeProject();
    if (_exporting || !project) {
        co_return;
    }
    const QSet<QString> scope = _app.state.collections().collectionScopeProjectIds();
    const QList<TranslationRecording> takes =
        selectedCollectionTakes(_app.state, passages(), _selectedIds, scope, filter());
    if (takes.isEmpty()) {
        co_return;
    }
    const Project active = *project;
    setExporting(true);
    const AppLocalizations& l10n = _app.l10n();
    try {
        const auto archive =
            co_await guarded(this, _archives->exportRecordingsZip(
                                       active.id, active,
                                       [&l10n](int number) { return l10n.recordingNumber(number); },
                                       takes, _app.ui.localization.language(),
                                       {.archiveName = exportName(),
                                        .groupByProject = _byProject,
                                        .projectNameResolver =
                                            [&projects = _app.state.projects()](const QString& id) {
                                                return projects.resolveProjectName(id);
                                            },
                                        .useFullNames = false}));
        const FileShareResult result = co_await guarded(
            this, _app.fileDelivery.shareOrSaveFile(deliveryViewFor(_app.ui, this), archive.zipPath,
                                                    {.confirmPlainSave = false}));
        co_await guarded(this, deleteExportStagingFile(archive.zipPath));
        setExporting(false);
        _app.ui.snackBars.clear();
        if (result.savedPath) {
            _app.ui.snackBars.show(
                l10n.zipFilesSaved(savedExportDisplayName(archive.zipPath, result.savedPath)));
        } else if (result.status == ShareSheetStatus::success) {
            _app.ui.snackBars.show(l10n.zipFilesCreated(archive.recordingCount));
        } else if (result.failed()) {
            _app.ui.snackBars.show(l10n.exportFailed());
        }
        co_return;
    } catch (const std::exception& error) {
        qCWarning(lcCollectionShare) << "An export failed:" << error.what();
    }
    setExporting(false);
    _app.ui.snackBars.clear();
    _app.ui.snackBars.show(l10n.exportFailed());
}

QCoro::Task<> CollectionShareScreen::exportPerRecording() {
    // The workbook counts the comments, which are read once the first screen is painted.
    co_await guarded(this, _app.state.initialLoadComplete());
    if (_exporting || !_app.state.projects().activeProject()) {
        co_return;
    }
    const QSet<QString> scope = _app.state.collections().collectionScopeProjectIds();
    const QList<TrackingRow> rows = buildTrackingRows(
        _app.state, passages(), scope,
        {.statuses = QSet<RecordingStatus>{RecordingStatus::draft, RecordingStatus::refined,
                                           RecordingStatus::affirmed}});
    if (rows.isEmpty()) {
        co_return;
    }
    co_await exportWorkbook([this, rows] {
        return _workbooks->exportTrackingXlsx(exportName(), _app.clock.now(), rows);
    });
}

QCoro::Task<> CollectionShareScreen::exportChapterProgress() {
    if (_exporting || !_app.state.projects().activeProject()) {
        co_return;
    }
    const QSet<QString> scope = _app.state.collections().collectionScopeProjectIds();
    const QList<ChapterProgressRow> rows =
        buildChapterProgressRows(_app.state, exportName(), scope);
    if (rows.isEmpty()) {
        co_return;
    }
    co_await exportWorkbook([this, rows] {
        return _workbooks->exportChapterProgressXlsx(exportName(), _app.clock.now(), rows);
    });
}

QCoro::Task<> CollectionShareScreen::exportWorkbook(std::function<QCoro::Task<QString>()> write) {
    setExporting(true);
    try {
        const QString path = co_await guarded(this, write());
        co_await deliverWorkbook(path);
        co_return;
    } catch (const std::exception& error) {
        qCWarning(lcCollectionShare) << "An export failed:" << error.what();
    }
    setExporting(false);
    _app.ui.snackBars.clear();
    _app.ui.snackBars.show(_app.l10n().exportFailed());
}

QCoro::Task<> CollectionShareScreen::deliverWorkbook(QString path) {
    const FileShareResult result = co_await guarded(
        this, _app.fileDelivery.shareOrSaveFile(deliveryViewFor(_app.ui, this), path,
                                                {.confirmPlainSave = false}));
    co_await guarded(this, deleteExportStagingFile(path));
    setExporting(false);
    _app.ui.snackBars.clear();
    if (result.savedPath || result.status == ShareSheetStatus::success) {
        _app.ui.snackBars.show(_app.l10n().collectionShareDataExported());
    } else if (result.failed()) {
        _app.ui.snackBars.show(_app.l10n().exportFailed());
    }
}

} // namespace orvel
