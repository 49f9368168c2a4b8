#include "views/kit/controls/accessibility.h"

#include "utils/text.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/label_repeats.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/controls/timeline_accessibility.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/popup.h"

#include <QAccessibleWidget>

namespace orvel {

namespace {

/// The first text of a card or row that names itself nowhere else.
QString firstLabelText(const QWidget& widget) {
    for (const Label* label : widget.findChildren<Label*>()) {
        if (!label->text().isEmpty() && label->isVisibleTo(&widget)) {
            return withoutDirectionalFormatting(spokenIn(widget, label->text()));
        }
    }
    return {};
}

/// A description that says again what the name says is not read twice. Qt describes a widget by
/// its tooltip, which for most of the kit's buttons is also their name, and which a name made to
/// say what a value is of, as a speed chip's "Speech speed 1x", already holds. A description of
/// the control's own says which of many alike controls it is, as whose circle a "Delete" button
/// removes: a circle named "Dele" is still heard, and only the very name is left out.
QString besideName(const QWidget& widget, const QString& description, const QString& name) {
    if (description == name) {
        return {};
    }
    const bool ownDescription = !widget.accessibleDescription().isEmpty();
    return !ownDescription && saysAsWords(name, description) ? QString() : description;
}

constexpr const char* standInProperty = "orvelStandIn";

/// Whether `widget` stands in a layer that another covers. A reader finds nothing of such a layer,
/// so an alert that shows there, as a failure that a card beneath a focus view shares with it, is
/// plain text to it: it hears the failure from what covers the layer, or not at all.
bool isInCoveredLayer(const QWidget& widget) {
    for (const QWidget* part = &widget; part != nullptr; part = part->parentWidget()) {
        if (const auto* layer = qobject_cast<const Layer*>(part)) {
            return layer->isCovered();
        }
    }
    return false;
}

/// An alert's role, but where it stands in a covered layer.
QAccessible::Role alertRoleAt(const QWidget& widget) {
    return isInCoveredLayer(widget) ? QAccessible::StaticText : QAccessible::AlertMessage;
}

/// A widget as Qt shows it, but for the window it may be and for the focus: one that hands the
/// focus to another, as a field's frame does to its editor or a step of the welcome to its first
/// control, only passes it on. Qt counts such a widget focused along with the one that holds the
/// keyboard, and a reader told of both speaks of the focus twice.
class KitWidgetAccessibility : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // A plain widget that is a window of its own, as the application's, is a window to a reader.
    [[nodiscard]] QAccessible::Role role() const override {
        const QAccessible::Role role = QAccessibleWidget::role();
        if (role == QAccessible::AlertMessage) {
            return alertRoleAt(*widget());
        }
        return role == QAccessible::Client && widget()->isWindow() ? QAccessible::Window : role;
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->focusProxy()) {
            state.focused = false;
            state.focusable = false;
        }
        if (widget()->property(standInProperty).toBool()) {
            state.invisible = true;
            state.focusable = false;
        }
        return state;
    }
};

constexpr const char* buddyProperty = "orvelBuddyOf";
constexpr const char* alertProperty = "orvelAlert";

/// The control that `label` names as its buddy, while it lives.
QWidget* buddyOf(const QWidget& label) {
    return qobject_cast<QWidget*>(label.property(buddyProperty).value<QObject*>());
}

/// Whether `label` only repeats the name of an alert that holds it, as the text of a snack bar
/// does: a reader speaks an alert by its name and then by the texts inside it.
bool repeatsItsAlert(const Label& label) {
    const QString text = withoutDirectionalFormatting(label.text());
    for (const QWidget* part = label.parentWidget(); part && !qobject_cast<const Layer*>(part);
         part = part->parentWidget()) {
        if (part->property(alertProperty).toBool()) {
            return part->accessibleName() == text;
        }
    }
    return false;
}

/// Kit texts paint themselves; a reader must find them as static text that says what it shows.
/// One that is a showing control's buddy is heard as that control's name, and is no item of its
/// own.
class LabelAccessibility final : public QAccessibleWidget {
public:
    explicit LabelAccessibility(Label* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    // A label made an alert, as the error line of a field, is one like any other widget.
    [[nodiscard]] QAccessible::Role role() const override {
        return widget()->property(alertProperty).toBool() ? alertRoleAt(*widget())
                                                          : QAccessible::StaticText;
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // While the control is hidden, as a field is for one who may only read, the text heads
        // what shows in its place. A text that keeps its room while it says nothing, as a hint
        // that comes and goes, is nothing to meet.
        const QWidget* buddy = buddyOf(*widget());
        const auto& label = *static_cast<const Label*>(widget());
        const QString name = text(QAccessible::Name);
        state.invisible = state.invisible || (buddy && buddy->isVisible()) ||
                          name.trimmed().isEmpty() || repeatsItsAlert(label) ||
                          repeatsItsLayer(label, name) || repeatsItsControl(label, name);
        return state;
    }
    [[nodiscard]] QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> related =
            QAccessibleWidget::relations(match);
        if (QWidget* buddy = buddyOf(*widget()); buddy && (match & QAccessible::Labelled)) {
            related.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        }
        return related;
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return withoutDirectionalFormatting(spokenIn(
                *widget(), name.isEmpty() ? static_cast<const Label*>(widget())->text() : name));
        }
        if (kind == QAccessible::Description) {
            return besideName(*widget(), QAccessibleWidget::text(kind), text(QAccessible::Name));
        }
        return QAccessibleWidget::text(kind);
    }
};

/// An icon is a picture, named by its tooltip where it has one; one that says nothing of its own
/// stays unnamed, as decoration.
class IconAccessibility final : public QAccessibleWidget {
public:
    explicit IconAccessibility(QWidget* icon) : QAccessibleWidget(icon, QAccessible::Graphic) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        const QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Description) {
            return besideName(*widget(), text, this->text(QAccessible::Name));
        }
        return kind == QAccessible::Name && text.isEmpty() ? widget()->toolTip() : text;
    }
};

constexpr const char* menuProperty = "orvelMenu";

/// A page is named by its title; a sheet or dialog is a dialog to a reader, and one that only
/// offers actions a menu, which it speaks by name as the focus enters it. One without a title is
/// named after the control that opened it, or else by its first text. The bottom layer, which
/// nothing opened, is the window's content: without a title of its own it goes by the window's
/// name, and not by whatever text comes first.
class LayerAccessibility final : public KitWidgetAccessibility {
public:
    explicit LayerAccessibility(Layer* layer) : KitWidgetAccessibility(layer) {}

    // Read each time: what the layer is may be said only after it was first asked.
    [[nodiscard]] QAccessible::Role role() const override {
        return roleOf(*static_cast<const Layer*>(widget()));
    }

    // A layer under another is left out as a whole, as the keyboard leaves it: a reader that
    // walked into it would wander through a page that takes no input while a dialog waits.
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = KitWidgetAccessibility::state();
        state.invisible = state.invisible || isCovered();
        return state;
    }
    [[nodiscard]] int childCount() const override {
        return isCovered() ? 0 : QAccessibleWidget::childCount();
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return isCovered() ? nullptr : QAccessibleWidget::child(index);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        return isCovered() ? -1 : QAccessibleWidget::indexOfChild(child);
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        const QString text = QAccessibleWidget::text(kind);
        if (kind != QAccessible::Name) {
            return text;
        }
        return withoutDirectionalFormatting(
            spokenIn(*widget(), text.isEmpty() ? unnamedLayerName() : text));
    }

private:
    [[nodiscard]] QString unnamedLayerName() const {
        const auto& layer = *static_cast<const Layer*>(widget());
        if (const auto* page = qobject_cast<const Page*>(&layer);
            page && page->appBar().isVisibleTo(page)) {
            return page->appBar().title().text();
        }
        if (isBottom(layer)) {
            return {};
        }
        const QString opener = layer.openerName();
        return opener.isEmpty() ? headingOf(layer) : opener;
    }

    [[nodiscard]] bool isCovered() const {
        return static_cast<const Layer*>(widget())->isCovered();
    }

    static QAccessible::Role roleOf(const Layer& layer) {
        if (!qobject_cast<const Popup*>(&layer)) {
            return QAccessible::Client;
        }
        return layer.property(menuProperty).toBool() ? QAccessible::PopupMenu : QAccessible::Dialog;
    }

    static bool isBottom(const Layer& layer) {
        const auto* stack = qobject_cast<const LayerStack*>(layer.parentWidget());
        return stack && !stack->all().isEmpty() && stack->all().front() == &layer;
    }

    /// The first text that shows and belongs to no control, as a dialog's heading or message. A
    /// card's header that takes no tap, as in a focus view, is no control.
    static QString headingOf(const Layer& layer) {
        const auto isControl = [](QWidget* part) {
            return qobject_cast<const Pressable*>(part) &&
                   QAccessible::queryAccessibleInterface(part)->role() != QAccessible::Grouping;
        };
        for (const Label* label : layer.findChildren<Label*>()) {
            if (label->text().isEmpty() || !label->isVisibleTo(&layer)) {
                continue;
            }
            QWidget* part = label->parentWidget();
            while (part != &layer && !isControl(part)) {
                part = part->parentWidget();
            }
            if (part == &layer) {
                return label->text();
            }
        }
        return {};
    }
};

QAccessible::Role choiceBarRole(const ChoiceBar& bar) {
    return bar.choiceRole() == QAccessible::PageTab ? QAccessible::PageTabList
                                                    : QAccessible::Grouping;
}

} // namespace

/// A kit button as a reader sees it: its role, a name it can always find, and the states and
/// actions of what it really does.
class PressableAccessibility final : public QAccessibleWidget {
public:
    explicit PressableAccessibility(Pressable* pressable)
        : QAccessibleWidget(pressable, pressable->accessibleRole()) {}

    [[nodiscard]] QAccessible::Role role() const override {
        const Pressable& button = pressable();
        const auto* tappable = qobject_cast<const Tappable*>(&button);
        // An inert card is only a frame, unless its owner says what it is.
        const bool frame = tappable && !tappable->isInteractive() &&
                           button.accessibleRole() == QAccessible::Button;
        return frame ? QAccessible::Grouping : button.accessibleRole();
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        const Pressable& button = pressable();
        if (kind == QAccessible::Name) {
            for (const QString& name : {button.accessibleName(), button.text(), button.toolTip()}) {
                if (!name.isEmpty()) {
                    return withoutDirectionalFormatting(spokenIn(button, name));
                }
            }
            return firstLabelText(button);
        }
        if (kind == QAccessible::Description) {
            const QString name = text(QAccessible::Name);
            const QString described = besideName(button, QAccessibleWidget::text(kind), name);
            if (!described.isEmpty()) {
                return spokenIn(button, described);
            }
            // A name that a screen made to say the detail already is not followed by it again.
            const QString detail = spokenIn(button, button.shownDetail());
            return saysAsWords(name, detail) ? QString() : detail;
        }
        return QAccessibleWidget::text(kind);
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const Pressable& button = pressable();
        state.pressed = button.isDown();
        state.busy = button.isBusy();
        // An inert control that still says what it is, as a row that cannot be chosen, is
        // unavailable.
        const auto* tappable = qobject_cast<const Tappable*>(&button);
        const bool inert =
            tappable && !tappable->isInteractive() && role() != QAccessible::Grouping;
        state.disabled =
            state.disabled || !button.isAvailable() || button.isAnnouncedDisabled() || inert;
        if (const auto expanded = button.expandedState()) {
            state.expandable = true;
            state.expanded = *expanded;
            state.collapsed = !*expanded;
        }
        switch (role()) {
        case QAccessible::PageTab:
            state.selectable = true;
            state.selected = button.isChecked();
            break;
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
            state.checkable = true;
            state.checked = button.isChecked();
            break;
        default:
            if (button.selectedState()) {
                state.selectable = true;
                state.selected = *button.selectedState();
            } else if (const auto on = button.pressedState()  ? button.pressedState()
                                       : button.isCheckable() ? std::optional(button.isChecked())
                                                              : std::nullopt) {
                state.checkable = true;
                state.checked = *on;
                state.pressed = state.pressed || *on;
            }
        }
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override {
        if (role() == QAccessible::Grouping || role() == QAccessible::Graphic) {
            // A card that holds its own controls may still offer a menu of its own.
            const QStringList menu =
                pressable()._onMenu ? QStringList{showMenuAction()} : QStringList();
            return menu + QAccessibleWidget::actionNames();
        }
        QStringList names{role() == QAccessible::CheckBox ? toggleAction() : pressAction()};
        if (pressable()._onMenu) {
            names.append(showMenuAction());
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        Pressable& button = pressable();
        if ((name == pressAction() || name == toggleAction()) && button.takesTaps()) {
            button.click();
        } else if (name == showMenuAction() && button._onMenu && button.isAvailable()) {
            button.showMenu();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The texts that a control shows and speaks as its name or description, and its plain
    // pictures, are not items of their own, as a label is the buddy of the field it names: a
    // reader that met them again would say the control's name twice. Its own controls, and texts
    // that it does not speak, stay.
    [[nodiscard]] int childCount() const override { return static_cast<int>(items().size()); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return items().value(index);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(items().indexOf(child));
    }

private:
    [[nodiscard]] Pressable& pressable() const { return *static_cast<Pressable*>(widget()); }

    [[nodiscard]] QList<QAccessibleInterface*> items() const {
        QList<QAccessibleInterface*> items;
        const bool speaksItsContent =
            role() != QAccessible::Grouping && role() != QAccessible::Graphic;
        const QString spoken =
            speaksItsContent ? text(QAccessible::Name) + u'\n' + text(QAccessible::Description)
                             : QString();
        for (int index = 0; index < QAccessibleWidget::childCount(); ++index) {
            QAccessibleInterface* item = QAccessibleWidget::child(index);
            if (item && !(speaksItsContent && isSpokenContent(*item, spoken))) {
                items.append(item);
            }
        }
        return items;
    }

    [[nodiscard]] static bool isSpokenContent(QAccessibleInterface& item, const QString& spoken) {
        switch (item.role()) {
        // An alert inside a control, as why it is unavailable, is heard as it comes and then in
        // the control's description.
        case QAccessible::AlertMessage:
        case QAccessible::StaticText: {
            const QString text = item.text(QAccessible::Name);
            return qobject_cast<const Label*>(item.object()) &&
                   (text.isEmpty() || saysAsWords(spoken, text));
        }
        case QAccessible::Graphic:
            return item.text(QAccessible::Name).isEmpty() && item.childCount() == 0;
        case QAccessible::Client:
            // A plain box that only lays such texts out, as the lines of a row.
            if (!item.text(QAccessible::Name).isEmpty()) {
                return false;
            }
            for (int index = 0; index < item.childCount(); ++index) {
                QAccessibleInterface* inner = item.child(index);
                if (inner && !isSpokenContent(*inner, spoken)) {
                    return false;
                }
            }
            return true;
        default:
            return false;
        }
    }
};

namespace {

constexpr const char* paintedTextProperty = "orvelPaintedText";
constexpr const char* pictureProperty = "orvelPicture";
constexpr const char* groupProperty = "orvelGroup";

/// The roles of plain widgets marked as alerts, painted text, pictures or groups; a widget with
/// more than one mark takes the first.
struct MarkedRole {
    const char* property;
    QAccessible::Role role;
};
constexpr MarkedRole markedRoles[] = {{alertProperty, QAccessible::AlertMessage},
                                      {paintedTextProperty, QAccessible::StaticText},
                                      {pictureProperty, QAccessible::Graphic},
                                      {groupProperty, QAccessible::Grouping}};

QAccessibleInterface* kitAccessibility(const QString& className, QObject* object) {
    const auto is = [&className](const QMetaObject& meta) {
        return className == QLatin1StringView(meta.className());
    };
    if (is(Pressable::staticMetaObject)) {
        return new PressableAccessibility(static_cast<Pressable*>(object));
    }
    if (is(Label::staticMetaObject)) {
        return new LabelAccessibility(static_cast<Label*>(object));
    }
    if (is(OrvelSelectableRegion::staticMetaObject)) {
        return selectableTextAccessibility(static_cast<OrvelSelectableRegion*>(object));
    }
    if (is(IconView::staticMetaObject) || is(SvgPicture::staticMetaObject)) {
        return new IconAccessibility(static_cast<QWidget*>(object));
    }
    if (is(Layer::staticMetaObject)) {
        return new LayerAccessibility(static_cast<Layer*>(object));
    }
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        for (const auto& [property, role] : markedRoles) {
            if (widget->property(property).toBool()) {
                return new KitWidgetAccessibility(widget, role);
            }
        }
        if (QAccessibleInterface* timeline = timelineAccessibility(*widget)) {
            return timeline;
        }
    }
    if (is(ChoiceBar::staticMetaObject)) {
        auto* bar = static_cast<ChoiceBar*>(object);
        return new QAccessibleWidget(bar, choiceBarRole(*bar));
    }
    // Reached by any widget that has no interface of a class of its own.
    if (is(QWidget::staticMetaObject)) {
        return new KitWidgetAccessibility(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

QString spokenIn(const QWidget& widget, const QString& text) {
    const auto ui = uiAround(widget);
    return withJoinsAsPauses(text, ui ? ui->l10n().listSeparator() : QStringLiteral(", "));
}

void useKitAccessibility() {
    installAccessibleFactory(kitAccessibility);
    // Listens from the first piece on for a reader that comes later.
    std::ignore = screenReaderOn();
}

void installAccessibleFactory(QAccessible::InterfaceFactory factory) {
    static QList<QAccessible::InterfaceFactory> installed;
    if (!installed.contains(factory)) {
        installed.append(factory);
        QAccessible::installFactory(factory);
    }
}

void makeBuddy(QWidget& label, QWidget& control) {
    useKitAccessibility();
    label.setProperty(buddyProperty, QVariant::fromValue<QObject*>(&control));
    QObject::connect(&control, &QObject::destroyed, &label,
                     [&label] { label.setProperty(buddyProperty, {}); });
    QAccessible::State changed;
    changed.invisible = true;
    announceStateChange(label, changed);
}

void makeMenu(QWidget& layer) {
    useKitAccessibility();
    layer.setProperty(menuProperty, true);
}

void makeAlert(QWidget& widget, const QString& text) {
    useKitAccessibility();
    widget.setProperty(alertProperty, true);
    // The marks that keep an alert's words in order on screen are not for a reader to say.
    widget.setAccessibleName(withoutDirectionalFormatting(text));
}

namespace {

/// Tells readers of its widget's alert when the widget first shows, and then goes.
class ArrivalWatch final : public QObject {
public:
    explicit ArrivalWatch(QWidget& widget) : QObject(&widget), _widget(widget) {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &_widget && event->type() == QEvent::Show) {
            _widget.removeEventFilter(this);
            announceAlert(_widget);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& _widget;
};

} // namespace

void makeArrivalAlert(QWidget& widget, const QString& text) {
    makeAlert(widget, text);
    new ArrivalWatch(widget);
}

void makeAlertHeardOnce(QWidget& widget, const QString& text, bool arrives) {
    if (arrives) {
        makeArrivalAlert(widget, text);
    } else {
        makeAlert(widget, text);
    }
}

void makeStandIn(QWidget& widget, bool standsIn) {
    useKitAccessibility();
    if (widget.property(standInProperty).toBool() == standsIn) {
        return;
    }
    widget.setProperty(standInProperty, standsIn);
    // One that has not shown yet, as each place of a list being made, has nothing to tell.
    if (widget.isVisible()) {
        QAccessible::State changed;
        changed.invisible = true;
        announceStateChange(widget, changed);
    }
}

void makePaintedText(QWidget& widget, const QString& text) {
    useKitAccessibility();
    widget.setProperty(paintedTextProperty, true);
    widget.setAccessibleName(text);
}

void makePicture(QWidget& widget) {
    useKitAccessibility();
    widget.setProperty(pictureProperty, true);
}

void makeGroup(QWidget& widget) {
    useKitAccessibility();
    widget.setProperty(groupProperty, true);
}

void announceAlert(QWidget& widget) {
    if (isInCoveredLayer(widget)) {
        return;
    }
    QAccessibleEvent event(&widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

bool screenReaderOn() {
    // The platform tells its observers when a reader comes or goes; asking it each time gives only
    // what it knew when it started.
    class Watch : public QAccessible::ActivationObserver {
    public:
        Watch() : _on(QAccessible::isActive()) { QAccessible::installActivationObserver(this); }
        void accessibilityActiveChanged(bool active) override { _on = active; }
        [[nodiscard]] bool on() const { return _on; }

    private:
        bool _on;
    };
    // Never destroyed: the platform may still speak to its observers while the process ends.
    static const auto* watch = new Watch;
    return watch->on();
}

void announceStateChange(QWidget& widget, QAccessible::State changed) {
    QAccessibleStateChangeEvent event(&widget, changed);
    QAccessible::updateAccessibility(&event);
}

void setAccessibleNameIfChanged(QWidget& widget, const QString& name) {
    if (widget.accessibleName() != name) {
        widget.setAccessibleName(name);
    }
}

void setAccessibleDescriptionIfChanged(QWidget& widget, const QString& description) {
    if (widget.accessibleDescription() != description) {
        widget.setAccessibleDescription(description);
    }
}

} // namespace orvel
