/*
 * Keeps pins and known sources as sets of reference keys under the active project's scope, and the
 * current choice under scope and passage. Loading reads the stored sets, folds in the older
 * unscoped ones, and saves only if that changed something. Views supply the references on offer,
 * and pins and choices are matched against that list by key. A source becomes known when it is
 * pinned automatically or toggled by hand, which is what keeps an unpinned source from being
 * pinned again. Pins and known sources are saved together; the choice lives in memory alone.
 */
#include "providers/selection/reference_audio_store.h"

#include "providers/projects/project_store.h"
#include "providers/selection/scope_key.h"
#include "providers/selection/selection_store.h"
#include "providers/store/store_core.h"
#include "providers/store/stored_value.h"
#include "utils/json_record.h"

namespace orvel {
namespace {

const auto pinsKey = u"ref_audio_pins_by_project"_s;
const auto knownSourcesKey = u"known_source_keys_by_project"_s;
// Earlier versions kept one set of each for all projects.
const auto unscopedPinsKey = u"ref_audio_pins"_s;
const auto unscopedKnownSourcesKey = u"known_source_keys"_s;

constexpr auto contextSeparator = "::"_L1;

OrderedMap<QString, QSet<QString>> readScopedKeys(const Json& json) {
    auto keys = decodeValidEntries<QSet<QString>>(json);
    // A scope whose last pin was toggled off stays in memory with an empty set; it is dropped here
    // on the next load.
    keys.removeIf([](const QString&, const QSet<QString>& set) { return set.isEmpty(); });
    return keys;
}

Json writeScopedKeys(const OrderedMap<QString, QSet<QString>>& keys) {
    // Every project has a scope, so a library holds thousands: a writer that checks each new
    // member against those before it would take seconds for every pin.
    OrderedMap<QString, QStringList> sorted;
    sorted.reserve(keys.size());
    for (const auto& [scope, set] : keys) {
        QStringList list = set.values();
        // A QSet has no stable order, so sorting makes equal sets give equal lists.
        list.sort();
        sorted.insert(scope, list);
    }
    return encodeJson(sorted);
}

/// The keys of translator notes once had no language.
QString withNoteLanguage(const QString& key) {
    const QString notes = referenceKey(ReferenceKind::otn, {});
    // One colon means that only the prefix has one. If the prefix were `otn:`, `otn:x` would
    // become `otn:eng:x`, which has two colons and so is left alone on later loads.
    const bool lacksLanguage = key.startsWith(notes) && key.count(u':') == 1;
    return lacksLanguage ? notes + "eng:"_L1 + key.sliced(notes.size()) : key;
}

} // namespace

ReferenceAudioStore::ReferenceAudioStore(StoreCore& core, const ProjectStore& projects,
                                         const SelectionStore& selection)
    : _core(core), _projects(projects), _selection(selection) {}

void ReferenceAudioStore::loadReferenceAudioSelection() {
    _pins = readScopedKeys(storedJson(_core, pinsKey));
    _knownSources = readScopedKeys(storedJson(_core, knownSourcesKey));

    // Adoption comes before the note migration, so that adopted pins get their language too. `|=`
    // makes each step run even when an earlier one has already returned true, which `||` would
    // not.
    bool migrated = adoptUnscopedKeys(unscopedPinsKey, _pins);
    migrated |= adoptUnscopedKeys(unscopedKnownSourcesKey, _knownSources);
    migrated |= migrateUnqualifiedNotePinKeys();
    if (migrated) {
        saveReferenceAudioPinState();
    }
    _core.notify(Topic::referenceAudio);
}

// Empties memory only; the stored sets stay for the next load.
void ReferenceAudioStore::clear() {
    _available.clear();
    _pins.clear();
    _knownSources.clear();
    _activeByContext.clear();
}

void ReferenceAudioStore::setAvailableReferenceAudios(const QList<ReferenceAudio>& references) {
    _available = references;
}

bool ReferenceAudioStore::isReferenceAudioPinned(const ReferenceAudio& reference) const {
    return _pins.value(scopeKey()).contains(reference.key());
}

// Keeps the order of the references on offer. A pinned key that is not on offer gives nothing, and
// recordings are left out even when pinned.
QList<ReferenceAudio> ReferenceAudioStore::pinnedReferenceAudios() const {
    QList<ReferenceAudio> pinned = _available;
    pinned.removeIf([this](const ReferenceAudio& reference) {
        return reference.type == ReferenceKind::recording || !isReferenceAudioPinned(reference);
    });
    return pinned;
}

void ReferenceAudioStore::togglePinReferenceAudio(const ReferenceAudio& reference) {
    QSet<QString>& pins = _pins[scopeKey()];
    QSet<QString>& known = _knownSources[scopeKey()];
    if (!pins.remove(reference.key())) {
        pins.insert(reference.key());
    }
    // Marks the source as known whether it was just pinned or unpinned, so `autoPinNewSources`
    // skips it from now on.
    if (reference.isSource()) {
        known.insert(reference.key());
    }
    saveReferenceAudioPinState();
    _core.notify(Topic::referenceAudio);
}

void ReferenceAudioStore::autoPinNewSources() {
    // With project A active, a recording of project B is skipped. A recording without a project id
    // passes, and so does everything while no project is active.
    const auto belongsToAnotherProject = [this](const ReferenceAudio& source) {
        return source.recording && _projects.hasActiveProject() &&
               !source.recording->projectId.isEmpty() &&
               source.recording->projectId != _projects.activeProjectId();
    };
    QSet<QString>& known = _knownSources[scopeKey()];
    QSet<QString> added;
    for (const ReferenceAudio& reference : std::as_const(_available)) {
        if (reference.isSource() && !belongsToAnotherProject(reference) &&
            !known.contains(reference.key())) {
            added.insert(reference.key());
        }
    }
    // Saves and notifies only when something was added, so repeated calls with the same references
    // cost no write.
    if (!added.isEmpty()) {
        known += added;
        _pins[scopeKey()] += added;
        saveReferenceAudioPinState();
        _core.notify(Topic::referenceAudio);
    }
}

std::optional<ReferenceAudio> ReferenceAudioStore::selectedReferenceAudio() const {
    const auto context = contextKey();
    // Returning early on an empty list is also what makes `first()` valid at the end.
    if (!context || _available.isEmpty()) {
        return std::nullopt;
    }
    // A choice that is no longer on offer is not found, and the search goes on to the first pinned
    // reference, then the first scripture, then the first of all.
    const auto chosen =
        std::ranges::find(_available, _activeByContext.value(*context), &ReferenceAudio::key);
    if (chosen != _available.end()) {
        return *chosen;
    }
    if (const auto pinned = pinnedReferenceAudios(); !pinned.isEmpty()) {
        return pinned.first();
    }
    const auto scripture = std::ranges::find_if(_available, &ReferenceAudio::isScripture);
    return scripture != _available.end() ? *scripture : _available.first();
}

void ReferenceAudioStore::setActiveReferenceAudio(const ReferenceAudio& reference) {
    // Without a selected passage there is nothing to file the choice under, so the call does
    // nothing.
    if (const auto context = contextKey()) {
        _activeByContext.insert(*context, reference.key());
        _core.notify(Topic::referenceAudio);
    }
}

void ReferenceAudioStore::removeReferenceAudioStateWhere(
    const std::function<bool(const ReferenceAudio&)>& test, const QSet<QString>& keys) {
    // Pins and choices are held as keys, so the test needs the reference rebuilt from its key. A
    // key that cannot be rebuilt goes only if `keys` names it.
    const auto isRemoved = [&](const QString& key) {
        const auto reference = ReferenceAudio::fromKey(key);
        return keys.contains(key) || (reference && test(*reference));
    };
    qsizetype removed = _available.removeIf([&](const ReferenceAudio& reference) {
        return keys.contains(reference.key()) || test(reference);
    });
    removed += _activeByContext.removeIf(
        [&](const QString&, const QString& key) { return isRemoved(key); });

    qsizetype unpinned = 0;
    // Loops over the keys and not the map itself, because a scope that loses its last pin is
    // removed on the way. Known sources are left as they are, so a source that comes back is not
    // pinned automatically.
    for (const QString& scope : _pins.keys()) {
        const qsizetype count = _pins[scope].removeIf(isRemoved);
        if (count > 0 && _pins[scope].isEmpty()) {
            _pins.remove(scope);
        }
        unpinned += count;
    }
    // Only pins are stored, so dropping a reference on offer or a choice notifies without saving.
    if (unpinned > 0) {
        saveReferenceAudioPinState();
    }
    if (removed + unpinned > 0) {
        _core.notify(Topic::referenceAudio);
    }
}

void ReferenceAudioStore::removeProjectScope(const QString& projectId) {
    const QString scope = scopeKeyForProject(projectId);
    _pins.remove(scope);
    _knownSources.remove(scope);
    _activeByContext.removeIf([&scope](const QString& context, const QString&) {
        // The separator is part of the match: without it, removing scope `p1` would also drop the
        // choices of `p10`.
        return context.startsWith(scope + contextSeparator);
    });
    saveReferenceAudioPinState();
}

QString ReferenceAudioStore::scopeKey() const {
    return scopeKeyForProject(_projects.activeProjectId());
}

std::optional<QString> ReferenceAudioStore::contextKey() const {
    const auto pericope = _selection.selectedPericope();
    if (!pericope) {
        return std::nullopt;
    }
    return scopeKey() + contextSeparator + pericope->id;
}

// The old keys go to whichever project is active, which is why the projects must be loaded first.
// They replace that scope's set rather than join it.
bool ReferenceAudioStore::adoptUnscopedKeys(const QString& preferenceKey, KeysByScope& keys) {
    const auto stored = storedValue<QStringList>(_core, preferenceKey).value_or(QStringList());
    if (!stored.isEmpty()) {
        keys.insert(scopeKey(), {stored.begin(), stored.end()});
    }
    return !stored.isEmpty();
}

bool ReferenceAudioStore::migrateUnqualifiedNotePinKeys() {
    KeysByScope migrated;
    for (const auto& [scope, keys] : _pins) {
        for (const QString& key : keys) {
            migrated[scope].insert(withNoteLanguage(key));
        }
    }
    // `exchange` installs the new pins and returns the old ones, so the result is true only if
    // some key was rewritten. Scopes without pins are not copied.
    return std::exchange(_pins, migrated) != migrated;
}

void ReferenceAudioStore::saveReferenceAudioPinState() {
    saveJson(_core, pinsKey, writeScopedKeys(_pins));
    saveJson(_core, knownSourcesKey, writeScopedKeys(_knownSources));
    // Removing the unscoped values ends the adoption; if they stayed, the next load would put them
    // over the active project's newer sets.
    removeValue(_core, unscopedPinsKey);
    removeValue(_core, unscopedKnownSourcesKey);
}

} // namespace orvel
