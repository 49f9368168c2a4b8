#pragma once

#include "services/images/image_attachment_service.h"
#include "services/recording/recording_services.h"

#include <exception>

namespace orvel {

class OrvelAppState;
class TakeFiling;

enum class ImportNotice { notOnDevice, failed, noMarkersFound, imageAdded };

/// Brings files from elsewhere into the selected passage: audio as a take, a label track as a
/// take's markers, and pictures.
class PassageImports : public QObject {
    Q_OBJECT

public:
    /// `images` stores the pictures, and notes each until the passage lists it.
    PassageImports(OrvelAppState& state, const RecordingServices& services, FileDialogs& dialogs,
                   TakeFiling& filing, ImageAttachmentService& images);

    /// Audio or pictures are being imported, and a further request for either is ignored.
    [[nodiscard]] bool isImporting() const { return _importing; }

    [[nodiscard]] QCoro::Task<> importAudio();
    [[nodiscard]] QCoro::Task<> importImages(ImageAttachmentService::Cropper crop);
    /// Replaces all of the take's markers. What was written for a verse stays with its new marker.
    [[nodiscard]] QCoro::Task<> importSectionMarkers(QString takeId);

signals:
    void importingChanged();
    void noticed(orvel::ImportNotice notice);
    /// The audio could not be put in place; the failure says why.
    void conversionFailed(std::exception_ptr error);
    void audioImported(const QString& takeId);
    void markersImported(int count);

private:
    QCoro::Task<> runAlone(std::function<QCoro::Task<>()> start);
    QCoro::Task<> convertPickedAudio();
    QCoro::Task<> attachPickedImages(ImageAttachmentService::Cropper crop);
    QCoro::Task<std::optional<QString>> pickOneFile(QStringList extensions);

    OrvelAppState& _state;
    RecordingServices _services;
    FileDialogs& _dialogs;
    TakeFiling& _filing;
    ImageAttachmentService& _images;
    bool _importing = false;
};

} // namespace orvel
