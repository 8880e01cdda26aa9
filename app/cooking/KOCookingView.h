#pragma once

#include "cooking/KOCookingViewModel.h"
#include "cooking/KOEmitterCircleProgress.h"

#include "KTAttributedString.h"
#include "KTDisposable.h"

#include <QWidget>
#include <functional>
#include <optional>

class KTButton;
class KTImageView;
class KTLabel;
class RQDynamicNumberView;

enum CookingViewButtonTag : int {
    CookingViewButtonTagDone = 6,
    CookingViewButtonTagContinue = 7,
    CookingViewButtonTagKeepWarm = 8,
    CookingViewButtonTagCookSettings = 9,
};

// The cooking card, the first page of the oven tab: preheating (the oven temperature in rolling
// digits in a ring with a needle), cooking (the clock in a ring, three caption lines and the
// cook-settings button), keeping warm (a turning ring) and the end of a programme (picture,
// texts, Done and Continue). Everything follows its own view model; the oven tab hands that
// model each shadow and receives the button taps as tags.
class KOCookingView : public QWidget {
    Q_OBJECT
public:
    // A card over a model of its own, or over one its owner keeps (the oven tab's model follows
    // every shadow before the card is built).
    explicit KOCookingView(QWidget* parent = nullptr);
    explicit KOCookingView(KOCookingViewModel* viewModel, QWidget* parent = nullptr);
    ~KOCookingView() override;

    KOCookingViewModel* viewModel() const { return m_viewModel; }
    void updateSmartOvenShadow(const KRVShadowSnapshot& snapshot) {
        m_viewModel->updateSmartOvenShadow(snapshot);
    }
    void updateSmartOvenShadow(const QJsonObject& shadow) { m_viewModel->updateSmartOvenShadow(shadow); }

    std::function<void(int tag)> clickCookingViewBtn;

    // State controls.
    void hiddenCookingControl();
    void hiddenCompleteControl();
    void showPreHeatControl();
    void showPreHeatCompleteControl();
    void showCookingControl();
    void showKeepwarmControl();
    void showCompleteControl();
    void showCompleteTimeOutControl();
    void showKeepWarmCompleteViewLayout();
    void showSmartRecipeCompleteViewsLayout();
    void addKeepwarmAnimation();
    void removeKeepwarmAnimation();

    // Components (for the oven tab and tests).
    KOEmitterCircleProgress* preHeatProgressView() const { return m_preHeat; }
    KOEmitterCircleProgress* workingProgressView() const { return m_working; }
    KOEmitterCircleProgress* keepWarmProgressView() const { return m_keepWarm; }
    RQDynamicNumberView* preHeatNumberView() const { return m_preHeatNumber; }
    RQDynamicNumberView* workingMinuteNumberView() const { return m_minuteNumber; }
    RQDynamicNumberView* workingHourNumberView() const { return m_hourNumber; }
    KTLabel* workingTextLabel() const { return m_workingText; }
    KTImageView* tempUnitImageView() const { return m_tempUnit; }
    KTLabel* topLabel() const { return m_top; }
    KTLabel* centerLabel() const { return m_center; }
    KTLabel* bottomLabel() const { return m_bottom; }
    KTButton* cookSettingBtn() const { return m_cookSetting; }
    KTImageView* completeImageView() const { return m_completeImage; }
    KTLabel* completeLabel() const { return m_completeLabel; }
    KTLabel* completeTimeLabel() const { return m_completeTime; }
    KTButton* completeBtn() const { return m_completeBtn; }
    KTButton* keepWarmBtn() const { return m_keepWarmBtn; }
    KTButton* continuBtn() const { return m_continuBtn; }
    KTImageView* overheatImageView() const { return m_overheatImage; }
    KTLabel* overheatTitleLabel() const { return m_overheatTitle; }
    KTLabel* overheatMessageLabel() const { return m_overheatMessage; }

    // The ring's side on this phone (276 points at 375 wide).
    static double ringSize();
    static KOProgressConfig preheatRingConfig();
    static KOProgressConfig workingRingConfig();
    static KOProgressConfig keepWarmRingConfig();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createRAC();
    void layoutCard();
    void coverCookSetting(bool covered);
    void stateDecision();
    // The oven reports the oven or the probe overheated (its programme has ended): the card says
    // so with the oven's advice, and offers no cook settings, as there is no programme to set.
    void showOverheatControl(qint64 ovenStatus);
    void hiddenOverheatControl();
    void completionVariant(qint64 menu, const KRVRecipeCtrl& programme);
    void applyProgressText(const KOProgressTextDict& dict);
    void applyProgressType(qint64 type);
    void applyProgressValue(double value);
    void applyCompleteText(const QString& text);
    KTButton* makeButton(const QString& title, int tag, bool solid);

    KOCookingViewModel* m_viewModel;
    KOEmitterCircleProgress* m_preHeat;
    KOEmitterCircleProgress* m_working;
    KOEmitterCircleProgress* m_keepWarm;
    RQDynamicNumberView* m_preHeatNumber;
    RQDynamicNumberView* m_minuteNumber;
    RQDynamicNumberView* m_hourNumber;
    KTLabel* m_workingText;
    KTImageView* m_tempUnit;
    KTLabel* m_top;
    KTLabel* m_center;
    KTLabel* m_bottom;
    KTButton* m_cookSetting;
    KTImageView* m_completeImage;
    KTLabel* m_completeLabel;
    KTLabel* m_completeTime;
    KTButton* m_completeBtn;
    KTButton* m_keepWarmBtn;
    KTButton* m_continuBtn;
    KTImageView* m_overheatImage;
    KTLabel* m_overheatTitle;
    KTLabel* m_overheatMessage;
    bool m_continueAboveDone = false;
    bool m_captionBelowDigits = false;
    // What the card was last laid out for by a progress text.
    struct ProgressLayout {
        int type = 0;
        qint64 columns = 0;
        QString text;
        bool operator==(const ProgressLayout&) const = default;
    };
    std::optional<ProgressLayout> m_progressLayout;
    KTDisposeBag m_bag;
};
