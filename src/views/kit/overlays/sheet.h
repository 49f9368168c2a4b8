#pragma once

#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/overlays/popup.h"

#include <optional>

namespace orvel {

class FlowLayout;
class KitWindow;
class ScrollColumn;
class SheetDismissHeader;

/// Parts of the window's height between which the handle drags a sheet.
struct SheetHeights {
    double opening = 0.7;
    double least = 0.4;
    double most = 0.9;
    /// Until it is dragged, as tall as its rows need where `opening` would cut them, up to `most`:
    /// for a sheet whose content must show whole, as a code to be scanned.
    bool opensToContent = false;
};

struct SheetOptions {
    QString title;
    Icon icon = Icon::None;
    /// The object name of the line that holds the icon and the title, for one to be found by.
    QString titleLineName;
    /// Around and between the rows that are added.
    Padding padding{24, 8, 24, 16};
    int spacing = 12;
    /// The cap on its height, as a part of the window's. Below it a sheet hugs its content.
    double maxHeight = 0.92;
    /// Always as tall as the cap, for content that changes or is a list.
    bool fillsHeight = false;
    /// As tall as a part of the window's that the handle changes, in place of the cap; a drag
    /// below the least part closes the sheet.
    std::optional<SheetHeights> heights;
    /// Turn off when the content brings its own list or scrolling column.
    bool scrolls = true;
    bool dismissible = true;
    bool hasHandle = true;
    bool hasCloseButton = false;
    QColor color = colors::surfaceContainerLow;
    /// Fills the top of the sheet behind its handle, title and header, whose content is then
    /// white.
    QColor headerColor;
    /// Of its top corners.
    int radius = 28;
};

struct DialogOptions {
    QString title;
    QString message;
    /// Above the title, which is then centred.
    Icon icon = Icon::None;
    QColor iconColor = colors::secondary;
    int iconSize = 32;
    bool scrolls = true;
    bool dismissible = true;
    double radius = 28;
};

/// A bottom sheet or a dialog: a heading, rows that scroll, and a line of actions. Either fill one
/// that `SheetHost` opened, or derive from it when there is state to keep.
class Sheet : public Popup {
    Q_OBJECT

public:
    Sheet(const Ui& ui, const SheetOptions& options);
    Sheet(const Ui& ui, const DialogOptions& options);

    template <typename Widget>
    Widget* add(typename Widget::Options options) {
        return _body->add<Widget>(std::move(options));
    }
    void add(const FlexItem& child) { _body->add(child); }

    /// A text button.
    Button* addAction(const QString& text, Callback onTap);
    /// A filled button, which Enter also presses.
    Button* addPrimaryAction(const QString& text, Callback onTap);
    /// Lets Enter press a button that stands elsewhere in the sheet.
    void setPrimaryAction(Button* button) { _primaryAction = button; }
    Button* addAction(ButtonOptions options);
    /// A text button that asks the sheet to close.
    Button* addCancelAction();

    void setTitle(const QString& title);
    /// For a sheet with drag heights: the least part of the window's height that a drag leaves. A
    /// shorter sheet grows to it.
    void setLeastHeight(double least);
    /// As tall as the cap whatever the content, or hugging the content below it.
    void setFillsHeight(bool fills);
    /// How much of the panel shows inside the window.
    [[nodiscard]] int shownHeight() const;
    /// Adds a button at the end of the title line.
    void addTitleAction(QWidget* button);
    /// Adds the close button at the end of the title line, where a sheet whose heading names it
    /// keeps it; the keyboard reaches it last.
    IconButton* addCloseTitleAction();

    /// The rows that were added.
    [[nodiscard]] FlexLayout& body() const { return *_body; }
    /// Columns that stay in place above and below the scrolling rows.
    [[nodiscard]] FlexLayout& header() const { return *_header; }
    [[nodiscard]] int headingHeight() const override;
    [[nodiscard]] FlexLayout& footer() const { return *_footer; }
    /// Null when the sheet does not scroll.
    [[nodiscard]] ScrollColumn* scroller() const { return _scroller; }
    /// Null for a dialog and a sheet without a handle.
    [[nodiscard]] SheetDismissHeader* dismissHeader() const { return _dismissHeader; }

protected:
    /// How far, or how fast, a drag must go to close the sheet.
    struct DragLimits {
        int distance = 48;
        double velocity = 300;
    };

    Sheet(const Ui& ui, const SheetOptions& options, const QColor& scrim, DragLimits limits);

    [[nodiscard]] QRect restingPlace() const override;
    [[nodiscard]] QPoint travel() const override;
    /// A dialog opens on its primary action, or else on its first control.
    [[nodiscard]] QWidget* firstFocus() override;
    void keyPressEvent(QKeyEvent* event) override;

    /// A sheet's panel reaches this far below the window, which hides its lower corners.
    static constexpr int cornerRadius = 28;

private:
    void assemble(const FlexOptions& body, bool scrolls, int bottomPadding);
    void dragBy(int distance);
    /// The part of the window's height that a sheet with drag heights takes.
    [[nodiscard]] double heightPart(int panelWidth) const;
    void endDrag(int distance, double velocity, DragLimits limits);

    bool _isDialog = false;
    QColor _headerColor;
    /// Of a sheet's top corners, and how far its panel reaches below the window.
    int _radius = cornerRadius;
    double _maxHeight = 1;
    bool _fillsHeight = false;
    std::optional<SheetHeights> _heights;
    /// The part of the window's height that a sheet with drag heights takes.
    double _height = 0;
    bool _dragged = false;
    /// Where the present drag began, and how far it has gone below the least height.
    std::optional<double> _dragOrigin;
    int _pulledBelow = 0;
    SheetDismissHeader* _dismissHeader = nullptr;
    Label* _title = nullptr;
    FlexLayout* _titleRow = nullptr;
    FlexLayout* _header = column();
    FlexLayout* _body = nullptr;
    FlexLayout* _footer = column();
    ScrollColumn* _scroller = nullptr;
    FlowLayout* _actions = nullptr;
    QPointer<Button> _primaryAction;
};

/// Opens sheets and dialogs over whatever the window shows.
///
///     Sheet& sheet = ui.sheets.open({.title = l10n.rename()});
///     fillRenameSheet(sheet, l10n, name);
///     const auto newName = co_await guarded(this, sheet.result<QString>());
class SheetHost {
public:
    explicit SheetHost(KitWindow& window) : _window(window) {}

    Sheet& open(const SheetOptions& options = {});
    Sheet& openDialog(const DialogOptions& options = {});

    /// Takes a sheet of a class of its own: `ui.sheets.show(new EditorSheet(ui, term))`.
    template <std::derived_from<Popup> T>
    T& show(T* popup) {
        push(popup);
        return *popup;
    }

    /// Whether a sheet, dialog or menu is on top.
    [[nodiscard]] bool isShowing() const;
    /// Ends once none is on top, so that a question that can wait is not put over another: its
    /// scrim would take the taps meant for the one below. Cancelled when the window goes.
    [[nodiscard]] QCoro::Task<> untilNoneShows() const;

private:
    void push(Popup* popup);

    KitWindow& _window;
};

} // namespace orvel
