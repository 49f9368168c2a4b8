#pragma once

#include "views/audio_cards/card_colors.h"

#include <QWidget>

namespace orvel {

/// The badge of a source take: its label on a stadium, filled while it plays.
class SourcePillBadge : public QWidget {
    Q_OBJECT

public:
    explicit SourcePillBadge(const QColor& color = colors::scriptureAccent);

    void setLabel(const QString& label);
    void setActive(bool active);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QSize measure(int availableWidth) const;

    QColor _color;
    QString _label;
    bool _active = false;
};

} // namespace orvel
