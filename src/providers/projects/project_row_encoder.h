#pragma once

#include "models/projects/project.h"

#include <QHash>

#include <array>

namespace orvel {

/// Makes the stored text of a project's record. The assistant's answers, the brief's versions and
/// the glossary may be megabytes that an edit of anything else leaves alone: each is encoded once
/// and its text used again while it is unchanged, as encoding them all at every edit would hold
/// the window for longer than a frame.
class ProjectRowEncoder {
public:
    /// A member that is encoded on its own.
    struct LargeMember {
        const char* key;
        bool (*same)(const Project& a, const Project& b);
        void (*copy)(const Project& from, Project& to);
        void (*clear)(Project& project);
    };
    static const std::array<LargeMember, 6> largeMembers;

    /// The texts of a project's large members, with the members that they were made from.
    struct LargeTexts {
        /// Holds those members, and nothing else of the project.
        Project source;
        std::array<QByteArray, largeMembers.size()> texts;
    };

    /// `supportFolder` is what the glossary's recordings are stored relative to.
    explicit ProjectRowEncoder(QString supportFolder);

    /// What `Project::toJson` gives, as compact JSON text, though perhaps in another key order.
    [[nodiscard]] QByteArray encode(const Project& project);

    /// Safe on any thread, for a copy of the project: a worker makes them before the first edit.
    [[nodiscard]] static LargeTexts largeTextsOf(const Project& project,
                                                 const QString& supportFolder);
    [[nodiscard]] bool holds(const QString& projectId) const { return _texts.contains(projectId); }
    /// Takes texts made on a worker, unless an edit has made some meanwhile.
    void adopt(const QString& projectId, LargeTexts texts);
    void forget(const QString& projectId) { _texts.remove(projectId); }
    void clear() { _texts.clear(); }

private:
    QString _supportFolder;
    QHash<QString, LargeTexts> _texts;
};

} // namespace orvel
