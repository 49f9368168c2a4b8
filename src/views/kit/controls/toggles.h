#pragma once

#include "views/kit/controls/list_row.h"

namespace orvel {

enum class ToggleKind { Switch, CheckBox, Radio };

/// Draws a toggle in the middle of `rect`. `on` runs from 0 to 1.
void drawToggle(QPainter& painter, const QRectF& rect, ToggleKind kind, double on,
                const QColor& color = colors::primary);

struct ToggleOptions {
    bool checked = false;
    QString tooltip;
    QColor color = colors::primary;
    bool enabled = true;
    /// On changes by the user, not by `setChecked`, which it may call to refuse one.
    std::function<void(bool)> onChanged;
};

/// A switch, check box or radio mark by itself. Most screens want a `ToggleRow`.
class Toggle : public Pressable {
    Q_OBJECT

public:
    Toggle(ToggleKind kind, const ToggleOptions& options);

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToggleKind _kind;
    QColor _color;
    Tween _on;
};

struct ToggleRowOptions {
    QString title;
    /// What the toggle turns on is named whole, however narrow the window; a title that comes
    /// from outside, such as a project's name, is cut where the screen says.
    int titleLines = 0;
    QString subtitle;
    TextStyle subtitleStyle = type::bodyMedium.muted();
    /// A toggle's subtitle tends to explain what it does, which is cut only where a screen says so:
    /// in a narrow window a longer language takes five lines or more.
    int subtitleLines = 0;
    Icon icon = Icon::None;
    QColor iconColor = colors::onSurfaceVariant;
    bool checked = false;
    /// Inside a sheet, which has padding of its own, use `{0, 8}`.
    Padding padding{16, 8};
    bool dense = false;
    bool enabled = true;
    /// On changes by the user, not by `setChecked`, which it may call to refuse one.
    std::function<void(bool)> onChanged;
};

/// A row that is one large toggle: a switch at its end, or a check box or radio mark at its start.
class ToggleRow : public ListRow {
    Q_OBJECT

public:
    using Options = ToggleRowOptions;

    /// Of the row's icon, as when it follows the toggle's state.
    void setIconColor(const QColor& color);
    /// The icon beside a check box or radio mark.
    void setMarkIcon(Icon icon);

protected:
    ToggleRow(ToggleKind kind, const Options& options);

    void nextCheckState() override;

private:
    ToggleKind _kind;
    Icon _icon;
    /// Beside a check box or radio mark; a switch's row shows its icon as any row does.
    IconView* _markIcon = nullptr;
};

class SwitchRow : public ToggleRow {
    Q_OBJECT

public:
    explicit SwitchRow(const Options& options) : ToggleRow(ToggleKind::Switch, options) {}
};

class CheckRow : public ToggleRow {
    Q_OBJECT

public:
    explicit CheckRow(const Options& options) : ToggleRow(ToggleKind::CheckBox, options) {}
};

/// A tap only ever checks it. Its owner, or a `RadioGroup`, unchecks the others.
class RadioRow : public ToggleRow {
    Q_OBJECT

public:
    explicit RadioRow(const Options& options) : ToggleRow(ToggleKind::Radio, options) {}
};

struct RadioGroupOptions {
    QList<ToggleRowOptions> rows;
    /// -1 is none.
    int selected = -1;
    std::function<void(int)> onChanged;
};

/// Radio rows of which one at most is checked.
class RadioGroup : public QWidget {
    Q_OBJECT

public:
    using Options = RadioGroupOptions;

    explicit RadioGroup(const Options& options);

    [[nodiscard]] int selected() const { return _selected; }
    void setSelected(int index);
    [[nodiscard]] RadioRow& rowAt(int index) const { return *_rows.at(index); }

private:
    QList<RadioRow*> _rows;
    int _selected = -1;
};

} // namespace orvel
