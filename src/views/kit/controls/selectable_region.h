#pragma once

#include "views/kit/theme/text_style.h"

#include <QTextEdit>
#include <optional>

class QAccessibleInterface;

namespace orvel {

struct SelectableRegionOptions {
    QString text;
    TextStyle style = type::bodyLarge;
    std::optional<Qt::LayoutDirection> direction;
    /// For text that must stay in the application: no copy takes more than `copyCap` characters.
    bool capsCopies = false;
};

/// Plain text that the user can select and copy. It is as tall as its text.
class OrvelSelectableRegion : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ toPlainText)

public:
    using Options = SelectableRegionOptions;

    static constexpr int copyCap = 240;

    explicit OrvelSelectableRegion(const Options& options = {});

    /// Unlike the base's, never reads markup.
    void setText(const QString& text);
    /// Lays the text out in `direction` whatever its letters, as a title does in the interface's
    /// direction.
    void setTextDirection(Qt::LayoutDirection direction);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {24, 0}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    /// For a subclass that has changed the document's formats.
    void remeasure();

    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool _capsCopies;
    // Measured apart, since the shown document must keep the width it has.
    QTextDocument* _gauge = nullptr;
};

/// What screen readers meet of `region`: text to read, by character, word, sentence and line, and
/// to select in, but not a field to type in.
[[nodiscard]] QAccessibleInterface* selectableTextAccessibility(OrvelSelectableRegion* region);

} // namespace orvel
