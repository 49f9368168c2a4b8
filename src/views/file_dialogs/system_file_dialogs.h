#pragma once

#include "platform/desktop/file_dialogs.h"

#include <QPointer>

class QFileDialog;
class QWidget;

namespace orvel {

class AppFolders;

/// The desktop's own file dialogs. They are not modal, because a window under a modal dialog never
/// hears its close request and so could not save on quit. A new dialog cancels the one before.
class SystemFileDialogs final : public FileDialogs {
public:
    explicit SystemFileDialogs(const AppFolders& folders);
    ~SystemFileDialogs() override;

    /// Dialogs stay above this window and go with it.
    void setWindow(QWidget* window);

    QCoro::Task<std::optional<QString>> pickSaveTarget(QString suggestedName) override;
    QCoro::Task<std::optional<QString>> pickFolder(QString title) override;
    void cancel() override;

private:
    QCoro::Task<std::optional<QStringList>> pickFiles(PickOptions options) override;

    [[nodiscard]] QFileDialog& newDialog();
    [[nodiscard]] QCoro::Task<std::optional<QStringList>> show(QFileDialog& dialog);

    QPointer<QWidget> _window;
    QPointer<QFileDialog> _dialog;
    QString _lastFolder;
};

} // namespace orvel
