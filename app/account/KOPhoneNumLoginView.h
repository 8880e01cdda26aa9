#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class KOMarginTextField;
class KOLoadingButton;
class KTButton;

// The phone-number form of the login entry page: a title, the number field, the get-code
// button (enabled at 11 characters; the field keeps at most 11) and the link to password login.
class KOPhoneNumLoginView : public QWidget {
    Q_OBJECT
public:
    explicit KOPhoneNumLoginView(QWidget* parent = nullptr);

    QLabel* titleLb() const { return m_titleLb; }
    QLabel* subTitleLb() const { return m_subTitleLb; }
    KOMarginTextField* mobileTextFl() const { return m_mobileTextFl; }
    KOLoadingButton* loginBtn() const { return m_loginBtn; }
    KTButton* switchBtn() const { return m_switchBtn; }

    std::function<void(const QString&)> loginActionBlock;
    std::function<void(QWidget*)> passwordLoginActionBlock;

    void startLoading();
    void loadCompleted();
    void initialize();

    // The height the form's content takes at a width: the page gives the form at least this, so
    // a title or subtitle that takes a second line in some language never pushes the password
    // link out of the form.
    int contentHeightForWidth(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setupHeadViews();
    void initSignals();
    void layoutViews();
    // Lays the content out at width w into the given rectangles (any of them may be null).
    int placeContent(int w, QRect* title, QRect* subtitle, QRect* field, QRect* login, QRect* link) const;

    QLabel* m_titleLb = nullptr;
    QLabel* m_subTitleLb = nullptr;
    KOMarginTextField* m_mobileTextFl = nullptr;
    KOLoadingButton* m_loginBtn = nullptr;
    KTButton* m_switchBtn = nullptr;
};
