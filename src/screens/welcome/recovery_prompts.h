#pragma once

#include "services/welcome/welcome_recovery.h"
#include "views/kit/ui.h"

#include <QPointer>
#include <QWidget>

namespace orvel {

class Sheet;

/// Asks a recovery's questions in sheets and reports its failures, while `view` is shown.
class SheetRecoveryPrompts final : public WelcomeRecoveryPrompts {
public:
    SheetRecoveryPrompts(const Ui& ui, QWidget* view) : _ui(ui), _view(view) {}

    [[nodiscard]] QCoro::Task<std::optional<QStringList>>
    chooseProjects(RecoveryPackageIndex index) override;
    [[nodiscard]] QCoro::Task<std::optional<RecoveryPayload>> askForRecoveryCode() override;
    void withdrawQuestion() override;
    void showFileNotOnDevice() override;
    void showRecoveryFailure(const std::exception_ptr& error, bool keptProjects) override;

private:
    Ui _ui;
    QPointer<QWidget> _view;
    /// The sheet of the last question asked, while it lives.
    QPointer<Sheet> _question;
};

} // namespace orvel
