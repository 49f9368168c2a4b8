#pragma once

#include "services/key_terms/glossary_transfer.h"

#include <QPointer>

class QWidget;

namespace orvel {

struct KeyTermsContext;
struct Ui;

/// The glossary's transfers, made of what the key term pages are given.
[[nodiscard]] GlossaryTransferServices glossaryTransferServices(const KeyTermsContext& app);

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
