/*
 * Declares the list delegate that gives each coverage row its height, its painting and its zones,
 * with one painter for a book's heading and another for a passage. The methods are const and take
 * the row by index, so what a row shows comes from the model at the time of the call.
 */
#pragma once

#include "views/coverage/coverage_model.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/ui.h"

namespace orvel {

struct StatusPillContent;

/// Paints the headings and passages of the coverage view.
class CoverageDelegate : public ListDelegate {
    Q_OBJECT

public:
    CoverageDelegate(const Ui& ui, const CoverageModel& model) : _ui(ui), _model(model) {}

    [[nodiscard]] int rowHeight(const QModelIndex& index, int width) const override;
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override;
    [[nodiscard]] QList<RowZone> zones(const QRect& rect, const QModelIndex& index,
                                       Qt::LayoutDirection direction) const override;

private:
    /// 0 where the summary fits beside the book's name.
    [[nodiscard]] int summaryLineHeight(const CoverageBook& book, int rowWidth) const;
    void paintHeading(QPainter& painter, const QRect& rect, const CoverageModel::Row& row) const;
    void paintPassage(QPainter& painter, const QRect& rect, const CoveredPassage& entry) const;
    void paintTexts(QPainter& painter, const QRect& rect, const CoveredPassage& entry) const;
    [[nodiscard]] ProjectStageList stageList() const;
    [[nodiscard]] StatusPillContent pillOf(const PassageWorkflowPlacement& placement) const;

    Ui _ui;
    // Held by reference, so the model must outlive the delegate.
    const CoverageModel& _model;
};

} // namespace orvel
