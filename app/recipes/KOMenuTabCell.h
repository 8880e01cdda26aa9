#pragma once

#include "recipes/KOMenuModel.h"

#include <KTTableViewCell.h>

#include <QMetaObject>
#include <functional>
#include <optional>

class KTButton;
class KTImageView;
class KTLottieView;
class KOMenuCellBottomView;
class QLabel;

// One cloud recipe as a large picture card: the picture fills a rounded card, a shading strip at
// the bottom carries the name and the cooking time. The favourite heart is built and kept in step
// with the recipe but stays hidden. The card follows the recipe object it shows.
class KOMenuTabCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOMenuTabCell"
    explicit KOMenuTabCell(QWidget* parent = nullptr);

    KOMenuModelPtr model() const { return m_model; }
    void setModel(const KOMenuModelPtr& model);
    std::function<void(KTButton*)> favoritesCallBack;

    KTImageView* iconView() const { return m_iconView; }
    QWidget* bgView() const { return m_bgView; }
    QLabel* headTLabel() const { return m_headTLabel; }
    QLabel* subTLabel() const { return m_subTLabel; }
    KTButton* heartBtn() const { return m_heartBtn; }
    KTLottieView* likeLotView() const { return m_likeLotView; }
    KTLottieView* dislikeLotView() const { return m_dislikeLotView; }
    QWidget* shadowView() const { return m_shadowView; }
    KOMenuCellBottomView* bottomView() const { return m_bottomView; }

    // Colours the first occurrence of the keyword in the name with the accent, found as the
    // search finds it (any case, any accents).
    void refreshTLabelForString(const QString& keyword);
    // The heart's action: plays the like (or, on a selected heart, the unlike) animation once,
    // then hands the heart to favoritesCallBack. The selected state follows the model only.
    void hearBtnClick();

    // The card's height on the current screen (the row is 20 higher).
    static int cardHeight();
    // The 1 x 1 grey (#E6E6E6) picture shown until a recipe's picture arrives.
    static QImage placeholderImage();
    // A hidden, non-looping like or unlike animation over a heart (the detail header's too), and
    // its one play: shown, played once, hidden again when it ends.
    static KTLottieView* heartAnimationView(const QString& name, QWidget* heart);
    static void playHeartAnimation(KTLottieView* view);
    // "烹饪时长：1小时30分钟"; empty for an empty time.
    static QString timeLine(const QString& totalTime);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showName();

    KOMenuModelPtr m_model;
    QMetaObject::Connection m_modelConnection;
    QWidget* m_shadowView = nullptr;
    QWidget* m_bgView = nullptr;
    KTImageView* m_iconView = nullptr;
    KOMenuCellBottomView* m_bottomView = nullptr;
    QLabel* m_headTLabel = nullptr;
    QLabel* m_subTLabel = nullptr;
    KTButton* m_heartBtn = nullptr;
    KTLottieView* m_likeLotView = nullptr;
    KTLottieView* m_dislikeLotView = nullptr;
    QString m_shownUrl;
    // The model's name as last put on the label: only a new name replaces the label's text, so
    // a favourite change keeps a search highlight.
    std::optional<QString> m_shownName;
    // The search keyword marked in the name, empty for none.
    QString m_keyword;
};
