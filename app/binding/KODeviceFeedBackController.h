/*
 * Declares the feedback page, which owns its view model and the subscriptions to it, and whose
 * widgets exist only after viewDidLoad.
 */
#pragma once

#include "binding/KODeviceMenuViewModel.h"
#include "widgets/KOMineBaseController.h"

class KTTextView;
class QLabel;

// Up to 200 characters about a problem or an idea, sent for the saved oven's product.
class KODeviceFeedBackController : public KOMineBaseController {
    Q_OBJECT
public:
    explicit KODeviceFeedBackController(QObject* parent = nullptr);

    KTTextView* textView() const { return m_textView; }
    KODeviceMenuViewModel& viewModel() { return m_viewModel; }
    void textViewDidChange();
    void submit();

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    // Null until viewDidLoad; the layout code relies on that to skip early calls.
    QWidget* m_textContent = nullptr;
    KTTextView* m_textView = nullptr;
    QLabel* m_tipsLabel = nullptr;
    KODeviceMenuViewModel m_viewModel;
    // Declared after the view model, so it is destroyed before the command it subscribes to.
    KTDisposeBag m_bag;
};
