#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace orvel::test {

/// What a user's disk may do to a profile while the window works on it, and give back later: the
/// profile's folder goes away, as a drive that drops out for a moment, or its preference file can
/// no longer be written, as on a disk that turns read-only or with a folder put where the file was.
class DiskTrouble {
public:
    enum class Kind {
        profileAway,
        unwritablePreferences,
    };

    /// The trouble that the soak focus `focus` makes, if any.
    [[nodiscard]] static std::optional<Kind> forFocus(const QString& focus);

    DiskTrouble(QString folder, Kind kind);

    /// After `delay`, on a thread of its own, takes away what this trouble takes, and gives it back
    /// `lasting` later, unless a kill comes first. Prints a "TROUBLE" line for each. Nothing
    /// happens while the last strike is still under way.
    void strike(std::chrono::milliseconds delay, std::chrono::milliseconds lasting,
                bool isFolderInPlace);
    /// Gives back, `delay` later on a thread of its own, what a kill left taken away.
    void healAfter(std::chrono::milliseconds delay);

    /// Whether something is taken away, or about to be.
    [[nodiscard]] bool isStruck() const { return *_isStruck; }

    /// Gives back whatever a kill left taken away of the soak profile in `folder`, so that the
    /// next start finds the disk whole. Prints a "MADE ANEW" line for a profile folder that was
    /// made again while it was away, and keeps what was put in it beside the profile.
    static void heal(const QString& folder);
    /// Whether the preference file of the soak profile in `folder` may not be written, and all
    /// else is in its place.
    [[nodiscard]] static bool isUnwritableAlone(const QString& folder);

private:
    void takeAway(bool isFolderInPlace) const;

    QString _folder;
    Kind _kind;
    /// Shared with the threads of the strikes, which may outlive this when the round ends.
    std::shared_ptr<std::atomic<bool>> _isStruck = std::make_shared<std::atomic<bool>>(false);
};

} // namespace orvel::test
