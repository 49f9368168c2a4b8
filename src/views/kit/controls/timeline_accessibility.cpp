/*
 * Lets a screen reader treat a widget that draws a timeline as a value in whole seconds with a
 * spoken name for the moment. makeTimeline hangs the reading on the widget as a child object and
 * flags the widget; timelineAccessibility checks the flag, finds that child and wraps it in an
 * accessible interface. The interface asks the reading anew at each query, so it holds no position
 * of its own. announceTimelineMoved reports a move from the same child, and does nothing on a
 * widget that makeTimeline has not prepared.
 */
#include "views/kit/controls/timeline_accessibility.h"

#include "utils/clock_label.h"
#include "views/kit/controls/accessibility.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>

namespace orvel {

namespace {

constexpr const char* timelineProperty = "orvelTimeline";
constexpr qint64 msPerSecond = 1000;

/// What a timeline gives a reader, kept on the widget that draws it.
class TimelineSource final : public QObject {
public:
    TimelineSource(QWidget* timeline, TimelineReading reading)
        : QObject(timeline), reading(std::move(reading)) {}

    // Called without a check, so a reading has to supply both positionMs and lengthMs; only its
    // momentName may be empty. With a length of 61500, a position of 61800 becomes 61500, which
    // gives second 61, the same as lastSecond.
    [[nodiscard]] qint64 positionMs() const {
        return std::clamp<qint64>(reading.positionMs(), 0, reading.lengthMs());
    }
    [[nodiscard]] int second() const { return static_cast<int>(positionMs() / msPerSecond); }
    [[nodiscard]] int lastSecond() const {
        return static_cast<int>(std::max<qint64>(0, reading.lengthMs()) / msPerSecond);
    }
    [[nodiscard]] QString momentName() const {
        const qint64 position = positionMs();
        const QString name = reading.momentName ? reading.momentName(position) : QString();
        return !name.isEmpty() ? name : formatAudioPositionMs(position);
    }

    TimelineReading reading;
    // Below any real second, so that the first announcement goes out even at position 0.
    int announced = -1;
    QString announcedName;
};

TimelineSource* timelineSourceOf(const QWidget& widget) {
    for (QObject* child : widget.children()) {
        // The class has no Q_OBJECT, so qobject_cast could not tell it from other children.
        if (auto* source = dynamic_cast<TimelineSource*>(child)) {
            return source;
        }
    }
    return nullptr;
}

/// A timeline is a slider to a reader: the arrows move its moment, and it says where that stands.
/// One that the keyboard cannot move only shows how far its audio has played.
class TimelineAccessibility final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    TimelineAccessibility(QWidget* timeline, TimelineSource& source)
        : QAccessibleWidget(timeline, QAccessible::Slider), _source(&source) {}

    // Decided at each query, so a focus policy changed later changes the role too.
    [[nodiscard]] QAccessible::Role role() const override {
        return (widget()->focusPolicy() & Qt::TabFocus) != 0 ? QAccessible::Slider
                                                             : QAccessible::ProgressBar;
    }

    [[nodiscard]] void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast to the value base matters: with two bases its address differs from that of the
        // object, and the caller gets a bare void pointer.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value && _source ? _source->momentName()
                                                     : QAccessibleWidget::text(kind);
    }

    [[nodiscard]] QVariant currentValue() const override { return _source ? _source->second() : 0; }
    // The moment moves by the keys and the transport, as for everyone.
    void setCurrentValue(const QVariant&) override {}
    [[nodiscard]] QVariant maximumValue() const override {
        return _source ? _source->lastSecond() : 0;
    }
    [[nodiscard]] QVariant minimumValue() const override { return 0; }
    [[nodiscard]] QVariant minimumStepSize() const override { return 1; }

private:
    // The source belongs to the widget, not to this interface. Once it is gone the pointer is
    // null, and the values fall back to 0.
    QPointer<TimelineSource> _source;
};

} // namespace

QAccessibleInterface* timelineAccessibility(QWidget& widget) {
    if (!widget.property(timelineProperty).toBool()) {
        return nullptr;
    }
    TimelineSource* source = timelineSourceOf(widget);
    return source ? new TimelineAccessibility(&widget, *source) : nullptr;
}

void makeTimeline(QWidget& widget, TimelineReading reading) {
    useKitAccessibility();
    if (TimelineSource* source = timelineSourceOf(widget)) {
        // A second call keeps the announced second and name, so the next announcement is still
        // compared with what was last said.
        source->reading = std::move(reading);
    } else {
        new TimelineSource(&widget, std::move(reading));
    }
    widget.setProperty(timelineProperty, true);
}

void announceTimelineMoved(QWidget& widget) {
    TimelineSource* source = timelineSourceOf(widget);
    if (!source) {
        return;
    }
    // Suited to frequent calls: from 12000 to 12900 ms the second stays 12, and an event goes out
    // only if the name changes.
    QString name = source->momentName();
    if (source->second() == source->announced && name == source->announcedName) {
        return;
    }
    source->announced = source->second();
    source->announcedName = std::move(name);
    QAccessibleValueChangeEvent event(&widget, source->announced);
    QAccessible::updateAccessibility(&event);
}

} // namespace orvel
