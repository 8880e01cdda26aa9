#pragma once

#include <KTBoxView.h>
#include <KTCollectionView.h>
#include <KTCollectionViewCell.h>

#include <QPointer>
#include <QWidget>
#include <functional>

class KOMenuDetailViewModel;
class KTButton;
class KTImageView;
class KTLottieView;
class QLabel;

// One cell of the header's info row: a small icon with its caption, and the value below.
class KORecipeHeaderCollectionViewCell : public KTCollectionViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // the class name
    explicit KORecipeHeaderCollectionViewCell(QWidget* parent = nullptr);

    KTImageView* imageView() const { return m_imageView; }
    QLabel* topLabel() const { return m_topLabel; }
    QLabel* topValueLabel() const { return m_topValueLabel; }
    // Lays the icon and caption out as one group centred in the cell.
    void viewsLayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_group = nullptr;
    KTImageView* m_imageView = nullptr;
    QLabel* m_topLabel = nullptr;
    QLabel* m_topValueLabel = nullptr;
};

// The detail table's header: the recipe picture, a white card with rounded top corners over its
// lower edge, the name, and an info row with the preparation time, the cooking time and the
// servings. The favourite heart is built (with its like and unlike animations) and follows the
// recipe's favourite state, but stays hidden.
class KOMenuDetailHeaderView : public QWidget,
                               public KTCollectionViewDataSource,
                               public KTCollectionViewDelegate {
    Q_OBJECT
public:
    explicit KOMenuDetailHeaderView(QWidget* parent = nullptr);

    void setViewModel(KOMenuDetailViewModel* viewModel);
    KOMenuDetailViewModel* viewModel() const { return m_viewModel; }
    std::function<void(KTButton*)> favoritesCallBack;

    KTImageView* headerImageView() const { return m_headerImageView; }
    QWidget* bottomView() const { return m_bottomView; }
    QWidget* whiteView() const { return m_whiteView; }
    QLabel* nameLb() const { return m_nameLb; }
    KTCollectionView* collectionView() const { return m_collectionView; }
    QWidget* heartView() const { return m_heartView; }
    KTButton* heartBtn() const { return m_heartBtn; }
    KTLottieView* likeLotView() const { return m_likeLotView; }
    KTLottieView* dislikeLotView() const { return m_dislikeLotView; }

    // The heart's action: plays the like (unselected heart) or unlike animation once, toggles
    // the heart at once and hands it to favoritesCallBack.
    void hearBtnClick();

    // The header's height for a screen width: the picture (14/15 of the width) and the card.
    static int headerHeightForWidth(int width) { return width * 14 / 15 + 170; }

    // KTCollectionViewDataSource / KTCollectionViewDelegate (the info row)
    int numberOfItems(KTCollectionView*, int) override { return 3; }
    KTCollectionViewCell* cellForItem(KTCollectionView* collectionView,
                                      const KTIndexPath& indexPath) override;
    bool shouldSelectItem(KTCollectionView*, const KTIndexPath&) override { return false; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUI();
    void createSignals();
    void showName();
    void showFavorite();
    void showPicture();

    QPointer<KOMenuDetailViewModel> m_viewModel;
    KTImageView* m_headerImageView = nullptr;
    KTBoxView* m_bottomView = nullptr;
    QWidget* m_whiteView = nullptr;
    QLabel* m_nameLb = nullptr;
    KTCollectionView* m_collectionView = nullptr;
    QWidget* m_heartView = nullptr;
    KTButton* m_heartBtn = nullptr;
    KTLottieView* m_likeLotView = nullptr;
    KTLottieView* m_dislikeLotView = nullptr;
    QString m_shownUrl;
};
