#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/icon.h"

#include <QSet>

namespace orvel {

/// One segment, tab or destination.
struct Choice {
    QString text;
    Icon icon = Icon::None;
    /// In place of `icon` while chosen.
    Icon selectedIcon = Icon::None;
    QString tooltip;
    /// What a screen reader says for a choice whose text or tooltip is a short form of a word.
    QString accessibleName;
    /// Of the icon, in place of the theme's.
    QColor color;
    /// A count on the icon.
    QString badge;
    bool enabled = true;

    bool operator==(const Choice&) const = default;
};

/// A line of choices, of which one or several are chosen. Subclasses give it a look.
class ChoiceBar : public QWidget {
    Q_OBJECT

public:
    /// Replaces the choices, and keeps the selection and the focus where it can.
    void setChoices(const QList<Choice>& choices);
    [[nodiscard]] int count() const { return static_cast<int>(_choices.size()); }
    /// What screen readers take each choice for: a tab, a radio button or a check box.
    [[nodiscard]] QAccessible::Role choiceRole() const { return _choiceRole; }

    /// -1 is none.
    [[nodiscard]] int selected() const;
    void setSelected(int index) { setSelection(index < 0 ? QSet<int>() : QSet<int>{index}); }
    [[nodiscard]] const QSet<int>& selection() const { return _selection; }
    void setSelection(const QSet<int>& selection);
    /// Puts the keyboard focus on the chosen choice, or on the first that can be chosen.
    void focusChoice(Qt::FocusReason reason = Qt::OtherFocusReason);

signals:
    /// The user changed the selection by this choice. A handler may set it back.
    void changed(int index);
    /// The user tapped a choice whose state could not change.
    void reselected(int index);

protected:
    struct Rules {
        bool multiple = false;
        bool allowsNone = false;
    };

    /// `choiceRole` is what screen readers take each choice for.
    ChoiceBar(const FlexOptions& line, Rules rules,
              QAccessible::Role choiceRole = QAccessible::RadioButton);

    struct ChoicePaint {
        const Choice& choice;
        int index;
        QRect rect;
        /// From 0 to 1 as the choice becomes selected.
        double selected;
        /// Lays the hover, press and focus looks over a shape, in the colour of the content that
        /// the choice draws on its surface.
        std::function<void(const QRectF& shape, double radius, const QColor& content)> drawInk;
        /// Whether the choice shows that it holds the keyboard.
        bool showsFocus = false;

        [[nodiscard]] Icon icon() const {
            return selected > 0.5 && choice.selectedIcon != Icon::None ? choice.selectedIcon
                                                                       : choice.icon;
        }
    };

    [[nodiscard]] const QList<Choice>& choices() const { return _choices; }
    [[nodiscard]] virtual QSize choiceSize(const Choice& choice) const = 0;
    /// Whether the choice's text shows in `rect`; where it does not, its tooltip says it.
    [[nodiscard]] virtual bool showsText(const Choice& choice, const QRect& rect) const;
    virtual void paintChoice(QPainter& painter, const ChoicePaint& paint) const = 0;
    /// The outline and ink of a segmented button's choice, with `fill` while it is chosen.
    void drawSegment(QPainter& painter, const ChoicePaint& paint, const QColor& fill) const;
    /// Where the choice at `index` lies within its own button.
    [[nodiscard]] QRect choiceRect(int index) const;
    /// How `width` is shared among the choices: one weight each, equal unless a look says more.
    [[nodiscard]] virtual QList<int> choiceWeights(int width) const;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ChoiceButton;

    void tap(int index);
    /// Gives each choice its weight in the line's width as it now is; whether any weight changed.
    bool shareWidth();
    /// Moves the focus `step` choices on from `from`, past those that cannot be chosen.
    void focusNeighbour(int from, int step);

    Rules _rules;
    FlexLayout* _line;
    QList<Choice> _choices;
    QList<Pressable*> _buttons;
    QList<int> _weights;
    QSet<int> _selection;
    QAccessible::Role _choiceRole;
};

struct SegmentedButtonOptions {
    QList<Choice> segments;
    int selected = 0;
    /// Several segments may be on; see `selection()`.
    bool multiple = false;
    bool allowsNone = false;
    /// Whether a check mark replaces the icon of a selected segment that has a text.
    bool showsCheck = true;
    bool fullWidth = false;
    std::function<void(int)> onChanged;
};

/// A few joined choices with round ends. Where space is short, a segment's words take two lines,
/// then a segment whose words still do not fit takes room from its neighbours, and only where even
/// that is not enough does the segment keep only its icon.
class SegmentedButton : public ChoiceBar {
    Q_OBJECT

public:
    using Options = SegmentedButtonOptions;

    explicit SegmentedButton(const Options& options);

protected:
    [[nodiscard]] QSize choiceSize(const Choice& choice) const override;
    [[nodiscard]] bool showsText(const Choice& choice, const QRect& rect) const override;
    void paintChoice(QPainter& painter, const ChoicePaint& paint) const override;
    [[nodiscard]] QList<int> choiceWeights(int width) const override;

private:
    /// Measures the segments again when their choices changed since.
    void measure() const;

    bool _showsCheck;
    mutable QList<Choice> _measuredChoices;
    mutable int _segmentWidth = 0;
    /// Of each segment, the least width in which its text shows.
    mutable QList<int> _leastTextWidths;
};

struct TabBarOptions {
    QList<Choice> tabs;
    int selected = 0;
    /// Drawn in white for a band of the primary colour, the other tabs faded.
    bool onPrimary = false;
    /// How strongly the other tabs show on that band.
    double unchosenOnPrimary = 0.6;
    /// The chosen tab is underlined across its whole width, and the bar draws no line of its own.
    bool wholeTabIndicator = false;
    std::function<void(int)> onChanged;
};

/// Tabs within a screen, with a line under the chosen one.
class TabBar : public ChoiceBar {
    Q_OBJECT

public:
    using Options = TabBarOptions;

    explicit TabBar(const Options& options);

protected:
    [[nodiscard]] QSize choiceSize(const Choice& choice) const override;
    void paintChoice(QPainter& painter, const ChoicePaint& paint) const override;

private:
    bool _onPrimary;
    double _unchosenOnPrimary;
    bool _wholeTabIndicator;
};

/// The main destinations, along the bottom of the window.
class NavigationBar : public ChoiceBar {
    Q_OBJECT

public:
    explicit NavigationBar(const QList<Choice>& destinations = {});

protected:
    [[nodiscard]] QSize choiceSize(const Choice& choice) const override;
    void paintChoice(QPainter& painter, const ChoicePaint& paint) const override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvel
