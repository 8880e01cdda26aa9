#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class KTButton;
class LinkLabel;

// The bottom strip of the two login pages: the heading, the WeChat, QQ and Apple buttons (tags
// 100, 101, 102), the sentence of consent with its two links, and a strip at the left edge that
// answers five quick taps. It only reports: the page decides what each event does. A WeChat or
// QQ tap is reported only when that app is installed; otherwise the bar shows a tip itself.
class KOThirdLoginBtnView : public QWidget {
    Q_OBJECT
public:
    static constexpr int TagWeChat = 100;
    static constexpr int TagQQ = 101;
    static constexpr int TagApple = 102;

    explicit KOThirdLoginBtnView(QWidget* parent = nullptr);

    // 0 for the user agreement, 1 for the privacy policy.
    std::function<void(int)> protocolBtnActionBlock;
    // The tapped button; its tag tells which.
    std::function<void(QWidget*)> thirdLoginActionBlock;
    std::function<void()> clickModifyEnv;

    QLabel* titleLab() const { return m_titleLab; }
    KTButton* wxBtn() const { return m_wxBtn; }
    KTButton* qqBtn() const { return m_qqBtn; }
    KTButton* appleBtn() const { return m_appleBtn; }
    LinkLabel* linkLabel() const { return m_linkLabel; }
    QLabel* modifyEnvView() const { return m_modifyEnvView; }

    void btnHandel(KTButton* button);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    int linkWidth() const;
    int linkRoom(int screen) const;

    QLabel* m_titleLab = nullptr;
    KTButton* m_wxBtn = nullptr;
    KTButton* m_qqBtn = nullptr;
    KTButton* m_appleBtn = nullptr;
    LinkLabel* m_linkLabel = nullptr;
    QLabel* m_modifyEnvView = nullptr;
};
