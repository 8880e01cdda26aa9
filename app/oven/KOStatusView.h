#pragma once

#include "oven/KOStatusViewModel.h"

#include "KTDisposable.h"

#include <QWidget>
#include <functional>
#include <optional>

class KOStatusBezierPathView;
class KOTemperatureBezierPathView;
class KTButton;
class KTImageView;
class KTLabel;
class KTLottieView;
class KTScrollView;

// The oven tab's status page (page 1): a picture of the oven with its heating elements (still,
// or a looping animation while the fan runs), the current oven and probe temperatures, the live
// oven and probe curves of the running programme, and the cook-settings button. It follows its
// own view model; the oven tab forwards shadows to that model, says when the page is shown or
// hidden, and receives the button's tag.
class KOStatusView : public QWidget {
    Q_OBJECT
public:
    explicit KOStatusView(QWidget* parent = nullptr);
    // Over a model the caller keeps: it follows the shadows while the page is not built yet, and
    // the page takes its state from it when it is.
    KOStatusView(KOStatusViewModel* viewModel, QWidget* parent);
    ~KOStatusView() override;

    KOStatusViewModel* viewModel() const { return m_viewModel; }
    void updateSmartOvenShadow(const KRVShadowSnapshot& snapshot) {
        m_viewModel->updateSmartOvenShadow(snapshot);
    }
    void updateSmartOvenShadow(const QJsonObject& shadow) { m_viewModel->updateSmartOvenShadow(shadow); }

    // Called with the tapped button's tag (9, cook settings).
    std::function<void(int tag)> clickCookingViewBtn;

    // The page came on screen (true) or went away (false). On screen, the temperature lists are
    // asked for 1 s later when there is a current oven.
    void showStatusView(bool shown);
    bool isShowStatusView() const { return m_isShowStatusView; }
    void scrollToTop();

    // Components (for the oven tab and tests).
    KTScrollView* scrollerView() const { return m_scrollerView; }
    KTImageView* ovenImageView() const { return m_ovenImageView; }
    KTLottieView* animationView() const { return m_animationView; }
    KTLabel* tempLabel() const { return m_tempLabel; }
    QWidget* tempPanel() const { return m_tempPanel; }
    QWidget* leftView() const { return m_leftView; }
    QWidget* rightView() const { return m_rightView; }
    KTLabel* ovenTempLabel() const { return m_ovenTempLabel; }
    KTLabel* probeTempLabel() const { return m_probeTempLabel; }
    KTLabel* ovenNameLabel() const { return m_ovenNameLabel; }
    KTLabel* probeNameLabel() const { return m_probeNameLabel; }
    KTLabel* bezierPathLabel() const { return m_bezierPathLabel; }
    KOStatusBezierPathView* statuBezierPathView() const { return m_statuBezierPathView; }
    KOTemperatureBezierPathView* chart() const;
    KTButton* cookSettingBtn() const { return m_cookSettingBtn; }
    // The picture currently shown: the still image's or the animation's name.
    QString shownPictureName() const { return m_shownPictureName; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildViews();
    void bindViewModel();
    void layoutPage();
    // Shows or hides the curve legend; the page's scrollable length follows the panel's height.
    void setCurveLegendHidden(bool hidden);
    void layoutPanel();
    void clickCookingViewBtnAction(int tag);
    void queryTempListLater(qint64 ms);

    void applyProbeInsert(qint64 probeInsert);
    void applyOvenTemperature(qint64 value);
    void applyProbeTemperature(qint64 value);
    void applyPicture(const std::optional<QString>& name);
    void applyCookingStatus(qint64 status);
    void applyTempList(const QJsonObject& list);
    void applyTimeNow(qint64 t);

    KOStatusViewModel* m_viewModel = nullptr;
    bool m_isShowStatusView = false;
    bool m_probeHalfShown = true;
    // The elapsed time last delivered: -1 once a count has ended, none before the first.
    std::optional<qint64> m_lastTimeNow;

    KTScrollView* m_scrollerView = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_bottomStrip = nullptr;
    QWidget* m_card = nullptr;
    QWidget* m_cardFiller = nullptr;
    KTImageView* m_ovenImageView = nullptr;
    KTLottieView* m_animationView = nullptr;
    KTLabel* m_tempLabel = nullptr;
    QWidget* m_tempPanel = nullptr;
    QWidget* m_leftView = nullptr;
    QWidget* m_rightView = nullptr;
    KTLabel* m_ovenTempLabel = nullptr;
    KTLabel* m_ovenNameLabel = nullptr;
    KTLabel* m_probeTempLabel = nullptr;
    KTLabel* m_probeNameLabel = nullptr;
    QWidget* m_separator = nullptr;
    KTLabel* m_bezierPathLabel = nullptr;
    KOStatusBezierPathView* m_statuBezierPathView = nullptr;
    KTButton* m_cookSettingBtn = nullptr;
    QString m_shownPictureName;
    // The temperature texts as last set (none before the first value).
    std::optional<QString> m_ovenTempShown;
    std::optional<QString> m_probeTempShown;
    KTDisposeBag m_bag;
};
