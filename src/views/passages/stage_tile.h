#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/theme/icon.h"

namespace orvel {

/// How a stage is shown: by its number or, in a community list, by its mark.
struct StageLook {
    int number = 0;
    QString name;
    Icon mark = Icon::None;
};

/// A stage to pick: a disc over its name. A tap only reports; the owner checks it.
class StageTile : public Pressable {
    Q_OBJECT

public:
    explicit StageTile(const StageLook& stage);

    [[nodiscard]] QSize sizeHint() const override { return {96, heightForWidth(96)}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    void drawNumberBadge(QPainter& painter, const QRectF& disc) const;

    StageLook _stage;
};

/// Names the stage that the status under it belongs to.
class StageStatusHeading : public QWidget {
    Q_OBJECT

public:
    StageStatusHeading();

    void setStage(const StageLook& stage);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StageLook _stage;
};

} // namespace orvel
