#pragma once

#include "binding/KOScanFrameSource.h"

#include <KTViewController.h>

#include <memory>

class KOCameraAccess;
class KOLiveStreamPlayer;
class KTScrollView;
class QLabel;
class QPushButton;
class QWidget;

// What a signed-in user without an oven sees: three guide panels with a page indicator (the
// first plays two guide videos, the second looping once the first has ended), the "扫码绑定"
// button that opens the scan page, and a way to sign out. It goes away when the root
// screen is rebuilt (after binding or signing out).
class KOBindPreviewViewController : public KTViewController {
    Q_OBJECT
public:
    explicit KOBindPreviewViewController(QObject* parent = nullptr);
    // Asks camera whether the scan page can open, and has the scan page film what frameSources
    // makes, instead of the phone's (tests give their own).
    KOBindPreviewViewController(std::shared_ptr<KOCameraAccess> camera,
                                KOScanFrameSource::Factory frameSources, QObject* parent = nullptr);

    QPushButton* bindingBtn() const { return m_bindingBtn; }
    KTScrollView* contentScrollView() const { return m_contentScrollView; }
    QPushButton* logoutBtn() const { return m_logoutBtn; }
    int currentPage() const { return m_currentPage; }
    KOLiveStreamPlayer* player1() const { return m_player1; }
    KOLiveStreamPlayer* player2() const { return m_player2; }
    QWidget* sheetEdge() const { return m_sheetEdge; }
    QWidget* pageControl() const { return m_pageControl; }
    // The white card under a panel's texts (phones with a 20-pt status bar), else nullptr.
    QWidget* textCard(int panel) const { return m_cards.value(panel); }
    QLabel* panelTitle(int panel) const { return m_titles.value(panel); }

    // The guide video n (1 or 2) for the language, "en_US" when the language has none, as a
    // file the player can open; empty when neither exists.
    static QString guideVideoPath(int n, const QString& lang);

    void bindingBtnHandel();
    void clickLoginoutBtn();
    void scrollViewDidScroll();
    // The first video ended: the second covers it and loops.
    void playbackFinished();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void viewsLayout();
    void layoutViews();

    std::shared_ptr<KOCameraAccess> m_camera;
    KOScanFrameSource::Factory m_frameSources;
    QPushButton* m_bindingBtn = nullptr;
    KTScrollView* m_contentScrollView = nullptr;
    QWidget* m_pageContent = nullptr;
    QList<QLabel*> m_panels;
    QList<QLabel*> m_titles;
    QList<QLabel*> m_descriptions;
    QWidget* m_pageControl = nullptr;
    QList<QWidget*> m_cards;
    QWidget* m_sheetEdge = nullptr;
    QLabel* m_sheetShadow = nullptr;
    KOLiveStreamPlayer* m_player1 = nullptr;
    KOLiveStreamPlayer* m_player2 = nullptr;
    QPushButton* m_logoutBtn = nullptr;
    int m_currentPage = 0;
};
