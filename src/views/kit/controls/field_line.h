#pragma once

#include "views/kit/theme/text_style.h"

#include <QLineEdit>

namespace orvel {

/// The editor of a text field of one line. It paints its hint itself: the line's own placeholder
/// is also what readers hear as its description when it has none, so a field named by its hint
/// would be heard saying it twice.
class FieldLine final : public QLineEdit {
public:
    /// The hint is drawn in `style`, or smaller where the line is too narrow for it.
    explicit FieldLine(const TextStyle& style) : _style(style) {}

    void setHint(const QString& hint);
    [[nodiscard]] const QString& hint() const { return _hint; }

    /// How the hint is drawn in the line's present width.
    struct HintFit {
        QString hint;
        int room = -1;
        double size = 0;
        int lines = 1;
    };
    [[nodiscard]] const HintFit& hintFit() const { return _fit; }

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Where the line would draw its own placeholder.
    [[nodiscard]] QRect hintRoom() const;
    void fitHint();
    void paintHint();

    TextStyle _style;
    QString _hint;
    bool _composing = false;
    /// Measured once for each width, since every paint asks for it.
    HintFit _fit;
};

} // namespace orvel
