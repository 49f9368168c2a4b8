/*
 * Swallows double-click events for the pressable controls in a widget, through one filter that the
 * widget owns and that later calls find again.
 */
#include "screens/refine/single_presses.h"

#include "views/kit/controls/pressable.h"

#include <QEvent>

namespace orvel {

namespace {

constexpr QLatin1StringView filterName("singlePressFilter");

class SinglePressFilter : public QObject {
public:
    explicit SinglePressFilter(QObject* parent) : QObject(parent) { setObjectName(filterName); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt sends this event in place of the second press, so stopping it leaves the first press
        // untouched.
        return event->type() == QEvent::MouseButtonDblClick;
    }
};

} // namespace

void takeSinglePresses(QWidget& controls) {
    // Without a meta-object of its own, it is found by its name.
    QObject* filter = controls.findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly);
    if (filter == nullptr) {
        filter = new SinglePressFilter(&controls);
    }
    // The search covers descendants but not the widget itself, which is added below.
    QList<Pressable*> pressables = controls.findChildren<Pressable*>();
    if (auto* own = qobject_cast<Pressable*>(&controls)) {
        pressables.append(own);
    }
    for (Pressable* control : std::as_const(pressables)) {
        // Installing a filter that an object already has does not add it twice, so repeated calls
        // are harmless here.
        control->installEventFilter(filter);
    }
}

} // namespace orvel
