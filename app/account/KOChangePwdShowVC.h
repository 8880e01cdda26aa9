#pragma once

#include "widgets/KOBaseViewController.h"

#include <KTDisposable.h>

#include <QPointer>
#include <memory>

#include "widgets/KOLoadingButton.h"
#include <QLabel>
class KOSendMsgViewModel;

// The first step of a password change: the account's number, masked, receives a code (or the
// code page continues a wait that is still running).
class KOChangePwdShowVC : public KOBaseViewController {
    Q_OBJECT
public:
    static constexpr int FormResetDelayMs = 500;

    explicit KOChangePwdShowVC(QObject* parent = nullptr);
    ~KOChangePwdShowVC() override;

    QLabel* titleLb() const { return m_titleLb; }
    QLabel* subTitleLb() const { return m_subTitleLb; }
    QLabel* subTitlePhone() const { return m_subTitlePhone; }
    KOLoadingButton* loginBtn() const { return m_loginBtn; }
    KOSendMsgViewModel* viewModel();

    void loginAction();
    void viewsDataRequest();
    void sendMsgReq();
    void startLoading();
    void loadCompleted();
    void initialize();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void viewLayout();
    void initSignals();

    QPointer<QLabel> m_titleLb;
    QPointer<QLabel> m_subTitleLb;
    QPointer<QLabel> m_subTitlePhone;
    QPointer<KOLoadingButton> m_loginBtn;
    std::unique_ptr<KOSendMsgViewModel> m_viewModel;
    KTDisposeBag m_bag;
};
