#pragma once

#include "views/kit/layout/height_cache.h"
#include "views/kit/theme/text_block.h"

#include <QWidget>

namespace orvel {

struct LabelOptions {
    QString text;
    TextStyle style = type::bodyMedium;
    /// What does not fit on this many lines is cut with an ellipsis. 0 is no limit.
    int maxLines = 0;
    TextAlign align = TextAlign::Start;
    /// For content that has a direction of its own.
    std::optional<Qt::LayoutDirection> direction;
};

/// Plain text that wraps and elides. It never reads markup, so it is safe for anybody's words.
class Label : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)

public:
    using Options = LabelOptions;

    explicit Label(const Options& options = {});
    ~Label() override;

    [[nodiscard]] QString text() const;
    void setText(const QString& text);
    /// Sets the text and hides the label while it is empty.
    void setTextOrHide(const QString& text);
    /// Text in several styles.
    void setSpans(const QList<TextSpan>& spans);

    [[nodiscard]] const TextStyle& textStyle() const { return _style; }
    void setTextStyle(const TextStyle& style);
    void setColor(const QColor& color) { setTextStyle(_style.colored(color)); }
    void setTextDirection(std::optional<Qt::LayoutDirection> direction);
    /// Where the lines stand, at the start or end of the text's own direction.
    void setAlign(TextAlign align);
    /// What does not fit on this many lines is cut with an ellipsis. 0 is no limit.
    void setMaxLines(int maxLines);

    [[nodiscard]] bool isElided() const { return blockFor(width()).isElided(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] const TextBlock& blockFor(int width) const;
    void relayOut();

    QList<TextSpan> _spans;
    TextStyle _style;
    TextFlow _flow;
    mutable QSize _naturalSize;
    mutable std::unique_ptr<TextBlock> _block;
    mutable int _blockWidth = 0;
    /// The layouts over a label ask its height at several widths in turn, and the block holds one.
    mutable HeightCache _heights;
    /// Whether it was measured where it wraps since its layout last heard that it changed: the
    /// layouts keep what they measured, and a new text as long on one line may wrap otherwise.
    mutable bool _measuredWrapped = false;
};

[[nodiscard]] Label* label(const QString& text, const TextStyle& style = type::bodyMedium,
                           int maxLines = 0);

/// Shows or hides a widget that may not have a parent yet, without it ever becoming a window.
void setShown(QWidget& widget, bool shown);

} // namespace orvel
