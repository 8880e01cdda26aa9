#pragma once

#include "shell/KOBaseViewController.h"

#include <KTDisposable.h>

#include <QPointer>
#include <memory>

#include "account/KOOperatePhonePwdView.h"
class KOResetPwdViewModel;

// The last step of a forgotten password: the new password is set, which also signs the user
// in; the user and oven list are then loaded.
class KOResetPwdVC : public KOBaseViewController {
    Q_OBJECT
public:
    static constexpr int FormResetDelayMs = 500;

    explicit KOResetPwdVC(QObject* parent = nullptr);
    ~KOResetPwdVC() override;

    QString phoneStr() const { return m_phoneStr; }
    void setPhoneStr(const QString& phone) { m_phoneStr = phone; }

    KOOperatePhonePwdView* operatePhoneView();
    KOResetPwdViewModel* resetPwdVM();

    void viewsDataRequest();
    void getuserInfoAndDeviceList();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void initSignals();

    QString m_phoneStr;
    QString m_pwd;
    QPointer<KOOperatePhonePwdView> m_operatePhoneView;
    std::unique_ptr<KOResetPwdViewModel> m_resetPwdVM;
    KTDisposeBag m_bag;
};
