#include "providers/key_term_files/project_key_term_draft_store.h"

#include "models/key_terms/key_term_audio_path.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>

namespace orvel {
namespace {

constexpr auto temporarySuffix = ".tmp"_L1;
/// Far more than anyone types for one term; a larger file is no draft of ours.
constexpr qint64 maxDraftBytes = 4 * 1024 * 1024;
/// The entries of the drafts folder that may be a draft's, or part of a write of one.
constexpr auto draftEntries = QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::CaseSensitive;

bool isDraftOf(const ProjectKeyTermDraft& draft, const QString& projectId, const QString& termId) {
    return draft.projectId == projectId && draft.termId == termId;
}

/// A draft's file. Its temporary sibling stands in for it when a crash came before the rename.
class DraftFile {
public:
    explicit DraftFile(QString path) : _path(std::move(path)) {}

    [[nodiscard]] const QString& path() const { return _path; }
    [[nodiscard]] bool exists() const { return QFile::exists(readablePath()); }
    [[nodiscard]] QByteArray bytes() const {
        return tryReadFile(readablePath(), maxDraftBytes).value_or(""_ba);
    }

    [[nodiscard]] std::optional<ProjectKeyTermDraft> read() const {
        const auto json = tryParseJson(bytes());
        return json ? ProjectKeyTermDraft::tryParse(*json) : std::nullopt;
    }

    [[nodiscard]] std::optional<ProjectKeyTermDraft> readIfOf(const QString& projectId,
                                                              const QString& termId) const {
        auto draft = read();
        return draft && isDraftOf(*draft, projectId, termId) ? draft : std::nullopt;
    }

    void write(const QByteArray& bytes) const {
        writeFileDurably(_path, bytes);
        QFile::remove(_path + temporarySuffix);
    }

    void remove() const {
        QFile::remove(_path + temporarySuffix);
        QFile::remove(_path);
    }

private:
    [[nodiscard]] QString readablePath() const {
        return QFile::exists(_path) ? _path : _path + temporarySuffix;
    }

    QString _path;
};

/// The blocking work of the store. Opening it migrates the single draft of earlier versions.
class DraftFolder {
public:
    explicit DraftFolder(const AppFolders& folders)
        : _support(folders.orvelApplicationSupportDirectory()),
          _folder(_support + "/project_key_term_drafts"_L1),
          _legacy(_support + "/project_key_term_draft.json"_L1) {
        migrateLegacyDraft();
    }

    void write(ProjectKeyTermDraft draft) const {
        draft.translationAudioPath = storeKeyTermAudioPath(draft.translationAudioPath, _support);
        draft.remarkAudioPath = storeKeyTermAudioPath(draft.remarkAudioPath, _support);
        const DraftFile file = fileOf(draft.projectId, draft.termId);
        const QByteArray bytes = toJsonBytes(draft.toJson());
        // A draft that could not be read back would take the place of the last one that can.
        if (bytes.size() > maxDraftBytes) {
            throw FileError(file.path(), u"The draft is too large"_s);
        }
        file.write(bytes);
    }

    [[nodiscard]] ProjectKeyTermDraftLoad load(const QString& projectId,
                                               const QString& termId) const {
        const DraftFile own = fileOf(projectId, termId);
        const bool hasOwn = own.exists();
        if (const auto draft = (hasOwn ? own : _legacy).readIfOf(projectId, termId)) {
            return {.draft = resolved(*draft)};
        }
        return {.failed = hasOwn};
    }

    void clear(const QString& projectId, const QString& termId) const {
        for (const DraftFile& file : {fileOf(projectId, termId), _legacy}) {
            if (file.readIfOf(projectId, termId)) {
                file.remove();
            } else if (file.exists()) {
                return;
            }
        }
    }

    [[nodiscard]] ProjectKeyTermDraftIndex readAll() const {
        removeAbandonedWrites();
        ProjectKeyTermDraftIndex index{
            .someUnreadable = _legacy.exists() || (_folder.exists() && !_folder.isReadable())};
        for (const QString& name : draftNames()) {
            if (const auto draft = DraftFile(_folder.filePath(name)).read()) {
                index.drafts.append(resolved(*draft));
            } else {
                index.someUnreadable = true;
            }
        }
        const auto legacy = _legacy.read();
        if (legacy && std::ranges::none_of(index.drafts, [&legacy](const auto& draft) {
                return isDraftOf(draft, legacy->projectId, legacy->termId);
            })) {
            index.drafts.append(resolved(*legacy));
        }
        return index;
    }

private:
    [[nodiscard]] DraftFile fileOf(const QString& projectId, const QString& termId) const {
        return DraftFile(_folder.filePath(projectKeyTermDraftMarkerName(projectId, termId)));
    }

    [[nodiscard]] QStringList draftNames() const {
        QStringList names = _folder.entryList({u"*.json"_s}, draftEntries);
        for (const QString& sibling : _folder.entryList({u"*.json.tmp"_s}, draftEntries)) {
            names.append(sibling.chopped(temporarySuffix.size()));
        }
        names.removeDuplicates();
        return names;
    }

    /// A write that a kill cut short leaves its unfinished file beside the draft, holding what the
    /// user typed. Only this store's worker writes here, so none of them is still being written.
    void removeAbandonedWrites() const {
        for (const QString& name : _folder.entryList({u"*.json.??????"_s}, draftEntries)) {
            if (isDurableWriteTemporary(name)) {
                QFile::remove(_folder.filePath(name));
            }
        }
    }

    [[nodiscard]] ProjectKeyTermDraft resolved(ProjectKeyTermDraft draft) const {
        draft.translationAudioPath = resolveKeyTermAudioPath(draft.translationAudioPath, _support);
        draft.remarkAudioPath = resolveKeyTermAudioPath(draft.remarkAudioPath, _support);
        return draft;
    }

    /// The old file goes only once its term has a readable file of its own.
    void migrateLegacyDraft() const {
        const auto draft = _legacy.read();
        if (!draft) {
            return;
        }
        const DraftFile own = fileOf(draft->projectId, draft->termId);
        try {
            if (!own.exists()) {
                own.write(_legacy.bytes());
            }
        } catch (const FileError&) {
            return;
        }
        if (own.readIfOf(draft->projectId, draft->termId)) {
            _legacy.remove();
        }
    }

    QString _support;
    QDir _folder;
    DraftFile _legacy;
};

} // namespace

ProjectKeyTermDraftStore::ProjectKeyTermDraftStore(AppFolders folders)
    : _folders(std::move(folders)) {}

QCoro::Task<> ProjectKeyTermDraftStore::write(ProjectKeyTermDraft draft) {
    return _worker.run([folders = _folders, draft] { DraftFolder(folders).write(draft); });
}

QCoro::Task<ProjectKeyTermDraftLoad> ProjectKeyTermDraftStore::loadFor(QString projectId,
                                                                       QString termId) {
    return _worker.run([folders = _folders, projectId, termId] {
        try {
            return DraftFolder(folders).load(projectId, termId);
        } catch (const FolderException&) {
            return ProjectKeyTermDraftLoad{.failed = true};
        }
    });
}

QCoro::Task<> ProjectKeyTermDraftStore::clear(QString projectId, QString termId) {
    return _worker.run([folders = _folders, projectId, termId] {
        try {
            DraftFolder(folders).clear(projectId, termId);
        } catch (const FolderException&) {
            // The draft is in a profile that is away, and nothing here may stand in for it.
        }
    });
}

QCoro::Task<ProjectKeyTermDraftIndex> ProjectKeyTermDraftStore::readAll() {
    return _worker.run([folders = _folders] {
        try {
            return DraftFolder(folders).readAll();
        } catch (const FolderException&) {
            return ProjectKeyTermDraftIndex{.someUnreadable = true};
        }
    });
}

} // namespace orvel
