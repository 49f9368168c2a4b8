#pragma once

#include "platform/desktop/file_dialogs.h"
#include "utils/async.h"

namespace orvel::test {

/// File dialogs that give prepared answers in order, and are cancelled once those have run out.
/// With `keepsPickersOpen`, a picker of files stays open until the test answers it instead, and,
/// as on the desktop, a new one cancels the one before.
class ScriptedFileDialogs final : public FileDialogs {
public:
    /// An empty list is a file that is not on the device.
    QList<QStringList> filesToPick;
    QStringList saveTargets;
    QStringList folders;
    bool keepsPickersOpen = false;

    QList<PickOptions> pickRequests;
    QStringList suggestedNames;

    QCoro::Task<std::optional<QString>> pickSaveTarget(QString suggestedName) override {
        suggestedNames.append(suggestedName);
        return answerFrom(saveTargets);
    }

    QCoro::Task<std::optional<QString>> pickFolder(QString) override { return answerFrom(folders); }

    void cancel() override { answerOpenPicker(std::nullopt); }

    [[nodiscard]] bool isPickerOpen() const { return _open && !_open->isSettled(); }
    /// None cancels it.
    void answerOpenPicker(std::optional<QStringList> paths) {
        if (_open) {
            _open->resolve(std::move(paths));
        }
    }

private:
    QCoro::Task<std::optional<QStringList>> pickFiles(PickOptions options) override {
        pickRequests.append(options);
        if (!keepsPickersOpen) {
            return answerFrom(filesToPick);
        }
        cancel();
        _open.emplace();
        return _open->task();
    }

    template <typename T>
    static QCoro::Task<std::optional<T>> answerFrom(QList<T>& answers) {
        const Promise<std::optional<T>> answer;
        auto later = answer.task();
        answer.resolve(answers.isEmpty() ? std::nullopt : std::optional(answers.takeFirst()));
        return later;
    }

    std::optional<Promise<std::optional<QStringList>>> _open;
};

} // namespace orvel::test
