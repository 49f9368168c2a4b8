#pragma once

#include "services/bundles/bundle_exception.h"
#include "services/share/share_view.h"
#include "support/delivery/scripted_delivery_view.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <functional>

// The Share tab's screen, played by a script: it records what it is told and answers as set.

namespace orvel::test {

class ScriptedShareView final : public ShareView {
public:
    ScriptedShareView() = default;

    QStringList errors;
    QList<std::exception_ptr> importFailures;
    QStringList successes;
    int previews = 0;
    int recoveryExplanations = 0;
    /// The answer of the next preview; while unsettled, the preview stays open.
    Promise<bool> previewAnswer;
    std::optional<StarterExistingCopyChoice> starterChoice;
    std::optional<ExportConfig> exportConfig;
    QList<std::pair<BundleImportResult, std::optional<ImportSheetAuthor>>> results;

    [[nodiscard]] bool isShown() const override { return true; }
    void showError(const QString& text, std::chrono::milliseconds) override { errors.append(text); }
    void showSuccess(const QString& text, std::chrono::milliseconds) override {
        steps.append(u"success"_s);
        successes.append(text);
    }
    void showNotice(const QString& text) override { successes.append(text); }
    void clearMessages() override {}
    void showImportFailure(std::exception_ptr error, const QString& fallback) override {
        importFailures.append(error);
        // The screen words these as every importing screen does; the user's words pass as they are.
        try {
            std::rethrow_exception(error);
        } catch (const BundleException& failure) {
            errors.append(failure.userFacing() ? failure.message() : fallback);
        } catch (const std::exception&) {
            errors.append(fallback);
        }
    }
    QCoro::Task<bool> confirmImport(BundleImportResult, std::optional<ImportSheetAuthor>) override {
        ++previews;
        const Promise<bool> answer = previewAnswer;
        co_return co_await answer.task();
    }
    void showImportResult(const BundleImportResult& result,
                          const std::optional<ImportSheetAuthor>& author) override {
        results.append({result, author});
    }
    QCoro::Task<std::optional<StarterExistingCopyChoice>> askStarterExistingCopy(QString) override {
        co_return starterChoice;
    }
    /// The project that each question about a text's project started on.
    QStringList textProjectsPreselected;
    /// Runs while the question is open, as other work goes on behind it.
    std::function<void()> whileChoosingTextProject;
    QCoro::Task<std::optional<Project>> chooseTextProject(QList<Project>,
                                                          Project preselected) override {
        textProjectsPreselected.append(preselected.name);
        if (whileChoosingTextProject) {
            whileChoosingTextProject();
        }
        co_return preselected;
    }
    /// The answers of the text offer, in turn; none once they run out.
    QList<std::optional<QString>> textTypeAnswers;
    QList<QSet<QString>> textTypeOffers;
    QCoro::Task<std::optional<QString>> askTextImportType(QSet<QString> offered) override {
        textTypeOffers.append(offered);
        co_return textTypeAnswers.isEmpty() ? std::nullopt : textTypeAnswers.takeFirst();
    }
    /// The text import's progress dialog coming and going, and the messages, in their order.
    QStringList steps;
    QCoro::Task<> showTextImportProgress() override {
        co_await delay(std::chrono::milliseconds(0));
        steps.append(u"progress shown"_s);
    }
    QCoro::Task<> hideTextImportProgress() override {
        co_await delay(std::chrono::milliseconds(0));
        steps.append(u"progress gone"_s);
    }
    /// The answer for another tool's export; none cancels.
    std::optional<ImportTargetChoice> targetChoice;
    /// What happens while the question is open.
    std::function<void()> whileTargetIsAsked;
    QList<ImportTargetQuestion> targetQuestions;
    QStringList alreadyImported;
    QList<std::pair<int, int>> progress;
    bool progressShown = false;
    QCoro::Task<std::optional<ImportTargetChoice>>
    chooseImportTarget(ImportTargetQuestion question) override {
        targetQuestions.append(question);
        if (whileTargetIsAsked) {
            std::exchange(whileTargetIsAsked, {})();
        }
        co_return targetChoice;
    }
    QCoro::Task<> showAlreadyImported(QString text) override {
        alreadyImported.append(text);
        co_return;
    }
    /// Called at each report of progress, and once the import is over.
    std::function<void(int, int)> onProgress;
    std::function<void()> onProgressHidden;
    void showToolImportProgress(int done, int total) override {
        progressShown = true;
        progress.append({done, total});
        if (onProgress) {
            onProgress(done, total);
        }
    }
    void hideToolImportProgress() override {
        progressShown = false;
        if (onProgressHidden) {
            onProgressHidden();
        }
    }
    /// Called while the export options are open, before they give `exportConfig`.
    std::function<void(const ExportChoices&)> whileExportOptionsOpen;
    QCoro::Task<std::optional<ExportConfig>> askExportOptions(ExportChoices choices) override {
        if (whileExportOptionsOpen) {
            whileExportOptionsOpen(choices);
        }
        co_return exportConfig;
    }
    std::shared_ptr<DeliveryView> deliveryView() override {
        return std::make_shared<ScriptedDeliveryView>();
    }
    void showRecoveryNeedsNewInstall() override { ++recoveryExplanations; }
    QCoro::Task<bool> askContentTerms() override { co_return false; }
    QCoro::Task<std::optional<QString>> pickExportLanguage(QList<ResourceLanguageGroup>) override {
        co_return std::nullopt;
    }
};

} // namespace orvel::test
