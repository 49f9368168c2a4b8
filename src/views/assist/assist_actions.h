#pragma once

#include "views/kit/ui.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace orvel {

/// The menu of an answer of the assistant: copy its text, and regenerate it when `regenerate` is
/// given. The task ends when the menu has closed.
QCoro::Task<> showAssistActions(const Ui& ui, QObject* owner, const QString& plainText,
                                std::function<void()> regenerate = {});

} // namespace orvel
