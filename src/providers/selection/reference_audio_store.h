#pragma once

#include "models/references/reference_audio.h"
#include "utils/ordered_map.h"

#include <QSet>

#include <functional>

namespace orvel {

class ProjectStore;
class SelectionStore;
class StoreCore;

/// The references that can be listened to while recording: those on offer for the passage, those
/// that each project has pinned, and the one last chosen.
class ReferenceAudioStore {
public:
    ReferenceAudioStore(StoreCore& core, const ProjectStore& projects,
                        const SelectionStore& selection);

    /// Needs the projects loaded.
    void loadReferenceAudioSelection();
    void clear();

    [[nodiscard]] const QList<ReferenceAudio>& availableReferenceAudios() const {
        return _available;
    }
    /// Tells nobody: it is the views that offer them.
    void setAvailableReferenceAudios(const QList<ReferenceAudio>& references);

    [[nodiscard]] bool isReferenceAudioPinned(const ReferenceAudio& reference) const;
    [[nodiscard]] QList<ReferenceAudio> pinnedReferenceAudios() const;
    void togglePinReferenceAudio(const ReferenceAudio& reference);
    /// Pins each source once, and never again after the user has unpinned it.
    void autoPinNewSources();

    /// The one last chosen for the passage, else the best on offer.
    [[nodiscard]] std::optional<ReferenceAudio> selectedReferenceAudio() const;
    void setActiveReferenceAudio(const ReferenceAudio& reference);

    /// Forgets the references that pass `test` or have one of the `keys`.
    void removeReferenceAudioStateWhere(const std::function<bool(const ReferenceAudio&)>& test,
                                        const QSet<QString>& keys = {});
    void removeProjectScope(const QString& projectId);

private:
    using KeysByScope = OrderedMap<QString, QSet<QString>>;

    [[nodiscard]] QString scopeKey() const;
    /// Nothing while no passage is selected.
    [[nodiscard]] std::optional<QString> contextKey() const;
    [[nodiscard]] bool adoptUnscopedKeys(const QString& preferenceKey, KeysByScope& keys);
    [[nodiscard]] bool migrateUnqualifiedNotePinKeys();
    void saveReferenceAudioPinState();

    StoreCore& _core;
    const ProjectStore& _projects;
    const SelectionStore& _selection;
    QList<ReferenceAudio> _available;
    KeysByScope _pins;
    KeysByScope _knownSources;
    /// Scope and passage to a reference's key. Never stored.
    OrderedMap<QString, QString> _activeByContext;
};

} // namespace orvel
