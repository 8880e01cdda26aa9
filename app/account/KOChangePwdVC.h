#pragma once

#include "account/KOPasswordStepVC.h"

#include <KTDisposable.h>

#include <QPointer>
#include <memory>

class KOChangePwdViewModel;

// The last step of a password change: the new password for the signed-in account; then back to
// the profile page.
class KOChangePwdVC : public KOPasswordStepVC {
    Q_OBJECT
public:
    static constexpr int ReturnDelayMs = 1200;

    explicit KOChangePwdVC(QObject* parent = nullptr);
    ~KOChangePwdVC() override;

    KOChangePwdViewModel* changePwdVM();

    void viewsDataRequest() override;

protected:
    uint formType() const override;
    void initSignals() override;

private:
    std::unique_ptr<KOChangePwdViewModel> m_changePwdVM;
};
