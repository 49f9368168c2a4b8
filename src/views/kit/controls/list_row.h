#pragma once

#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

struct ListRowOptions {
    QString title;
    QString subtitle;
    Icon icon = Icon::None;
    QColor iconColor = colors::onSurfaceVariant;
    /// In place of the icon.
    QWidget* leading = nullptr;
    QWidget* trailing = nullptr;
    TextStyle titleStyle = type::bodyLarge;
    TextStyle subtitleStyle = type::bodyMedium.muted();
    int titleLines = 2;
    int subtitleLines = 2;
    /// Inside a sheet, which has padding of its own, use `{0, 8}`.
    Padding padding{16, 8};
    /// 48 high at least, instead of 56.
    bool dense = false;
    Decoration decoration;
    /// Shown by its colour, and told to screen readers.
    bool selected = false;
    bool enabled = true;
    /// A row with neither this nor a menu is inert.
    Callback onTap;
    /// A long press, a right click or the menu key.
    Callback onMenu;
};

/// The standard row: an icon, a title over a subtitle, and things at the end.
class ListRow : public Tappable {
    Q_OBJECT

public:
    using Options = ListRowOptions;

    explicit ListRow(Options options);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setIcon(Icon icon, const QColor& color = {});
    void setSelected(bool selected);
    void setOnTap(Callback callback);

    void addLeading(const FlexItem& child) { _leading->add(child); }
    void addTrailing(const FlexItem& child) { _trailing->add(child); }
    /// Under the title and subtitle.
    void addBelow(const FlexItem& child) { _texts->add(child); }

    [[nodiscard]] Label& title() const { return *_title; }
    [[nodiscard]] Label& subtitle() const { return *_subtitle; }

    /// The subtitle while it shows.
    [[nodiscard]] QString shownDetail() const override;

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    Decoration _resting;
    IconView* _icon;
    Label* _title;
    Label* _subtitle;
    FlexLayout* _leading;
    FlexLayout* _texts;
    FlexLayout* _trailing;
};

inline constexpr QColor selectedRowColor = colors::selectedRow;

} // namespace orvel
