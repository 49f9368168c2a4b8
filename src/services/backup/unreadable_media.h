#pragma once

#include "models/comments/refine_comment.h"
#include "models/comments/user_image_reference.h"
#include "models/takes/translation_recording.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace orvel {

/// A file of a project's work that is there but cannot be read, for want of rights or through
/// damage.
struct UnreadableMedia {
    enum class Kind { take, voiceNote, picture };

    Kind kind = Kind::take;
    /// As stored.
    QString projectName;
    /// The take that the file is, or that its voice note or picture comments on: none for a
    /// passage's picture, or a comment on a take that the project no longer lists.
    std::optional<TranslationRecording> take;
    /// A picture's label, as stored.
    QString label;

    bool operator==(const UnreadableMedia&) const = default;
};

/// The files of one project's work that a package or a checkpoint reads: its takes' audio, its
/// voice notes and its pictures, each with the lists it stands in.
struct ProjectMedia {
    QString projectName;
    QList<TranslationRecording> takes;
    /// Take id to audio file, for the takes whose file is there.
    QHash<QString, QString> takeFiles;
    QList<RefineComment> comments;
    QList<UserImageReference> imageReferences;
};

/// One file of a `ProjectMedia`, found unreadable.
struct UnreadableMediaFile {
    UnreadableMedia media;
    QString path;
};

/// The files of `project` that are there and cannot be read: that do not open, or with `wholly`,
/// fail before their end. A file that is gone is not among them, as an export leaves it out
/// without a word; one that several comments show is named once. Blocks.
[[nodiscard]] QList<UnreadableMediaFile> findUnreadableMedia(const ProjectMedia& project,
                                                             bool wholly);

/// Takes those files out of `project` wherever they stand: a take loses its audio, a voice note its
/// file and a picture its place, as when their files are gone. The comments themselves stay.
void leaveOut(ProjectMedia& project, const QList<UnreadableMediaFile>& unreadable);

} // namespace orvel
