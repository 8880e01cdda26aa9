#pragma once

#include "widgets/KOBaseViewController.h"

#include <KTDisposable.h>

#include <QPointer>
#include <memory>

#include "account/KOOperatePhonePwdView.h"
class KOSendMsgViewModel;

// The step that takes a phone number, has a code sent to it (or finds one sent to the same
// number for the same purpose less than 60 s ago) and opens the code page. The forgotten
// password, phone-binding and phone-change pages are this step with their own purpose.
class KOPhoneCodeStepVC : public KOBaseViewController {
    Q_OBJECT
public:
    static constexpr int FormResetDelayMs = 500;

    explicit KOPhoneCodeStepVC(QObject* parent = nullptr);
    ~KOPhoneCodeStepVC() override;

    KOOperatePhonePwdView* operatePhoneView();
    KOSendMsgViewModel* viewModel();
    QString phoneNum() const { return m_phoneNum; }

    void viewsDataRequest();
    void sendMsgReq();

    // The VerifyCodeType of the codes this page asks for.
    virtual int purpose() const = 0;

protected:
    virtual uint formType() const = 0;
    // The refusal that means "this number belongs to another account" (0: none).
    virtual int phoneTakenCode() const { return 0; }
    // Whether the account's own number is refused before anything is sent (moving the account
    // to the number it already has).
    virtual bool refusesOwnNumber() const { return false; }
    // What the send request and the code page carry besides number and purpose.
    virtual void fillRequest() {}
    virtual int loginTypeForCodePage() const { return 0; }
    virtual QString thirdCodeForCodePage() const { return QString(); }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void initSignals();
    void openCodePage(int overTime, bool isOverTime);

    QPointer<KOOperatePhonePwdView> m_operatePhoneView;
    std::unique_ptr<KOSendMsgViewModel> m_viewModel;
    QString m_phoneNum;
    KTDisposeBag m_bag;
};
