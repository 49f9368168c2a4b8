#pragma once

#include "models/passages/custom_passage.h"
#include "models/passages/pericope.h"

#include <optional>

namespace orvel {

class Clock;
class CustomPassageService;
class OrvelAppState;
class PassageCatalog;

/// Changes the custom passages of the active project, and whatever depends on them: the progress
/// flags of their takes, the project's time of change and the catalogue.
class CustomPassageEditor {
public:
    CustomPassageEditor(OrvelAppState& state, const Clock& clock, PassageCatalog& catalog);

    [[nodiscard]] std::optional<CustomPassage> find(const QString& id) const;
    /// Whether another passage is shown under the same name, whatever its case and spacing.
    [[nodiscard]] bool hasDuplicateName(const CustomPassage& candidate) const;

    void add(const CustomPassage& passage);
    /// Does nothing when the passage is no longer stored.
    void update(const CustomPassage& passage);
    /// False, with nothing changed, while the passage has takes.
    [[nodiscard]] bool remove(const QString& id);
    /// `to` is the place where the passage ends up.
    void move(int from, int to);

private:
    /// The catalogue's own list, so that a change is read neither by this nor by its refresh.
    [[nodiscard]] CustomPassageService& service() const;
    /// `edited` is the catalogue's new list of custom passages when the change has made it.
    void finishChange(std::optional<QList<Pericope>> edited = std::nullopt);

    OrvelAppState& _state;
    const Clock& _clock;
    PassageCatalog& _catalog;
};

} // namespace orvel
