#pragma once

#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/surface.h"

#include <QPointer>

namespace orvel {

/// The title of a screen: an icon and a text. A text too long for its bar steps down to the smaller
/// title size, then takes a second line, and only then is cut, so that a long language still reads
/// whole in a narrow window.
class ScreenTitle : public QWidget {
    Q_OBJECT

public:
    explicit ScreenTitle(Icon icon = Icon::None, const QString& text = {});

    void set(Icon icon, const QString& text);
    void setSubtitle(const QString& text);
    /// For a screen whose title keeps to one line, cut once the smaller size does not fit either.
    void keepToOneLine();
    [[nodiscard]] QString text() const { return _text->text(); }

    /// As wide as the text at its full size, so that the bar offers all the room it needs.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitText();

    IconView* _icon;
    Label* _text;
    Label* _subtitle;
    int _mostLines = 2;
};

/// The bar at the top of a screen. Plain icon buttons in it are white. In a narrow window no action
/// leaves it: the actions close up their gaps as far as that shows more of the title, and then the
/// title fits itself to what is left, and gives way before they do.
class AppBar : public Surface {
    Q_OBJECT

public:
    AppBar();

    void setTitle(const QString& text, Icon icon = Icon::None) { _title->set(icon, text); }
    [[nodiscard]] ScreenTitle& title() const { return *_title; }
    void setColor(const QColor& color) { setDecoration({.color = color}); }

    /// Replaces the button at the start; null leaves none.
    void setLeading(QWidget* button);
    /// Adds something beside the title. To show it instead of the title, hide `title()`.
    void addToTitle(const FlexItem& child) { _middle->add(child); }
    /// Adds at the end, after the actions already there. It keeps its width in a narrow window,
    /// but for the icon buttons put into it by `addToGroup`.
    void addAction(QWidget* action) { _actions->add(action); }
    /// An icon button, which closes up with the others in a narrow window.
    void addAction(IconButton* action) { addToGroup(*_actions, action); }
    IconButton* addAction(IconButtonOptions options);
    /// Puts an icon button into `group`, a row inside an action of this bar that shows and hides
    /// its buttons as one while each may still hide by rules of its own. The button closes up
    /// with the others in a narrow window.
    void addToGroup(FlexLayout& group, IconButton* action);

private:
    /// Gives the shown icon buttons among the actions one width, for a bar `width` wide.
    void fitActions(int width);
    [[nodiscard]] int fittedActionWidth(const QList<IconButton*>& shown, int width) const;
    /// Brings the measures of the boxes between the shown icon buttons and the bar up to date.
    void measureGroupsAnew(const QList<IconButton*>& shown) const;

    FlexLayout* _leading;
    ScreenTitle* _title;
    FlexLayout* _middle;
    FlexLayout* _actions;
    QWidget* _actionsBox;
    /// The icon buttons among the actions, in the order they were added.
    QList<QPointer<IconButton>> _targets;
};

} // namespace orvel
