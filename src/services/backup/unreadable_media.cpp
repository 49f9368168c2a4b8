/*
 * Finds the files of a project's work that exist on disk but fail to read, and cuts them out of
 * the project's data. Candidates are gathered from takes, comments, image references and key
 * terms, then filtered by a trial read that changes nothing in the project. Leaving them out is a
 * separate call that takes the list found. The two steps meet only in the path string, so a path
 * must be compared in the form in which it was gathered.
 */
#include "services/backup/unreadable_media.h"

#include "utils/files.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <set>

namespace orvel {
namespace {

/// Whether a file that is there opens for reading, and with `wholly`, reads to its end.
bool canRead(const QString& path, bool wholly) {
    // Opening alone shows missing rights. Damage further into a file shows only when it is read
    // through, which costs time in proportion to its size.
    if (!wholly) {
        return QFile(path).open(QIODevice::ReadOnly);
    }
    try {
        // The chunks are dropped, as only a FileError on the way to the end matters here.
        readFileInChunks(path, [](QByteArrayView) {});
        return true;
    } catch (const FileError&) {
        return false;
    }
}

// A blank path or a folder counts as no file, so neither is ever reported as unreadable.
bool isThere(const QString& path) {
    return !path.trimmed().isEmpty() && QFileInfo(path).isFile();
}

/// Every file of the project's work that is there, each once as what it is, in the order an
/// export reads them.
QList<UnreadableMediaFile> filesOf(const ProjectMedia& project) {
    QList<UnreadableMediaFile> files;
    // Keyed by kind and path: a picture in three comments is listed once, with the take and label
    // of the first, while one path used as both voice note and picture is listed twice.
    std::set<std::pair<UnreadableMedia::Kind, QString>> seen;
    const auto add = [&](UnreadableMedia media, const QString& path) {
        if (!seen.contains({media.kind, path}) && isThere(path)) {
            seen.insert({media.kind, path});
            media.projectName = project.projectName;
            files.append({.media = std::move(media), .path = path});
        }
    };
    for (const TranslationRecording& take : project.takes) {
        if (const auto file = project.takeFiles.find(take.id); file != project.takeFiles.end()) {
            add({.kind = UnreadableMedia::Kind::take, .take = take}, *file);
        }
    }
    // A whole Bible's comments would otherwise each search its thousands of takes.
    QHash<QString, const TranslationRecording*> takes;
    // The pointers lead into `project.takes`, which must not change while the map is in use.
    for (const TranslationRecording& take : project.takes) {
        takes.insert(take.id, &take);
    }
    for (const RefineComment& comment : project.comments) {
        const TranslationRecording* found = takes.value(comment.recordingId);
        const auto take = found ? std::optional(*found) : std::nullopt;
        if (comment.isAudio()) {
            add({.kind = UnreadableMedia::Kind::voiceNote, .take = take}, *comment.audioPath);
        }
        for (const ImageAsset& image : comment.images) {
            add({.kind = UnreadableMedia::Kind::picture, .take = take, .label = image.label},
                image.path);
        }
    }
    for (const UserImageReference& reference : project.imageReferences) {
        add({.kind = UnreadableMedia::Kind::picture, .label = reference.image.label},
            reference.image.path);
    }
    for (const auto& [id, term] : project.keyTerms) {
        // A deleted term sends no recording.
        if (term.isDeleted()) {
            continue;
        }
        const auto addRecording = [&](UnreadableMedia::TermField field, const QString& path) {
            // Trimmed here, so leaveOutTermRecordings must trim too: a stored " a.wav " is listed
            // as "a.wav".
            add({.kind = UnreadableMedia::Kind::keyTermRecording,
                 .label = term.displayLabel(),
                 .termField = field},
                path.trimmed());
        };
        addRecording(UnreadableMedia::TermField::rendering, term.translation.audioPath);
        addRecording(UnreadableMedia::TermField::remark, term.remark.audioPath);
        // Retained recordings come last, so one that shares its path with the rendering is named
        // as the rendering.
        for (const RetainedTermAudio& retained : term.retainedAudio) {
            addRecording(UnreadableMedia::TermField::other, retained.path);
        }
    }
    return files;
}

void leaveOutTermRecordings(KeyTermMap& terms, const QSet<QString>& paths) {
    const auto unreadable = [&paths](const QString& path) {
        return paths.contains(path.trimmed());
    };
    for (const QString& id : terms.keys()) {
        const ProjectKeyTerm& term = terms.value(id);
        const bool touched =
            unreadable(term.translation.audioPath) || unreadable(term.remark.audioPath) ||
            std::ranges::any_of(term.retainedAudio, [&](const RetainedTermAudio& audio) {
                return unreadable(audio.path);
            });
        // A deleted term stays untouched even when it shares a path with a live one.
        if (!touched || term.isDeleted()) {
            continue;
        }
        ProjectKeyTerm& kept = terms[id];
        // Path and duration go together, so that no length remains for a recording that is gone.
        for (TermNote* note : {&kept.translation, &kept.remark}) {
            if (unreadable(note->audioPath)) {
                note->audioPath.clear();
                note->audioDurationMs = 0;
            }
        }
        kept.retainedAudio.removeIf(
            [&](const RetainedTermAudio& audio) { return unreadable(audio.path); });
    }
}

} // namespace

QList<UnreadableMediaFile> findUnreadableMedia(const ProjectMedia& project, bool wholly) {
    QList<UnreadableMediaFile> found;
    std::ranges::copy_if(
        filesOf(project), std::back_inserter(found),
        [wholly](const UnreadableMediaFile& file) { return !canRead(file.path, wholly); });
    return found;
}

void leaveOut(ProjectMedia& project, const QList<UnreadableMediaFile>& unreadable) {
    // The kind is dropped: a path that failed in one role is removed in every role, which also
    // covers the repeats that filesOf listed once.
    QSet<QString> paths;
    for (const UnreadableMediaFile& file : unreadable) {
        paths.insert(file.path);
    }
    // Only the link to the audio goes; the take itself stays in `project.takes`.
    project.takeFiles.removeIf([&paths](const auto& file) { return paths.contains(file.value()); });
    for (RefineComment& comment : project.comments) {
        if (comment.isAudio() && paths.contains(*comment.audioPath)) {
            comment.audioPath.reset();
        }
        comment.images.removeIf(
            [&paths](const ImageAsset& image) { return paths.contains(image.path); });
    }
    project.imageReferences.removeIf([&paths](const UserImageReference& reference) {
        return paths.contains(reference.image.path);
    });
    leaveOutTermRecordings(project.keyTerms, paths);
}

} // namespace orvel
