#pragma once

#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

struct SectionHeaderOptions {
    Icon icon = Icon::None;
    QString title;
    bool collapsed = false;
    QColor accent = colors::primary;
    QWidget* trailing = nullptr;
    Padding padding{16, 4};
    /// It only reports the tap: the owner calls `setCollapsed`.
    Callback onToggle;
};

/// The heading of a section that folds: an icon, a title, a rule and a chevron.
class SectionHeader : public Tappable {
    Q_OBJECT

public:
    using Options = SectionHeaderOptions;

    explicit SectionHeader(const Options& options);

    void setTitle(const QString& title);
    [[nodiscard]] bool isCollapsed() const { return _turn.target() > 0; }
    void setCollapsed(bool collapsed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Label* _title;
    QWidget* _chevronPlace;
    Tween _turn;
};

/// A section header over content that it shows and hides by itself.
class Expander : public QWidget {
    Q_OBJECT

public:
    /// `onToggle` runs after the change.
    Expander(SectionHeaderOptions header, const FlexItem& content);

    [[nodiscard]] SectionHeader& header() const { return *_header; }
    [[nodiscard]] bool isCollapsed() const { return _header->isCollapsed(); }
    void setCollapsed(bool collapsed);

private:
    SectionHeader* _header = nullptr;
    QWidget* _content;
};

/// The small coloured heading of a group of fields or rows.
[[nodiscard]] Label* sectionLabel(const QString& text);

} // namespace orvel
