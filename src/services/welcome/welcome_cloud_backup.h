#pragma once

#include "models/projects/project.h"
#include "services/backup/sheet/cloud_backup_services.h"
#include "utils/task.h"

#include <QObject>

namespace orvel {

class DeliveryView;
class FileDelivery;
class IdentityService;
class Localization;

/// What the offer of cloud backup uses.
struct WelcomeCloudBackupServices {
    CloudBackupServices cloudBackup;
    IdentityService& identity;
    FileDelivery& fileDelivery;
    const Localization& localization;
};

/// The first run's offer to back the new project up to the cloud: a question, then a view in
/// which the user shares the identity code with their organisation and turns backup on.
class WelcomeCloudBackup : public QObject {
    Q_OBJECT

public:
    enum class View { choice, setup };

    WelcomeCloudBackup(WelcomeCloudBackupServices services, Project createdProject);

    /// Whether the step follows the creation of `project`.
    [[nodiscard]] static bool isOffered(const CloudBackupServices& cloudBackup,
                                        const Project& project);

    [[nodiscard]] View view() const { return _view; }
    void setView(View view);
    [[nodiscard]] const QString& status() const { return _status; }
    [[nodiscard]] bool statusIsError() const { return _statusIsError; }
    /// Counts the statuses given, so that a press that gives the same one again is told apart.
    [[nodiscard]] quint64 statusAnswer() const { return _statusAnswer; }
    [[nodiscard]] bool isActivated() const { return _activated; }
    [[nodiscard]] bool isActivating() const { return _activating; }
    [[nodiscard]] bool isOnline() const;

    [[nodiscard]] QCoro::Task<> activate();
    /// The display name and the public identity code on two lines; none without an identity.
    [[nodiscard]] std::optional<QString> identityShareText() const;
    /// Shares that text, or on a desktop copies it and says so with `copiedMessage`. False
    /// without an identity.
    [[nodiscard]] bool shareIdentityCode(DeliveryView& view, const QString& copiedMessage) const;

signals:
    void changed();

private:
    void setStatus(const QString& message, bool isError);

    WelcomeCloudBackupServices _services;
    Project _project;
    View _view = View::choice;
    QString _status;
    bool _statusIsError = false;
    quint64 _statusAnswer = 0;
    bool _activated = false;
    bool _activating = false;
};

} // namespace orvel
