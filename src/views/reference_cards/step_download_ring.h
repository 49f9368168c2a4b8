#pragma once

#include "views/kit/controls/pressable.h"

namespace orvel {

class ProgressRing;

/// The progress of a step's download, which a tap cancels.
class StepDownloadRing : public Pressable {
    Q_OBJECT

public:
    explicit StepDownloadRing(const QColor& color);

    void setColor(const QColor& color);
    /// None while the size is unknown.
    void setProgress(std::optional<double> progress);
    void setOnCancel(Callback onCancel);

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor _color;
    ProgressRing* _ring;
};

} // namespace orvel
