#pragma once

#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/surface.h"

namespace orvel {

struct PassageInfoBarOptions {
    Icon icon = Icon::MenuBook;
    QString title;
    QString subtitle;
};

/// The strip under the app bar that says what a screen is about.
class PassageInfoBar : public Surface {
    Q_OBJECT

public:
    using Options = PassageInfoBarOptions;

    explicit PassageInfoBar(const Options& options = {});

    void set(const Options& options);
    void addTrailing(const FlexItem& child) { _line->add(child); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconView* _icon;
    Label* _title;
    Label* _subtitle;
    FlexLayout* _line;
};

enum class BannerTone { Info, Success, Warning, Error };

struct BannerOptions {
    QString text;
    /// That of the tone when left out.
    Icon icon = Icon::None;
    BannerTone tone = BannerTone::Info;
    /// 0 for one that spans the window.
    double radius = 12;
};

/// A tinted note that stays in its place in a screen or sheet.
class Banner : public Surface {
    Q_OBJECT

public:
    using Options = BannerOptions;

    explicit Banner(const Options& options);

    void set(const Options& options);
    void setText(const QString& text);
    /// Beside the text while both fit on its line, and under it, at its end, where they do not.
    void addTrailing(const FlexItem& child);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTrailing();

    IconView* _icon;
    Label* _text;
    FlexLayout* _line;
    FlexLayout* _body;
    QWidget* _trailing;
    FlexLayout* _trailingRow;
    bool _trailingBelow = false;
};

} // namespace orvel
