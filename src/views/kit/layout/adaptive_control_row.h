#pragma once

#include "views/kit/layout/flex_layout.h"

#include <QPointer>
#include <QWidget>

namespace orvel {

class IconButton;
class Sheet;

/// Primary controls stay in the row. Secondary ones leave first, then the overflowable ones.
enum class ControlPriority { Primary, Secondary, Overflowable };

enum class AdaptiveRowPack {
    /// From the start, across the whole width; without a flexible control the more button ends it.
    Header,
    Center,
    /// Only as wide as its controls.
    Hug,
};

struct AdaptiveControl {
    QWidget* view = nullptr;
    ControlPriority priority = ControlPriority::Primary;
    /// Shares the width that the others leave.
    bool flexible = false;
    /// Leaves before the others of its priority.
    bool leavesFirst = false;
    /// Stays whatever its priority.
    bool keep = false;
    /// In place of the row's spacing.
    std::optional<int> gapBefore;
    /// Takes `gapBefore` only after another control of its run shows; the first of the run to show
    /// keeps the row's spacing, as trailing buttons of which any may be hidden.
    bool joinsRun = false;
    /// Goes with the title onto its own line, as a badge that marks it, rather than staying among
    /// the controls when the title takes one.
    bool withTitle = false;
};

struct AdaptiveRowOptions {
    AdaptiveRowPack pack = AdaptiveRowPack::Header;
    int spacing = 4;
    /// The controls move this much closer together before any of them leaves.
    double maxScaleDown = 0.05;
    /// The first flexible control takes a line of its own rather than being cut short.
    bool titleMayWrap = false;
};

/// A row of controls. Those that do not fit move, themselves, into a sheet behind a more button.
/// Hiding a control's view takes it out of both.
class AdaptiveControlRow : public QWidget {
    Q_OBJECT

public:
    AdaptiveControlRow(const AdaptiveRowOptions& options, const QList<AdaptiveControl>& controls);
    ~AdaptiveControlRow() override;

    [[nodiscard]] bool isOverflowed(const QWidget* view) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        AdaptiveControl control;
        /// Lent to the sheet while it is open, and gone with it if the window closes first.
        QPointer<QWidget> holder;
        bool overflowed = false;

        [[nodiscard]] bool isWanted() const;
        [[nodiscard]] bool mayLeave() const {
            return control.priority != ControlPriority::Primary && !control.keep;
        }
    };

    /// After `previous`, the control shown before it on its line, if any.
    [[nodiscard]] int gapBefore(const Slot& slot, const Slot* previous) const;
    /// Of the controls' line, without `title` and its companions when it has a line of its own.
    [[nodiscard]] int neededWidth(const Slot* title) const;
    [[nodiscard]] Slot* nextToLeave();
    [[nodiscard]] Slot* title();
    void arrange();
    void placeHolders(const Slot* onOwnLine, int squeeze);
    void openOverflow();
    void takeBackOverflow();

    AdaptiveRowOptions _options;
    std::vector<Slot> _slots;
    IconButton* _more;
    FlexLayout* _titleLine;
    FlexLayout* _line;
    QPointer<Sheet> _sheet;
    QList<int> _arrangement;
};

/// A row whose trailing view follows right after the leading one, which gives way first. An
/// optional button sits at the far end.
class TrailingHugRow : public FlexLayout {
    Q_OBJECT

public:
    TrailingHugRow(const FlexItem& leading, const FlexItem& trailing, int spacing = 0,
                   QWidget* endButton = nullptr);
};

} // namespace orvel
