#pragma once

#include "models/coverage/coverage_filters.h"
#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class CoverageModel;
class FlexLayout;
class StatusFilterChip;

/// The chips of the status lens.
class StatusFilterRow : public QWidget {
    Q_OBJECT

public:
    StatusFilterRow(const Ui& ui, CoverageModel& model);
};

/// What the stage lens shows above the books: the count of passages by stage and status, the
/// legend of the bars, and the stage chips.
class StageLensPanel : public QWidget {
    Q_OBJECT

public:
    StageLensPanel(const Ui& ui, CoverageModel& model);

private:
    class GridLine;

    void refresh();
    void rebuild();
    [[nodiscard]] QString nameOf(StageFilter::Chip stage) const;
    [[nodiscard]] QWidget* buildGrid();
    [[nodiscard]] QWidget* buildLegend() const;
    [[nodiscard]] QLayout* buildChips();

    Ui _ui;
    CoverageModel& _model;
    FlexLayout* _column;
    /// What the lines and chips were made for.
    std::optional<StageChipAxis> _axis;
    QList<GridLine*> _lines;
    std::map<StageFilter::Chip, StatusFilterChip*> _chips;
};

} // namespace orvel
