#pragma once

#include "account/KOLoginBaseViewController.h"

#include <KTDisposable.h>

#include <QPointer>
#include <memory>

#include "account/KOPhoneNumLoginView.h"
class KOSendMsgViewModel;

// The page shown whenever nobody is signed in: sign in or register with a phone number and a
// text-message code (the code is typed on the next page), switch to password login, or sign in
// through WeChat, QQ or Apple from the bottom bar.
class KOInputPhoneNumVC : public KOLoginBaseViewController {
    Q_OBJECT
public:
    explicit KOInputPhoneNumVC(QObject* parent = nullptr);
    ~KOInputPhoneNumVC() override;

    KOPhoneNumLoginView* phoneLogView();
    KOSendMsgViewModel* viewModel() { return loginCodeViewModel(); }

    void viewsDataRequest();
    void sendMsgReq();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool opensEnvironmentPage() const override { return true; }
    bool logsAppleCredential() const override { return true; }
    void formStartLoading() override;
    void formLoadCompleted() override;
    void formInitialize() override;

private:
    void initSignals();
    void viewLayout();

    QPointer<KOPhoneNumLoginView> m_phoneLogView;
};
