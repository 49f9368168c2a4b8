/*
 * Builds the filter controls above the coverage list: a row of status chips, and a panel with a
 * grid of counts, a legend and chips for stages. A tap only calls the model; the model's `updated`
 * signal then brings selection and counts back in step, so the widgets hold no filter state of
 * their own. The status chips are built once and relabelled when the language changes. The stage
 * panel is rebuilt when its axis or the language changes, and otherwise only refreshed.
 */
#include "views/coverage/coverage_filter_rows.h"

#include "models/projects/stage_labels.h"
#include "utils/literals.h"
#include "views/coverage/coverage_model.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flow_layout.h"
#include "views/kit/layout/surface.h"
#include "views/status/community_stage_icon.h"
#include "views/status/recording_status_visuals.h"

namespace orvel {
namespace {

// The head and the lines of the grid both walk this array, which keeps each icon above its own
// counts. It also sets the order of the status chips.
constexpr std::array statuses = {RecordingStatus::draft, RecordingStatus::refined,
                                 RecordingStatus::affirmed};
constexpr Padding chipRowPadding{12, 4, 12, 8};
constexpr Padding gridLinePadding{12, 0};
// Shares of a line's width, used alike by the head and the lines: of 24 + 3 × 10 = 54 parts, the
// name takes 24 and each status 10. A change in one place only would shift the columns apart.
constexpr int nameShare = 24;
constexpr int countShare = 10;
// A stage's name wraps once before it is cut: in a narrow window the longer languages need it.
constexpr int nameLines = 2;

FlowLayout* chipFlow() {
    return flow({.justify = Align::Center},
                {new IconView({.icon = Icon::FilterList, .size = 18, .boxSize = 32})});
}

// The ending of the object names, such as "coverage-stage-row-2", or "coverage-stage-row-none" for
// passages without a stage.
QString keyOf(StageFilter::Chip stage) {
    return stage ? QString::number(*stage) : u"none"_s;
}

QWidget* gridHead(const AppLocalizations& l10n) {
    // The spacer stands where the lines below have their names.
    FlexLayout* line = row({.padding = gridLinePadding}, {spacer(nameShare)});
    for (const RecordingStatus status : statuses) {
        const RecordingStatusVisuals visuals = recordingStatusVisualsFor(status);
        IconView* icon = iconView(visuals.icon, 18, visuals.color);
        icon->setToolTip(localizedStatusLabel(l10n, status));
        icon->setAccessibleName(icon->toolTip());
        line->add(expanded(centered(icon), countShare));
    }
    QWidget* head = boxed(line);
    head->setMinimumHeight(36);
    return head;
}

} // namespace

StatusFilterRow::StatusFilterRow(const Ui& ui, CoverageModel& model) {
    FlowLayout* chips = chipFlow();
    // The chip's callbacks outlive this constructor, so they capture `status` by value and refer
    // only to the model, which must outlive the row.
    const auto addChip = [&](StatusFilter::Chip status) {
        auto* chip = new StatusFilterChip(
            {.color = status ? recordingStatusVisualsFor(*status).color : colors::outline,
             .selected = model.statusFilter().isOn(status),
             .onTap = [&model, status] { model.toggleStatus(status); }});
        ui.onLanguage(chip, [chip, status](const AppLocalizations& l10n) {
            chip->setText(status ? localizedStatusLabel(l10n, *status) : l10n.coverageNotYet());
        });
        // Selection is read back from the filter, not flipped on tap, so it also follows changes
        // made elsewhere. The chip is the context object, which ends the connection with it.
        connect(&model, &CoverageModel::updated, chip,
                [&model, chip, status] { chip->setSelected(model.statusFilter().isOn(status)); });
        chips->addWidget(chip);
    };
    std::ranges::for_each(statuses, addChip);
    // The chip without a status stands for passages not yet covered.
    addChip(std::nullopt);
    setLayout(column({.padding = chipRowPadding}, {chips}));
}

/// One stage's counts, which are a single button to a screen reader.
class StageLensPanel::GridLine final : public Tappable {
public:
    // `mark` is null where the stage has no icon. The cells stay empty until the first
    // `setCounts`.
    GridLine(StageFilter::Chip stage, const QString& name, QWidget* mark, Callback onTap)
        : Tappable({.decoration = {.radius = 12}, .minHeight = 48, .onTap = std::move(onTap)}),
          _stage(stage),
          _name(name) {
        setObjectName(u"coverage-stage-row-"_s + keyOf(stage));
        FlexLayout* title =
            row({.spacing = 6}, {mark, label(name, type::bodyMedium.semiBold(), nameLines)});
        FlexLayout* line = row({.padding = gridLinePadding}, {expanded(title, nameShare)});
        for (const RecordingStatus status : statuses) {
            auto* cell = new Label({.style = type::bodyMedium.bold(), .align = TextAlign::Center});
            cell->setObjectName(u"coverage-cell-%1-%2"_s.arg(keyOf(stage), codeOf(status)));
            line->add(expanded(cell, countShare));
            _cells[status] = cell;
        }
        setLayout(line);
    }

    // Fills the cells and joins the same figures into one accessible name: the stage's name, then
    // each status label with its count. A zero is still shown and spoken, but drawn in the paler
    // outline colour.
    void setCounts(const AppLocalizations& l10n, const StageCountGrid& grid) {
        QStringList spoken{_name};
        for (const auto& [status, cell] : _cells) {
            const int count = grid.count(_stage, status);
            cell->setText(QString::number(count));
            cell->setColor(count > 0 ? colors::onSurface : colors::outline);
            spoken.append(localizedStatusLabel(l10n, status) + u' ' + cell->text());
        }
        setAccessibleName(spoken.join(u", "));
    }

private:
    StageFilter::Chip _stage;
    QString _name;
    std::map<RecordingStatus, Label*> _cells;
};

StageLensPanel::StageLensPanel(const Ui& ui, CoverageModel& model)
    : _ui(ui), _model(model), _column(column()) {
    setLayout(_column);
    connect(&model, &CoverageModel::updated, this, &StageLensPanel::refresh);
    ui.onLanguage(this, [this](const AppLocalizations&) {
        // Names are fixed in the labels when they are built, so dropping the axis forces `refresh`
        // to rebuild them. With the stage lens off it stays empty, and the rebuild waits until the
        // lens is on.
        _axis.reset();
        refresh();
    });
}

void StageLensPanel::refresh() {
    if (!_model.isStageLens()) {
        return;
    }
    // Lines and chips depend on the axis: if its count grows from 4 to 5, a new set is needed.
    // With the same axis the widgets stay and only their figures change.
    if (!_axis || !_axis->sameAs(_model.stageFilter().axis())) {
        rebuild();
    }
    // Runs after a rebuild too, since new lines have no counts and new chips no selection.
    for (GridLine* line : std::as_const(_lines)) {
        line->setCounts(_ui.l10n(), _model.stageCounts());
    }
    for (const auto& [stage, chip] : _chips) {
        chip->setSelected(_model.stageFilter().isOn(stage));
    }
}

void StageLensPanel::rebuild() {
    // Set first, because the builders and `nameOf` read it. The two collections are emptied along
    // with the column, so that no pointer to a former widget is left in them.
    _axis = _model.stageFilter().axis();
    _lines.clear();
    _chips.clear();
    _column->clear();
    _column->add(column({.padding = {12, 4}}, {buildGrid()}));
    _column->add(column({.padding = {12, 2, 12, 4}}, {buildLegend()}));
    _column->add(column({.padding = chipRowPadding}, {buildChips()}));
    _column->add(divider());
}

QString StageLensPanel::nameOf(StageFilter::Chip stage) const {
    if (!stage) {
        return _ui.l10n().coverageNoStage();
    }
    // Without a list that the projects share, a stage number has no single name, so the number
    // itself is shown. `_axis` must be set before this is called.
    return _axis->sharedList ? localizedStageName(_ui.l10n(), *_axis->sharedList, *stage)
                             : QString::number(*stage);
}

QWidget* StageLensPanel::buildGrid() {
    const bool isCommunity =
        _axis->sharedList && _axis->sharedList->mode == StageListMode::community;
    FlexLayout* lines = column({gridHead(_ui.l10n())});
    for (const StageFilter::Chip stage : _model.stageFilter().chips()) {
        QWidget* mark =
            isCommunity && stage ? new CommunityStageIcon(*stage, 18, colors::slate) : nullptr;
        // The tap narrows the filter to this stage alone, whereas a chip toggles its stage and
        // leaves the others.
        _lines.append(new GridLine(stage, nameOf(stage), mark,
                                   [this, stage] { _model.openOnlyStage(stage); }));
        lines->add(_lines.back());
    }
    auto* grid = new Surface(cardDecoration, lines);
    grid->setObjectName(u"coverage-stage-grid"_s);
    return grid;
}

QWidget* StageLensPanel::buildLegend() const {
    FlowLayout* entries = flow({.spacing = 10, .runSpacing = 4, .justify = Align::Center}, {});
    for (const StageFilter::Chip stage : _model.stageFilter().chips()) {
        // Takes its colour from the same stage and axis count as the chip in `buildChips`, so the
        // two match.
        auto* swatch = new Surface(
            {.color = coverageStageColor(stage, _axis->count), .border = colors::outlineVariant});
        swatch->setFixedSize(12, 12);
        entries->addWidget(
            boxed(row({.spacing = 4}, {swatch, label(nameOf(stage), type::labelSmall, 1)})));
    }
    QWidget* legend = boxed(entries);
    legend->setObjectName(u"coverage-stage-legend"_s);
    return legend;
}

QLayout* StageLensPanel::buildChips() {
    FlowLayout* chips = chipFlow();
    for (const StageFilter::Chip stage : _model.stageFilter().chips()) {
        auto* chip = new StatusFilterChip(
            {.label = stage ? QString::number(*stage) : _ui.l10n().coverageNoStage(),
             .color = coverageStageColor(stage, _axis->count),
             .textColor = colors::onSurface,
             .onTap = [this, stage] { _model.toggleStage(stage); }});
        chip->setObjectName(u"coverage-stage-chip-"_s + keyOf(stage));
        // The chip shows the bare number; the list's name for the stage is a hover or a reader
        // away.
        if (stage && nameOf(stage) != chip->text()) {
            // Without a shared list `nameOf` gives the same number as the chip, and no tooltip is
            // set.
            chip->setToolTip(nameOf(stage));
        }
        chips->addWidget(chip);
        _chips[stage] = chip;
    }
    return chips;
}

} // namespace orvel
