#pragma once

#include "account/KOPhoneCodeStepVC.h"

// The first step of resetting a forgotten password: the number of the account receives a code.
class KOForgetPwdVC : public KOPhoneCodeStepVC {
    Q_OBJECT
public:
    explicit KOForgetPwdVC(QObject* parent = nullptr);
    int purpose() const override;

protected:
    uint formType() const override;
};
