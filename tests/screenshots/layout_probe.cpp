#include "screenshots/layout_probe.h"

#include "utils/literals.h"
#include "views/kit/controls/app_bar.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/scroll_column.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvel::test {
namespace {

/// A scroll area's viewport cuts what lies beyond it on purpose.
bool isViewport(const QWidget& widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

template <typename T>
bool hasAncestor(const QWidget& widget) {
    for (const QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const T*>(parent)) {
            return true;
        }
    }
    return false;
}

/// Names a widget by its class and object name, and its text when it is a label.
QString describe(const QWidget& widget) {
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) {
        name += u"#"_s + widget.objectName();
    }
    if (const auto* label = qobject_cast<const Label*>(&widget)) {
        name += u" \""_s + label->text().left(60) + u"\""_s;
    }
    return name;
}

/// Where an ancestor that is no scroll viewport cuts the widget, the ancestor; else none.
const QWidget* cuttingAncestor(const QWidget& widget, const QWidget& window) {
    QRect shown = widget.rect();
    const QWidget* child = &widget;
    for (const QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (isViewport(*parent)) {
            return nullptr;
        }
        const QRect inParent = shown.translated(child->pos());
        const QRect kept = inParent.intersected(parent->rect());
        if (kept.width() < inParent.width() - 1 || kept.height() < inParent.height() - 1) {
            return parent;
        }
        if (parent == &window) {
            return nullptr;
        }
        shown = inParent;
        child = parent;
    }
    return nullptr;
}

void probeLabel(const Label& label, const QWidget& window, QStringList& findings) {
    if (label.text().isEmpty() || label.width() <= 0) {
        return;
    }
    if (const int needed = label.heightForWidth(label.width()); needed > label.height() + 1) {
        findings.append(u"lines cut short (%1 of %2 high): %3"_s.arg(label.height())
                            .arg(needed)
                            .arg(describe(label)));
    }
    // An app bar keeps its title to one line beside its actions, so a long one ends early there
    // by design.
    if (label.isElided() && !hasAncestor<AppBar>(label)) {
        findings.append(u"ends in an ellipsis: %1"_s.arg(describe(label)));
    }
    if (const QWidget* ancestor = cuttingAncestor(label, window)) {
        findings.append(u"cut by %1: %2"_s.arg(describe(*ancestor), describe(label)));
    }
}

/// A button wraps its text, and a chip keeps it on one line: given less room than that takes,
/// either ends it in an ellipsis.
void probeControlText(const Pressable& control, QStringList& findings) {
    const auto* button = qobject_cast<const Button*>(&control);
    const bool cut = button ? button->heightForWidth(button->width()) > button->height() + 1
                            : control.sizeHint().width() > control.width() + 1;
    if (cut) {
        findings.append(
            u"text cut short (%1 × %2 of %3 × %4): %5 \"%6\""_s.arg(control.width())
                .arg(control.height())
                .arg(control.sizeHint().width())
                .arg(button ? button->heightForWidth(button->width()) : control.sizeHint().height())
                .arg(describe(control), control.text()));
    }
}

double luminance(QRgb colour) {
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

double contrast(QRgb one, QRgb other) {
    const double first = luminance(one);
    const double second = luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

/// Large text may stand out less: 24 pixels, or 18.66 and bold.
bool isLargeText(const TextStyle& style) {
    return style.size >= 24 || (style.size >= 18.66 && style.weight >= 700);
}

/// How far the text of a label stands out from what lies behind it, as drawn: the colour that
/// covers most of the label is its background, and the pixel that differs most from it is its
/// text. Edges that smoothing leaves lighter make the figure err on the low side, so a label is
/// named only some way below the rule of 4.5 to 1 (3 to 1 for large text).
void probeContrast(const Label& label, const QWidget& window, const QImage& picture,
                   QStringList& findings) {
    // A label that a scroll column shows only in part is read once it is scrolled to.
    const QRect visible = label.visibleRegion().boundingRect();
    if (visible.size() != label.size()) {
        return;
    }
    const QRect shown = visible.translated(label.mapTo(&window, QPoint()));
    const QWidget* top = window.childAt(shown.center());
    // A label under a scrim or a sheet is meant to recede.
    if (!top || (top != &label && !top->isAncestorOf(&label))) {
        return;
    }
    const double scale = picture.devicePixelRatio();
    const QRect place =
        QRectF(QPointF(shown.topLeft()) * scale, QSizeF(shown.size()) * scale).toRect() &
        picture.rect();
    QHash<QRgb, int> counts;
    for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = place.left(); x <= place.right(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double ratio = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        ratio = std::max(ratio, contrast(it.key(), background));
    }
    const double floor = isLargeText(label.textStyle()) ? 2.6 : 4.0;
    if (ratio < floor) {
        findings.append(
            u"text stands out only %1 to 1: %2"_s.arg(ratio, 0, 'f', 1).arg(describe(label)));
    }
}

/// An icon without words says what it does only through its tooltip and its name for a screen
/// reader: a button that lacks either is a riddle to a person who reads little, or who hears it.
void probeIconButton(const IconButton& button, QStringList& findings) {
    if (button.toolTip().isEmpty() || button.accessibleName().isEmpty()) {
        findings.append(u"an icon button without %1: %2"_s.arg(
            button.toolTip().isEmpty() ? u"a tooltip"_s : u"a name"_s, describe(button)));
    }
}

/// Only the outermost piece that reaches past the window is named, not everything inside it.
void probeOverflow(const QWidget& widget, const QWidget& window, QStringList& findings) {
    for (const QObject* object : widget.children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (!child || !child->isVisible() || child->isWindow() || isViewport(*child)) {
            continue;
        }
        const QRect inWindow(child->mapTo(&window, QPoint()), child->size());
        if (inWindow.left() < -1 || inWindow.right() > window.width() + 1) {
            findings.append(
                u"reaches past the window's side (%1 to %2 of %3): %4"_s.arg(inWindow.left())
                    .arg(inWindow.right())
                    .arg(window.width())
                    .arg(describe(*child)));
            continue;
        }
        probeOverflow(*child, window, findings);
    }
}

/// A column that scrolls only up and down cuts at its side what is wider than it.
void probeColumn(const ScrollColumn& column, QStringList& findings) {
    const QWidget* content = column.widget();
    if (content && content->width() > column.viewport()->width() + 1) {
        findings.append(u"wider than its scroll column (%1 in %2): %3"_s.arg(content->width())
                            .arg(column.viewport()->width())
                            .arg(describe(column)));
    }
}

/// A layout whose children are all hidden takes room only for its padding: a band.
void probeEmptyLayouts(const QLayout& layout, const QWidget& owner, QStringList& findings) {
    for (int index = 0; index < layout.count(); ++index) {
        const QLayout* nested = layout.itemAt(index)->layout();
        if (!nested) {
            continue;
        }
        if (nested->isEmpty() && nested->geometry().height() > 1 &&
            nested->geometry().width() > 1) {
            findings.append(u"an empty layout takes %1 × %2 in %3"_s.arg(nested->geometry().width())
                                .arg(nested->geometry().height())
                                .arg(describe(owner)));
        }
        probeEmptyLayouts(*nested, owner, findings);
    }
}

} // namespace

QStringList probeLayout(QWidget& window) {
    QStringList findings;
    const QImage picture = window.grab().toImage();
    for (const Label* label : window.findChildren<Label*>()) {
        if (label->isVisibleTo(&window)) {
            probeLabel(*label, window, findings);
            // Disabled text is faded on purpose.
            const auto isWordy = [](QChar c) { return c.isLetterOrNumber(); };
            if (label->isEnabled() && std::ranges::any_of(label->text(), isWordy)) {
                probeContrast(*label, window, picture, findings);
            }
        }
    }
    for (const Pressable* control : window.findChildren<Pressable*>()) {
        const bool showsText =
            qobject_cast<const Button*>(control) || qobject_cast<const Chip*>(control);
        if (showsText && !control->text().isEmpty() && control->isVisibleTo(&window)) {
            probeControlText(*control, findings);
        }
    }
    for (const IconButton* button : window.findChildren<IconButton*>()) {
        if (button->isVisibleTo(&window)) {
            probeIconButton(*button, findings);
        }
    }
    for (const ScrollColumn* column : window.findChildren<ScrollColumn*>()) {
        if (column->isVisibleTo(&window)) {
            probeColumn(*column, findings);
        }
    }
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->layout() && widget->isVisibleTo(&window)) {
            probeEmptyLayouts(*widget->layout(), *widget, findings);
        }
    }
    // The ring of the control that has the keyboard is drawn just inside it.
    if (const auto* focused = qobject_cast<const Pressable*>(window.focusWidget());
        focused && focused->isVisibleTo(&window)) {
        if (const QWidget* ancestor = cuttingAncestor(*focused, window)) {
            findings.append(
                u"focus ring cut by %1: %2"_s.arg(describe(*ancestor), describe(*focused)));
        }
    }
    probeOverflow(window, window, findings);
    return findings;
}

} // namespace orvel::test
