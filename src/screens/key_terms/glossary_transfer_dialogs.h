#pragma once

#include "services/key_terms/glossary_transfer.h"

#include <QPointer>

class QWidget;

namespace orvel {

struct Ui;

/// How the key terms page answers the glossary's transfers: in snack bars and the import's
/// failure messages, while the page shows.
class GlossaryTransferDialogs final : public GlossaryTransferView {
public:
    GlossaryTransferDialogs(const Ui& ui, QWidget* view);

    [[nodiscard]] bool isShown() const override { return !_view.isNull(); }
    [[nodiscard]] std::shared_ptr<DeliveryView> deliveryView() override;
    void say(const QString& text) override;
    void showImportFailure(const std::exception_ptr& error) override;
    [[nodiscard]] QString importFailureText(const std::exception_ptr& error) const override;

private:
    const Ui& _ui;
    QPointer<QWidget> _view;
};

} // namespace orvel
