#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

// The failures of cloud backup. Each carries the text that a log or an error view shows, which
// never holds a token.

namespace orvel {

enum class ManagedCloudBackupEligibilityReason {
    eligible,
    missingIdentity,
    deletedProject,
    legacyProjectNeedsClaim,
    notProjectCreator,
    resourceProject,
    importedWorkflowProject,
};

/// "ManagedCloudBackupEligibilityReason.eligible" and so on.
[[nodiscard]] QString toString(ManagedCloudBackupEligibilityReason reason);

/// A backup failure with a message.
class CloudBackupException : public std::runtime_error {
public:
    [[nodiscard]] const QString& message() const { return _message; }

protected:
    CloudBackupException(const QString& textForm, QString message)
        : std::runtime_error(textForm.toStdString()), _message(std::move(message)) {}

private:
    QString _message;
};

/// A backup failure that carries the status of an answer.
class CloudBackupStatusException : public CloudBackupException {
public:
    [[nodiscard]] int statusCode() const { return _statusCode; }
    /// The status code, a blank and the message, as a failed backup records it.
    [[nodiscard]] QString statusAndMessage() const {
        return QStringLiteral("%1 %2").arg(_statusCode).arg(message());
    }

protected:
    CloudBackupStatusException(const char* name, int statusCode, const QString& message)
        : CloudBackupException(
              QStringLiteral("%1(%2): %3").arg(QLatin1String(name)).arg(statusCode).arg(message),
              message),
          _statusCode(statusCode) {}

private:
    int _statusCode;
};

class ManagedCloudBackupApiException : public CloudBackupStatusException {
public:
    ManagedCloudBackupApiException(int statusCode, const QString& message)
        : CloudBackupStatusException("ManagedCloudBackupApiException", statusCode, message) {}
};

class ManagedCloudBackupSignedUploadException : public CloudBackupStatusException {
public:
    ManagedCloudBackupSignedUploadException(int statusCode, const QString& message)
        : CloudBackupStatusException("ManagedCloudBackupSignedUploadException", statusCode,
                                     message) {}
};

class ManagedCloudBackupSessionException : public CloudBackupException {
public:
    /// `cause` is the failure that this one wraps, or none.
    explicit ManagedCloudBackupSessionException(const QString& message,
                                                std::exception_ptr cause = nullptr)
        : CloudBackupException(QStringLiteral("ManagedCloudBackupSessionException: ") + message,
                               message),
          _cause(std::move(cause)) {}

    [[nodiscard]] const std::exception_ptr& cause() const { return _cause; }

private:
    std::exception_ptr _cause;
};

class ManagedCloudBackupPayloadException : public CloudBackupException {
public:
    explicit ManagedCloudBackupPayloadException(const QString& message)
        : CloudBackupException(QStringLiteral("ManagedCloudBackupPayloadException: ") + message,
                               message) {}
};

class ManagedCloudBackupUploadCompletionException : public CloudBackupException {
public:
    explicit ManagedCloudBackupUploadCompletionException(const QString& message)
        : CloudBackupException(
              QStringLiteral("ManagedCloudBackupUploadCompletionException: ") + message, message) {}
};

class ManagedCloudBackupProjectRecoveryKeyException : public CloudBackupException {
public:
    /// `cause` is the failure that this one wraps, or none.
    explicit ManagedCloudBackupProjectRecoveryKeyException(const QString& message,
                                                           std::exception_ptr cause = nullptr)
        : CloudBackupException(
              QStringLiteral("ManagedCloudBackupProjectRecoveryKeyException: ") + message, message),
          _cause(std::move(cause)) {}

    [[nodiscard]] const std::exception_ptr& cause() const { return _cause; }

private:
    std::exception_ptr _cause;
};

class ManagedCloudBackupIdentityRecoveryEnvelopeException : public CloudBackupException {
public:
    explicit ManagedCloudBackupIdentityRecoveryEnvelopeException(const QString& message)
        : CloudBackupException(
              QStringLiteral("ManagedCloudBackupIdentityRecoveryEnvelopeException: ") + message,
              message) {}
};

/// A project that cannot be backed up, with the eligibility reason when that was the cause.
class ManagedCloudBackupProjectBackupException : public CloudBackupException {
public:
    explicit ManagedCloudBackupProjectBackupException(
        const QString& message, std::optional<ManagedCloudBackupEligibilityReason> reason = {})
        : CloudBackupException(
              QStringLiteral("ManagedCloudBackupProjectBackupException: ") + message, message),
          _reason(reason) {}

    [[nodiscard]] std::optional<ManagedCloudBackupEligibilityReason> reason() const {
        return _reason;
    }

private:
    std::optional<ManagedCloudBackupEligibilityReason> _reason;
};

/// How one backup failed, in a message fit for the user, with what caused it.
class ManagedCloudBackupManualBackupException : public CloudBackupException {
public:
    explicit ManagedCloudBackupManualBackupException(
        const QString& message, std::exception_ptr cause = {},
        std::optional<ManagedCloudBackupEligibilityReason> reason = {})
        : CloudBackupException(
              QStringLiteral("ManagedCloudBackupManualBackupException: ") + message, message),
          _cause(std::move(cause)),
          _reason(reason) {}

    [[nodiscard]] const std::exception_ptr& cause() const { return _cause; }
    [[nodiscard]] std::optional<ManagedCloudBackupEligibilityReason> reason() const {
        return _reason;
    }

private:
    std::exception_ptr _cause;
    std::optional<ManagedCloudBackupEligibilityReason> _reason;
};

/// An argument that a backup service refuses, named as the caller passed it.
class CloudBackupArgumentError : public std::invalid_argument {
public:
    CloudBackupArgumentError(QString name, QString message, QString value = {});

    [[nodiscard]] const QString& name() const { return _name; }
    [[nodiscard]] const QString& message() const { return _message; }

private:
    QString _name;
    QString _message;
};

/// Refuses `value` as the argument `name` when it is blank after trimming: "must not be empty".
inline void refuseBlankArgument(const char* name, const QString& value) {
    if (value.trimmed().isEmpty()) {
        throw CloudBackupArgumentError(QString::fromLatin1(name),
                                       QStringLiteral("must not be empty"), value);
    }
}

/// A backup service asked for something that its state does not allow yet.
class CloudBackupStateError : public std::logic_error {
public:
    explicit CloudBackupStateError(const QString& message)
        : std::logic_error(message.toStdString()) {}
};

/// How much a failure message says of the backend, the session and the payload: the automatic
/// backup names them, while the manual backup, whose message reaches the user, says only that the
/// backup failed.
enum class BackendFailureText { plain, named };

/// The message that a failed backup leaves on the project's state, chosen by the kind of failure.
[[nodiscard]] QString backupFailureMessage(const std::exception_ptr& failure,
                                           BackendFailureText backend);

/// The message that a failed upload leaves: the error its entry holds, or "Managed backup upload
/// failed" where it holds none.
[[nodiscard]] QString uploadFailureMessage(const QString& lastError);

} // namespace orvel
