#pragma once

#include <KTViewController.h>

#include <functional>

class KTScrollView;
class QLabel;
class QPushButton;
class QWidget;

// What a signed-in user without an oven sees: three guide panels with a page indicator, the
// "扫码绑定" button that opens the scan page, and a way to sign out. It goes away when the root
// screen is rebuilt (after binding or signing out).
class KOBindPreviewViewController : public KTViewController {
    Q_OBJECT
public:
    explicit KOBindPreviewViewController(QObject* parent = nullptr);

    QPushButton* bindingBtn() const { return m_bindingBtn; }
    KTScrollView* contentScrollView() const { return m_contentScrollView; }
    QPushButton* logoutBtn() const { return m_logoutBtn; }
    int currentPage() const { return m_currentPage; }

    void bindingBtnHandel();
    void clickLoginoutBtn();
    void scrollViewDidScroll();

    // Whether a camera exists and whether its use is allowed. Tests replace them.
    static std::function<bool()>& validateCamera();
    static std::function<bool()>& canUseCamera();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void viewsLayout();
    void layoutViews();

    QPushButton* m_bindingBtn = nullptr;
    KTScrollView* m_contentScrollView = nullptr;
    QWidget* m_pageContent = nullptr;
    QList<QLabel*> m_panels;
    QList<QLabel*> m_titles;
    QList<QLabel*> m_descriptions;
    QWidget* m_pageControl = nullptr;
    QWidget* m_sheetEdge = nullptr;
    QPushButton* m_logoutBtn = nullptr;
    int m_currentPage = 0;
};
