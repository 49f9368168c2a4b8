/*
 * Interns strings through a set lookup that keeps the first copy seen.
 */
#include "providers/store/shared_names.h"

namespace orvel {

void SharedNames::share(QString& name) {
    if (name.isEmpty()) {
        return;
    }
    if (const auto known = _names.constFind(name); known != _names.cend()) {
        // Implicit sharing: this takes a reference to the kept text and drops the caller's.
        name = *known;
    } else {
        _names.insert(name);
    }
}

} // namespace orvel
