#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class KOMarginTextField;
class KOLoadingButton;

// Which form the one-field step view shows.
enum OperatePhonePwdType : uint {
    OperatePhonePwdTypeBindPhone = 0,
    OperatePhonePwdTypeForgotPassword = 1,
    OperatePhonePwdTypeResetPassword = 2,
    OperatePhonePwdTypeChangePassword = 3,
    OperatePhonePwdTypeChangePhone = 4,
};

// The one-field step of five account pages: a title, one field (a phone number, at most 11
// characters, or a password of 6 to 16) and one action button. The page drives the button's
// loading state around its own request.
class QPushButton;

class KOOperatePhonePwdView : public QWidget {
    Q_OBJECT
public:
    explicit KOOperatePhonePwdView(QWidget* parent = nullptr);

    uint operateType() const { return m_operateType; }
    // Configures texts, keyboard and layout for the form.
    void setOperateType(uint type);
    bool isPhoneForm() const;
    bool isPasswordForm() const;

    std::function<void(const QString&)> operateBtnActionBlock;

    QLabel* titleLb() const { return m_titleLb; }
    QLabel* noticeLabel() const { return m_noticeLabel; }
    KOMarginTextField* mobileTextFl() const { return m_mobileTextFl; }
    KOLoadingButton* loginBtn() const { return m_loginBtn; }
    QString btnStr() const { return m_btnStr; }
    // The new password's "show"/"hide" switch at the field's end, and the count of its
    // characters against the limit under it: password forms only.
    QPushButton* revealBtn() const { return m_revealBtn; }
    QLabel* countLabel() const { return m_countLabel; }

    void startLoading();
    void loadCompleted();
    void initialize();

    // The height the form needs at the given width: the pages give it at least their 252 points.
    int contentHeightForWidth(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Where the title, the notice and the field stand at the given width, the button below them;
    // answers the bottom of the button.
    int placeContent(int width, QRect* title, QRect* notice, QRect* field, QRect* button) const;
    void setupHeadViews();
    void initSignals();
    void layoutViews();
    void showPassword(bool shown);
    void updateCount();

    uint m_operateType = 0;
    bool m_configured = false;
    QLabel* m_titleLb = nullptr;
    QLabel* m_noticeLabel = nullptr;
    KOMarginTextField* m_mobileTextFl = nullptr;
    KOLoadingButton* m_loginBtn = nullptr;
    QPushButton* m_revealBtn = nullptr;
    QLabel* m_countLabel = nullptr;
    QString m_btnStr;
};
