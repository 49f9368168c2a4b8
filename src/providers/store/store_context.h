#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace orvel {

struct Pericope;
struct Project;

/// What the stores of takes, comments and images need of the rest of the application's state.
class StoreContext {
public:
    virtual ~StoreContext() = default;

    /// Empty while the install has no identity.
    [[nodiscard]] virtual QString localFingerprint() const = 0;
    [[nodiscard]] virtual QString resolveDisplayName(const QString& fingerprint) const = 0;

    [[nodiscard]] virtual QString activeProjectId() const = 0;
    /// Soft-deleted projects included; null when there is none. Valid until the next change.
    [[nodiscard]] virtual const Project* findProject(const QString& id) const = 0;
    /// Whether the local user coordinates the active project.
    [[nodiscard]] virtual bool isCoordinator() const = 0;
    /// The projects of the collection being viewed; nothing outside the collection view.
    [[nodiscard]] virtual std::optional<QSet<QString>> collectionScope() const = 0;

    [[nodiscard]] virtual std::optional<Pericope> selectedPericope() const = 0;
    [[nodiscard]] virtual bool showInclusiveRecordings() const = 0;
    [[nodiscard]] virtual QString uiLanguage() const = 0;

    virtual void updateProject(const Project& project) = 0;
};

} // namespace orvel
