#pragma once

#include "models/comments/refine_comment.h"
#include "models/comments/user_image_reference.h"
#include "models/key_terms/key_term_map.h"
#include "models/takes/translation_recording.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace orvel {

/// A file of a project's work that is there but cannot be read, for want of rights or through
/// damage.
struct UnreadableMedia {
    enum class Kind { take, voiceNote, picture, keyTermRecording };
    /// Which of a key term's recordings.
    enum class TermField { rendering, remark, other };

    Kind kind = Kind::take;
    /// As stored.
    QString projectName;
    /// The take that the file is, or that its voice note or picture comments on: none for a
    /// passage's picture, or a comment on a take that the project no longer lists.
    std::optional<TranslationRecording> take;
    /// A picture's label, or the label of a key term, as stored.
    QString label;
    TermField termField = TermField::other;

    bool operator==(const UnreadableMedia&) const = default;
};

/// The files of one project's work that a package or a checkpoint reads: its takes' audio, its
/// voice notes, its pictures and its key terms' recordings, each with what it stands in.
struct ProjectMedia {
    QString projectName;
    KeyTermMap keyTerms;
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

/// Takes those files out of `project` wherever they stand: a take loses its audio, a voice note or
/// a key term its recording and a picture its place, as when their files are gone. The comments
/// and terms themselves stay.
void leaveOut(ProjectMedia& project, const QList<UnreadableMediaFile>& unreadable);

} // namespace orvel
