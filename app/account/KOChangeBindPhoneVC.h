#pragma once

#include "account/KOPhoneCodeStepVC.h"

// Moves the signed-in account to a new number: the new number receives a code.
class KOChangeBindPhoneVC : public KOPhoneCodeStepVC {
    Q_OBJECT
public:
    explicit KOChangeBindPhoneVC(QObject* parent = nullptr);
    int purpose() const override;

protected:
    uint formType() const override;
    int phoneTakenCode() const override;
    bool refusesOwnNumber() const override { return true; }
};
