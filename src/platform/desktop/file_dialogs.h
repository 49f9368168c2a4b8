#pragma once

#include "utils/task.h"

#include <QStringList>

#include <optional>

namespace orvel {

enum class PickFileType { any, image, custom };

struct PickOptions {
    PickFileType type = PickFileType::any;
    /// Without dots; used with the custom type.
    QStringList allowedExtensions{};
    bool allowMultiple = false;
};

/// Options that offer only files with the given extensions.
[[nodiscard]] PickOptions pickExtensionFilter(QStringList extensions);

/// What came of asking the user for files.
struct PickedFiles {
    /// Something was chosen, but it cannot be used as local files.
    bool notOnDevice = false;
    /// In the picker's order; empty when the dialog was cancelled.
    QStringList paths{};

    /// The path when there is exactly one.
    [[nodiscard]] std::optional<QString> singlePath() const;

    bool operator==(const PickedFiles&) const = default;
};

/// Forgets the folders that the toolkit's own dialogs remember having shown, which they keep
/// beside other programs' settings rather than in the application's folders.
void forgetFileDialogHistory();

/// The system's open, save and folder dialogs. None of them blocks the event loop.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    QCoro::Task<PickedFiles> pickFilesSafely(PickOptions options);

    /// Each gives none when the dialog was cancelled.
    virtual QCoro::Task<std::optional<QString>> pickSaveTarget(QString suggestedName) = 0;
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString title) = 0;
    /// Closes the dialog on show, if any, which then gives what it gives when cancelled.
    virtual void cancel() = 0;

protected:
    /// None when cancelled; an empty text stands for a chosen file that has no local path.
    virtual QCoro::Task<std::optional<QStringList>> pickFiles(PickOptions options) = 0;
};

} // namespace orvel
