#pragma once

#include "account/KOOperatePhonePwdView.h"
#include "widgets/KOBaseViewController.h"

#include <KTDisposable.h>

#include <QPointer>

// The step that takes a new password in the one-field form: the reset after a forgotten
// password and the last step of a change are this step with their own request.
class KOPasswordStepVC : public KOBaseViewController {
    Q_OBJECT
public:
    explicit KOPasswordStepVC(QObject* parent = nullptr);

    KOOperatePhonePwdView* operatePhoneView();
    QString pwd() const { return m_pwd; }

    // Sends the typed password.
    virtual void viewsDataRequest() = 0;

protected:
    virtual uint formType() const = 0;
    // Follows the page's command; called once when the page loads.
    virtual void initSignals() = 0;
    KTDisposeBag& bag() { return m_bag; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<KOOperatePhonePwdView> m_operatePhoneView;
    QString m_pwd;
    KTDisposeBag m_bag;
};
