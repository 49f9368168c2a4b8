#pragma once

#include "services/get_content/get_content_view.h"
#include "views/kit/overlays/busy_dialog.h"
#include "views/kit/ui.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace orvel {

struct EndUserTermsContext;

/// The Get Content page's side of its flows: snack bars, the terms, the memory-card offer, the
/// removal questions and the busy dialog, in the page's window. It outlives the page: its questions
/// come only while the page is shown, and what it shows afterwards goes to the window.
class GetContentDialogs : public GetContentView {
public:
    GetContentDialogs(Ui ui, const EndUserTermsContext& terms, QWidget* page);

    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    void clearMessages() override;
    void showImportFailure(QList<std::exception_ptr> errors, const QString& fallback) override;
    [[nodiscard]] QCoro::Task<bool> askContentTerms() override;
    [[nodiscard]] QCoro::Task<std::optional<bool>> askUseMemoryCard() override;
    void showMemoryCardInUse(const QString& cardLabel) override;
    [[nodiscard]] QCoro::Task<bool> confirmRemoval(RemovalQuestion question) override;
    [[nodiscard]] QCoro::Task<> showBusy(QString message) override;
    void hideBusy() override;
    [[nodiscard]] std::shared_ptr<DeliveryView> deliveryView() override;

private:
    Ui _ui;
    const EndUserTermsContext& _terms;
    QPointer<QWidget> _page;
    BusyDialog _busy;
};

} // namespace orvel
