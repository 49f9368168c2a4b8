#pragma once

#include "platform/desktop/file_dialogs.h"
#include "utils/async.h"

namespace orvel::test {

/// File dialogs that give prepared answers in order, and are cancelled once those have run out.
class ScriptedFileDialogs final : public FileDialogs {
public:
    /// An empty list is a file that is not on the device.
    QList<QStringList> filesToPick;
    QStringList saveTargets;
    QStringList folders;

    QList<PickOptions> pickRequests;
    QStringList suggestedNames;

    QCoro::Task<std::optional<QString>> pickSaveTarget(QString suggestedName) override {
        suggestedNames.append(suggestedName);
        return answerFrom(saveTargets);
    }

    QCoro::Task<std::optional<QString>> pickFolder(QString) override { return answerFrom(folders); }

private:
    QCoro::Task<std::optional<QStringList>> pickFiles(PickOptions options) override {
        pickRequests.append(options);
        return answerFrom(filesToPick);
    }

    template <typename T>
    static QCoro::Task<std::optional<T>> answerFrom(QList<T>& answers) {
        const Promise<std::optional<T>> answer;
        auto later = answer.task();
        answer.resolve(answers.isEmpty() ? std::nullopt : std::optional(answers.takeFirst()));
        return later;
    }
};

} // namespace orvel::test
