/*
 * Asks for a take's status and, in a project with stages, for its stage too. Without stages the
 * sheet lists the statuses, and a tap on one ends it at once. With stages, taps on tiles and
 * segments go to a `WorkflowPicker`, after which `refresh` brings every control in line with it,
 * and only the save button ends the sheet with a pick. The segments measure their own label and
 * leave the choice between side by side and stacked to `placeStatusSegment`, which depends on
 * nothing but its arguments.
 */
#include "views/passages/recording_status_sheet.h"

#include "models/projects/stage_labels.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/overlays/sheet.h"
#include "views/passages/stage_tile.h"
#include "views/status/community_stage_icon.h"
#include "views/status/recording_status_visuals.h"

#include <QPainter>

namespace orvel {
namespace {

// The order must match the values of the enum: `refresh` turns a status into a segment's index
// with a plain cast, while taps and painting turn an index back into a status through this array.
constexpr std::array statuses{RecordingStatus::draft, RecordingStatus::refined,
                              RecordingStatus::affirmed};
constexpr int tilesPerLine = 3;
constexpr int segmentIconSize = 18;
constexpr int segmentIconGap = 4;
constexpr int segmentInset = 4;
/// A name under its icon may come closer to the segment's edges.
constexpr int stackedInset = 2;

/// The three statuses side by side, each in its own colour.
class StatusSegments : public ChoiceBar {
public:
    explicit StatusSegments(const AppLocalizations& l10n) : ChoiceBar({}, {}) {
        setObjectName(u"workflow-status-segments"_s);
        QList<Choice> segments;
        // Appended in the order of `statuses`, so that a segment's index also finds its status.
        for (const RecordingStatus status : statuses) {
            segments.append({.text = localizedStatusLabel(l10n, status)});
        }
        setChoices(segments);
    }

protected:
    // The name's length does not count here; a name too long to stand beside its icon is dealt
    // with when the segment is painted.
    [[nodiscard]] QSize choiceSize(const Choice&) const override { return {48, 48}; }

    void paintChoice(QPainter& painter, const ChoicePaint& paint) const override {
        const RecordingStatusVisuals look = recordingStatusVisualsFor(statuses.at(paint.index));
        drawSegment(painter, paint, look.fillColor);
        // `selected` is a fraction, and the weight switches once it passes one half. The label is
        // measured in the very style it is drawn in, since bold text is wider and may be what
        // pushes it under the icon.
        const TextStyle style =
            type::labelLarge.sized(13).weighted(paint.selected > 0.5 ? 700 : 500);
        const QSize label(textWidth(paint.choice.text, style),
                          textHeight(paint.choice.text, style, unboundedWidth, 1));
        const StatusSegmentPlaces places = placeStatusSegment(paint.rect, label, layoutDirection());
        drawIcon(painter, places.icon, look.icon, look.color, segmentIconSize);
        drawText(painter, places.label, paint.choice.text, style.colored(look.color),
                 {.align = TextAlign::Center});
    }
};

// Adds one status to the sheet without stages. A tap finishes the sheet with this status and an
// empty stage, with no separate step to save; the current status can be tapped as well.
ListRow* addStatusOption(Sheet& sheet, RecordingStatus status, bool isCurrent) {
    const RecordingStatusVisuals look = recordingStatusVisualsFor(status);
    auto* option = sheet.add<ListRow>({
        .title = localizedStatusLabel(sheet.ui().l10n(), status),
        .leading = iconView(look.icon, 28, look.color),
        .trailing = isCurrent ? iconView(Icon::CheckCircle, 24, look.color) : nullptr,
        .titleStyle = type::bodyLarge.weighted(isCurrent ? 700 : 400).colored(look.color),
        .decoration = {.color = isCurrent ? look.fillColor : QColor(), .radius = 12},
        .onTap = [&sheet, status] { sheet.finish(RecordingWorkflowPick{status, {}}); },
    });
    option->setObjectName("status-option-"_L1 + codeOf(status));
    // Its own colours mark the current status to the eye; a reader hears it as the selected one.
    option->setSelectedState(isCurrent);
    return option;
}

/// The sheet of a project with stages, where stage and status are saved together.
class StagedStatusSheet : public Sheet {
public:
    // The order of the steps matters: the stage looks are filled before the grid is built from
    // them, and the first `refresh` comes last because it needs the tiles and the save button.
    StagedStatusSheet(const Ui& ui, const WorkflowPicker& picker, const ProjectStageList& stages)
        : Sheet(ui, SheetOptions{.padding = {16, 8, 16, 16}, .spacing = 16}), _picker(picker) {
        setAccessibleName(ui.l10n().coverageLensStatus());
        // Stages count from 1 and the lists from 0, so stage 3 is found at index 2 throughout this
        // class.
        for (int stage = 1; stage <= stages.effectiveCount(); ++stage) {
            // Without a mark the tile draws the stage's number in its disc instead.
            const bool hasMark = stages.mode == StageListMode::community;
            // Custom names come with the project, from whichever install named its stages.
            _stages.append({stage, printableLine(localizedStageName(ui.l10n(), stages, stage)),
                            hasMark ? communityStageMark(stage) : Icon::None});
        }
        QWidget* tiles = boxed(buildGrid());
        add(tiles);
        add(_heading);
        add(_segments);
        // Each is a group of choices, which the arrows move through as well as Tab.
        letArrowsMoveAcross(*tiles);
        letArrowsMoveAcross(*_segments);
        _save = add<Button>({.text = ui.l10n().saveButton(),
                             .icon = Icon::Check,
                             .height = 56,
                             .fullWidth = true,
                             .onTap = [this] { finish(_picker.pick()); }});
        _save->setObjectName(u"workflow-sheet-save"_s);

        // Tapping the status that is already marked counts as choosing it.
        for (const auto signal : {&ChoiceBar::changed, &ChoiceBar::reselected}) {
            connect(_segments, signal, this, [this](int index) {
                _picker.selectStatus(statuses.at(index));
                refresh();
            });
        }
        refresh();
    }

    /// Once shown, the keyboard starts on the take's stage, as a group of choices starts from the
    /// chosen one.
    void startFocusAtStage() {
        // A take may have no stage, or a number outside the tiles, such as 6 in a list of 4; the
        // focus is then left where it is.
        const auto stage = _picker.pick().stage;
        if (stage && *stage >= 1 && *stage <= _tiles.size()) {
            startFocusAt(*_tiles[*stage - 1]);
        }
    }

private:
    // Fills lines of three. Five stages give a line for places 0 to 2 and one for 3 to 5, where
    // place 5 gets an empty widget, so that the last tiles stay as wide as those above.
    FlexLayout* buildGrid() {
        FlexLayout* grid = column({.spacing = 8}, {});
        for (qsizetype first = 0; first < _stages.size(); first += tilesPerLine) {
            FlexLayout* line = row({.spacing = 8, .align = Align::Fill}, {});
            for (qsizetype place = first; place < first + tilesPerLine; ++place) {
                line->add(
                    expanded(place < _stages.size() ? buildTile(_stages[place]) : new QWidget));
            }
            grid->add(line);
        }
        return grid;
    }

    // Tiles are appended in the order of the stages, which `refresh` relies on to match index and
    // number. The tap only tells the picker; the tile is checked by `refresh`.
    QWidget* buildTile(const StageLook& stage) {
        auto* tile = new StageTile(stage);
        tile->setOnTap([this, number = stage.number] {
            _picker.selectStage(number);
            refresh();
        });
        _tiles.append(tile);
        return tile;
    }

    // Brings the controls in line with the picker and has to follow each change to it. Without a
    // stage no tile is checked, as an empty optional equals no number, and the heading is hidden.
    // Saving is possible only while the pick counts as changed.
    void refresh() {
        const auto [status, stage] = _picker.pick();
        for (int index = 0; index < _tiles.size(); ++index) {
            _tiles[index]->setChecked(stage == index + 1);
        }
        if (stage) {
            _heading->setStage(_stages[*stage - 1]);
        }
        setShown(*_heading, stage.has_value());
        _segments->setSelected(static_cast<int>(status));
        _save->setEnabled(_picker.isChanged());
    }

    // The sheet's own copy, and the one place where the current choice is kept; the controls
    // merely mirror it.
    WorkflowPicker _picker;
    QList<StageLook> _stages;
    QList<StageTile*> _tiles;
    // Created before the constructor's body runs, which adds both to the sheet.
    StageStatusHeading* _heading = new StageStatusHeading;
    StatusSegments* _segments = new StatusSegments(ui().l10n());
    Button* _save = nullptr;
};

} // namespace

// In a segment 120 wide, 112 remain between the insets. A label of 80 needs 18 + 4 + 80 = 102 and
// stays beside the icon; one of 100 needs 122 and goes under it.
StatusSegmentPlaces placeStatusSegment(const QRect& segment, QSize label,
                                       Qt::LayoutDirection direction) {
    const QRect room = segment.adjusted(segmentInset, 0, -segmentInset, 0);
    const int beside = segmentIconSize + segmentIconGap + label.width();
    if (beside <= room.width()) {
        // Icon and label are centred as one block, and the cursor then hands out places from the
        // side where reading starts, so the icon is on the right in a right-to-left layout.
        RowCursor line(centeredIn(room, QSizeF(beside, room.height())).toRect(), direction);
        const QRect icon = line.takeStart(segmentIconSize, segmentIconGap);
        return {.icon = icon, .label = line.rest()};
    }
    const QRect column = segment.adjusted(stackedInset, 0, -stackedInset, 0);
    // The stack is centred from top to bottom: with a label 16 high it takes 34, which leaves 7
    // above it in a segment 48 high. The label gets the column's whole width and is centred when
    // drawn.
    const int height = segmentIconSize + label.height();
    const int top = column.top() + (column.height() - height) / 2;
    return {.icon = QRect(column.center().x() - segmentIconSize / 2, top, segmentIconSize,
                          segmentIconSize),
            .label = QRect(column.left(), top + segmentIconSize, column.width(), label.height())};
}

QCoro::Task<std::optional<RecordingWorkflowPick>>
showRecordingStatusSheet(const Ui& ui, RecordingStatus status, std::optional<int> stage,
                         const ProjectStageList& stages) {
    if (stages.effectiveCount() > 0) {
        auto* sheet = new StagedStatusSheet(ui, {status, stage, stages}, stages);
        // The sheet is shown before the focus is set, as `startFocusAtStage` expects. The function
        // is no coroutine itself: it passes on the sheet's task, so its reference parameters are
        // not needed after it returns.
        auto pick = ui.sheets.show(sheet).result<RecordingWorkflowPick>();
        sheet->startFocusAtStage();
        return pick;
    }
    Sheet& sheet = ui.sheets.open({.padding = {16, 8, 16, 16}, .spacing = 4});
    sheet.setAccessibleName(ui.l10n().coverageLensStatus());
    for (const RecordingStatus option : statuses) {
        ListRow* row = addStatusOption(sheet, option, option == status);
        if (option == status) {
            // The keyboard starts on the current status, as it starts on the current stage in the
            // other sheet.
            startFocusAt(*row);
        }
    }
    letArrowsMoveFocus(sheet);
    return sheet.result<RecordingWorkflowPick>();
}

} // namespace orvel
