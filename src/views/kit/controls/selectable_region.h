#pragma once

#include "views/kit/theme/text_block.h"
#include "views/kit/theme/text_style.h"

#include <QPointer>
#include <QTextEdit>

#include <memory>
#include <optional>
#include <vector>

class QAccessibleInterface;

namespace orvel {

struct SelectableRegionOptions {
    QString text;
    TextStyle style = type::bodyLarge;
    std::optional<Qt::LayoutDirection> direction;
    /// For text that must stay in the application: no copy takes more than `copyCap` characters.
    bool capsCopies = false;
};

/// Plain text that the user can select and copy. It is as tall as its text: it measures a copy of
/// its document at each width that a layout asks about, and each copy follows every change of the
/// document, so that a new look for a few paragraphs lays out only those again.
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
    /// For a change that the document cannot tell of, such as a new document or an object whose
    /// size its handler now gives otherwise.
    void remeasure();

    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    /// Connects to a new document, and breaks its lines as its text needs.
    void followDocument();
    void follow(int from, int removed, int added);
    /// A copy of the document laid out at `width`, or unwrapped at -1.
    [[nodiscard]] const QTextDocument& measured(int width) const;

    bool _capsCopies;
    /// Its font is its style's, made again when the application's fonts change.
    TextStyle _style;
    /// Copies of the document, the one measured last at the back: the shown document must keep the
    /// width it has. A card's layout asks for its unwrapped, its wide and its narrow form in turn,
    /// and a copy laid out at another width is laid out whole again. A long text's copies are
    /// large: they go when the text is hidden.
    mutable std::vector<std::unique_ptr<QTextDocument>> _gauges;
    /// The document that the copies are of, and what tells them of its changes.
    mutable QPointer<const QTextDocument> _followed;
    mutable QMetaObject::Connection _following;
    std::optional<WrapModeFollower> _wrapModes;
};

/// `text` as one paragraph of a region's document: each break that would start another becomes a
/// line break, and carriage returns go.
[[nodiscard]] QString asOneParagraph(QString text);

/// What screen readers meet of `region`: text to read, by character, word, sentence and line, and
/// to select in, but not a field to type in.
[[nodiscard]] QAccessibleInterface* selectableTextAccessibility(OrvelSelectableRegion* region);

} // namespace orvel
