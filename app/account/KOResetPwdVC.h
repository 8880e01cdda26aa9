#pragma once

#include "account/KOPasswordStepVC.h"

#include <KTDisposable.h>

#include <QPointer>
#include <memory>

class KOResetPwdViewModel;

// The last step of a forgotten password: the new password is set, which normally also signs the
// user in; the user and oven list are then loaded.
class KOResetPwdVC : public KOPasswordStepVC {
    Q_OBJECT
public:
    static constexpr int FormResetDelayMs = 500;

    explicit KOResetPwdVC(QObject* parent = nullptr);
    ~KOResetPwdVC() override;

    QString phoneStr() const { return m_phoneStr; }
    void setPhoneStr(const QString& phone) { m_phoneStr = phone; }

    KOResetPwdViewModel* resetPwdVM();

    void viewsDataRequest() override;
    void getuserInfoAndDeviceList();
    // The reset went through without signing in: says so and leads to the sign-in page.
    void offerSignIn();

protected:
    uint formType() const override;
    void initSignals() override;

private:
    QString m_phoneStr;
    std::unique_ptr<KOResetPwdViewModel> m_resetPwdVM;
};
