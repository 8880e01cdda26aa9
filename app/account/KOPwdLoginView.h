#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class KOMarginTextField;
class KOLoadingButton;
class KTButton;

// The password login form: number and password fields (at most 11 and 16 characters), the
// login button (enabled from 11 and 6 characters), and the links to code login and to the
// forgotten-password page. Its height follows its content.
class KOPwdLoginView : public QWidget {
    Q_OBJECT
public:
    explicit KOPwdLoginView(QWidget* parent = nullptr);

    QLabel* titleLb() const { return m_titleLb; }
    KOMarginTextField* mobileTextFl() const { return m_mobileTextFl; }
    KOMarginTextField* pwdTextFl() const { return m_pwdTextFl; }
    KOLoadingButton* loginBtn() const { return m_loginBtn; }
    KTButton* switchBtn() const { return m_switchBtn; }
    KTButton* forgetBtn() const { return m_forgetBtn; }

    std::function<void(const QString& phone, const QString& password)> loginActionBlock;
    std::function<void()> verCodeLoginActionBlock;
    std::function<void()> forgetPwdBlock;

    void startLoading();
    void loadCompleted();
    void initialize();

    // The height the content needs at the given width.
    int contentHeightForWidth(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setupHeadViews();
    void initSignals();
    void updateLoginEnabled();
    void layoutViews();

    QLabel* m_titleLb = nullptr;
    KOMarginTextField* m_mobileTextFl = nullptr;
    KOMarginTextField* m_pwdTextFl = nullptr;
    KOLoadingButton* m_loginBtn = nullptr;
    KTButton* m_switchBtn = nullptr;
    KTButton* m_forgetBtn = nullptr;
};
