#pragma once

#include "account/KOPhoneCodeStepVC.h"

#include <QPointer>

#include "widgets/LinkLabel.h"

// Binds a phone number to a WeChat, QQ or Apple account that has none yet: the number receives
// a code, and the code page binds it and completes the sign-in.
class KOBindPhoneNumVC : public KOPhoneCodeStepVC {
    Q_OBJECT
public:
    explicit KOBindPhoneNumVC(QObject* parent = nullptr);
    int purpose() const override;

    int loginType() const { return m_loginType; }
    void setLoginType(int type) { m_loginType = type; }
    QString third_code() const { return m_thirdCode; }
    void setThird_code(const QString& code) { m_thirdCode = code; }
    LinkLabel* linkLabel() const { return m_linkLabel; }

protected:
    uint formType() const override;
    int phoneTakenCode() const override;
    void fillRequest() override;
    int loginTypeForCodePage() const override { return m_loginType; }
    QString thirdCodeForCodePage() const override { return m_thirdCode; }
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    int m_loginType = 0;
    QString m_thirdCode;
    QPointer<LinkLabel> m_linkLabel;
};
