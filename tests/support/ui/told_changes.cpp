/*
 * Collects accessibility changes by taking over the toolkit's update handler while an object
 * lives. That handler is a plain function pointer, so the static `hear` finds its object through
 * `listening`, which holds one object at a time. Construction saves the former handler and active
 * state, and destruction puts both back.
 */
#include "support/ui/told_changes.h"

#ifdef ORVEL_HEARS_PLATFORM
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#endif

namespace orvel::test {

namespace {

ToldChanges* listening = nullptr;

void switchReaderOn(bool on) {
#ifdef ORVEL_HEARS_PLATFORM
    if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility* accessibility = platform->accessibility()) {
            accessibility->setActive(on);
        }
    }
#else
    Q_UNUSED(on);
#endif
}

} // namespace

ToldChanges::ToldChanges()
    : _before(QAccessible::installUpdateHandler(&ToldChanges::hear)),
      _wasOn(QAccessible::isActive()) {
    listening = this;
    switchReaderOn(true);
}

// Later events go to the former handler again before `listening` is cleared.
ToldChanges::~ToldChanges() {
    switchReaderOn(_wasOn);
    QAccessible::installUpdateHandler(_before);
    listening = nullptr;
}

bool ToldChanges::canListen() {
#ifdef ORVEL_HEARS_PLATFORM
    return true;
#else
    return false;
#endif
}

void ToldChanges::hear(QAccessibleEvent* event) {
    const QAccessible::Event kind = event->type();
    if (!listening ||
        (kind != QAccessible::NameChanged && kind != QAccessible::DescriptionChanged)) {
        return;
    }
    // The text is read at once, since the node may change or go later. An event without a node
    // still counts, with an empty text.
    QAccessibleInterface* node = event->accessibleInterface();
    const QAccessible::Text text =
        kind == QAccessible::NameChanged ? QAccessible::Name : QAccessible::Description;
    listening->_changes.append({kind, node ? node->text(text) : QString()});
}

QStringList ToldChanges::textsOf(QAccessible::Event kind) const {
    QStringList texts;
    for (const Change& change : _changes) {
        if (change.kind == kind) {
            texts.append(change.text);
        }
    }
    return texts;
}

} // namespace orvel::test
