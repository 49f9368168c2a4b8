#pragma once

#include <QFlags>

namespace orvel {

/// A part of the application's state that a view can listen to.
enum class Topic {
    /// The project list, or anything in a project's record.
    projects = 1 << 0,
    activeProject = 1 << 1,
    keyTerms = 1 << 2,
    /// The collections, or which of them is being viewed.
    collections = 1 << 3,
    identities = 1 << 4,
    /// The selected passage and the division it is chosen from.
    selection = 1 << 5,
    referenceAudio = 1 << 6,
    assist = 1 << 7,
    settings = 1 << 8,
    tab = 1 << 9,
    /// What is under way: a recording, a file waiting to be imported, catalogue updates.
    activity = 1 << 10,
    /// Takes, and the note that new text arrived on one.
    takes = 1 << 11,
    comments = 1 << 12,
    images = 1 << 13,
    /// The take chosen for the Refine tab, or the one whose text is to be opened.
    takeSelection = 1 << 14,
    /// The "exported" and "newly imported" badges of passages.
    passageMarks = 1 << 15,
    contentImport = 1 << 16,
};
Q_DECLARE_FLAGS(Topics, Topic)
Q_DECLARE_OPERATORS_FOR_FLAGS(Topics)

inline constexpr Topics allTopics = Topics::fromInt(-1);

/// Everything that decides which takes the queries of the take store answer with.
inline constexpr Topics takeListTopics = Topic::takes | Topic::projects | Topic::activeProject |
                                         Topic::collections | Topic::identities | Topic::selection |
                                         Topic::settings;

} // namespace orvel
