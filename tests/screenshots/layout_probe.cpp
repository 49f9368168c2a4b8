#include "screenshots/layout_probe.h"

#include "utils/literals.h"
#include "views/kit/controls/app_bar.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/scroll_column.h"

#include <QAbstractScrollArea>
#include <QLayout>
#include <QWidget>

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

QStringList probeLayout(const QWidget& window) {
    QStringList findings;
    for (const Label* label : window.findChildren<Label*>()) {
        if (label->isVisibleTo(&window)) {
            probeLabel(*label, window, findings);
        }
    }
    for (const Pressable* control : window.findChildren<Pressable*>()) {
        const bool showsText =
            qobject_cast<const Button*>(control) || qobject_cast<const Chip*>(control);
        if (showsText && !control->text().isEmpty() && control->isVisibleTo(&window)) {
            probeControlText(*control, findings);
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
