#pragma once

#include "scripture/verse_text.h"
#include "utils/task.h"

#include <QObject>
#include <memory>

namespace orvel {

class AppFolders;
class Clock;
class DeliveryView;
class FileDelivery;
class FileDialogs;
class ProjectStore;
class SectionTexts;
struct TranslationRecording;

enum class TextExportOutcome { exported, nothingToExport, cancelled, failed };

struct TextImportOutcome {
    enum class Status { imported, noVerses, notOnDevice, cancelled, failed };

    Status status = Status::cancelled;
    int filled = 0;
    int added = 0;
    int skipped = 0;
    /// Why it failed, when it did by an error.
    std::exception_ptr error{};

    bool operator==(const TextImportOutcome&) const = default;
};

/// Moves the shown kind of a take's texts out and in, as plain text or USFM. An import changes
/// only the texts being edited, and nothing at all when it fails.
class SectionTextTransfer : public QObject {
public:
    struct Services {
        FileDialogs& fileDialogs;
        FileDelivery& fileDelivery;
        const AppFolders& folders;
        const Clock& clock;
    };

    SectionTextTransfer(const Services& services, const ProjectStore& projects,
                        const TranslationRecording& take, SectionTexts& texts);

    [[nodiscard]] bool isUsfmAvailable() const;
    /// Blank when there is no text. The texts are taken as they are now, and written out on the
    /// pool: a take may have thousands of sections.
    [[nodiscard]] QCoro::Task<QString> serialize(VerseTextFormat format) const;

    /// `kindLabel` becomes part of the file's name.
    [[nodiscard]] QCoro::Task<TextExportOutcome>
    exportText(VerseTextFormat format, QString kindLabel, std::shared_ptr<DeliveryView> view);
    [[nodiscard]] QCoro::Task<TextImportOutcome> importFromFile();
    /// Tells the format by the text and by the name of its file.
    [[nodiscard]] QCoro::Task<TextImportOutcome> importText(QString text, QString fileName = {});

private:
    [[nodiscard]] QString fileName(VerseTextFormat format, const QString& kindLabel) const;

    Services _services;
    const ProjectStore& _projects;
    const TranslationRecording& _take;
    SectionTexts& _texts;
};

} // namespace orvel
