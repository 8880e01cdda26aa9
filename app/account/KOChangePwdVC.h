#pragma once

#include "shell/KOBaseViewController.h"

#include <KTDisposable.h>

#include <QPointer>
#include <memory>

#include "account/KOOperatePhonePwdView.h"
class KOChangePwdViewModel;

// The last step of a password change: the new password for the signed-in account; then back to
// the profile page.
class KOChangePwdVC : public KOBaseViewController {
    Q_OBJECT
public:
    static constexpr int ReturnDelayMs = 1200;

    explicit KOChangePwdVC(QObject* parent = nullptr);
    ~KOChangePwdVC() override;

    KOOperatePhonePwdView* operatePhoneView();
    KOChangePwdViewModel* changePwdVM();

    void viewsDataRequest();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void initSignals();

    QString m_pwd;
    QPointer<KOOperatePhonePwdView> m_operatePhoneView;
    std::unique_ptr<KOChangePwdViewModel> m_changePwdVM;
    KTDisposeBag m_bag;
};
