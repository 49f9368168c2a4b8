#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace orvel {

/// A folder that the application needs cannot be made, or is not safe to use.
class FolderException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where one profile keeps its things. A small value: copy it freely.
///
/// The profile folder is made only where none was found by the first look of this value and its
/// copies. Once found, it is the folder that was found: while it is renamed, removed or replaced,
/// everything under it fails, and nothing is made in its place, where work would be hidden once the
/// real folder came back.
class AppFolders {
public:
    struct Locations {
        /// Holds the stores and, below it, the application support folder.
        QString profile{};
        QString systemTemporary{};
        QString documents{};
        /// Empty where the user has no such folder.
        QString downloads{};
    };

    explicit AppFolders(Locations locations);
    /// The folders of the user who runs the application.
    [[nodiscard]] static AppFolders ofCurrentUser();

    /// Recordings, comments, images and content. Made when missing; throws `FolderException`.
    [[nodiscard]] QString orvelApplicationSupportDirectory() const;
    /// The same, but none instead of a failure.
    [[nodiscard]] std::optional<QString> applicationSupportPathOrNull() const;

    /// This profile's own folder in "orvel_studio" in the system's temporary folder, named after
    /// the profile's path; both are made owner-only when missing. Throws `FolderException` when
    /// either is a link or another user owns it.
    [[nodiscard]] QString orvelTempDirectory() const;
    [[nodiscard]] QString systemTemporaryDirectory() const { return _locations.systemTemporary; }

    [[nodiscard]] QString documentsDirectory() const { return _locations.documents; }
    [[nodiscard]] std::optional<QString> downloadsDirectory() const;

    /// Owner-only and made when missing at the first look; throws `FolderException`, also when the
    /// folder found then is no longer at its path.
    [[nodiscard]] QString profileDirectory() const;
    /// Where the profile folder is, or is to be made, without looking there.
    [[nodiscard]] QString profileLocation() const { return _locations.profile; }
    [[nodiscard]] QString preferencesPath() const;
    [[nodiscard]] QString secretsPath() const;

private:
    struct ProfilePlace;

    Locations _locations;
    QString _temporaryName;
    std::shared_ptr<ProfilePlace> _place;
};

} // namespace orvel
