#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

/// An open folder, through which the names inside it are reached without walking its path again.
/// It stays the folder that was opened even when its path is moved or replaced meanwhile. Move
/// only; the calls block. A listing reads through the handle's own descriptor, so one thread at a
/// time lists through it; the other calls may come from several threads at once.
class FolderHandle {
public:
    struct Entry {
        enum class Kind { file, folder, link, other };

        QString name;
        /// As the listing gives it: a link is `link`, whatever it points to.
        Kind kind = Kind::other;
    };

    /// The folder at `path`, following links. Nothing where it is no folder or cannot be opened.
    [[nodiscard]] static std::optional<FolderHandle> open(const QString& path);

    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();

    /// The folder of that name inside this one, never reached through a link.
    [[nodiscard]] std::optional<FolderHandle> openFolder(const QString& name) const;
    /// The direct children, hidden ones too; nothing when the folder cannot be listed.
    [[nodiscard]] std::optional<std::vector<Entry>> entries();
    /// Hands the direct children, hidden ones too, to `visit` in the order listed, until it
    /// answers false. Whether the listing could be read up to where the visit ended.
    [[nodiscard]] bool visitEntries(const std::function<bool(const Entry&)>& visit);
    /// Whether the name inside is a plain file, or a link to one.
    [[nodiscard]] bool holdsFile(const QString& name) const;
    /// The bytes of the plain file of that name inside, reached through a link too. Nothing when it
    /// cannot be read or holds more than `maxBytes`, which is found while reading, whatever size
    /// the file claims.
    [[nodiscard]] std::optional<QByteArray> readFile(const QString& name, qint64 maxBytes) const;

private:
    explicit FolderHandle(int descriptor) : _descriptor(descriptor) {}

    int _descriptor = -1;
    /// Whether a listing moved the descriptor's position away from the first entry.
    bool _listed = false;
};

} // namespace orvel
