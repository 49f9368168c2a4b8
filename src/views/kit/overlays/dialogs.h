#pragma once

#include "utils/task.h"
#include "views/kit/theme/icon.h"
#include "views/kit/ui.h"

namespace orvel {

struct ConfirmOptions {
    QString title;
    QString message;
    Icon icon = Icon::None;
    QString confirmLabel;
    /// "Cancel" when empty.
    QString cancelLabel;
    /// In the error colours, and not confirmed by Enter alone.
    bool isDestructive = false;
    /// Not confirmed by Enter alone either, the focus starting on the cancel button: for a question
    /// whose safe answer is no, such as whether to trust a stranger's keys.
    bool cancelsByDefault = false;
};

/// True only when the confirming action was chosen.
[[nodiscard]] QCoro::Task<bool> showConfirm(Ui ui, ConfirmOptions options);
[[nodiscard]] QCoro::Task<bool> showDestructiveConfirm(const Ui& ui, const QString& title,
                                                       const QString& message,
                                                       const QString& confirmLabel);

/// A dialog with only "OK". The task need not be awaited.
QCoro::Task<> showNotice(const Ui& ui, const QString& title, const QString& message,
                         Icon icon = Icon::None);

struct TextPromptOptions {
    QString title;
    QString message;
    QString text;
    QString label;
    QString hint;
    /// "Save" when empty.
    QString confirmLabel;
    int maxLength = 0;
    int maxLines = 1;
    bool allowsBlank = false;
};

/// The text as typed, or none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<QString>> showTextPrompt(const Ui& ui,
                                                                 const TextPromptOptions& options);

} // namespace orvel
