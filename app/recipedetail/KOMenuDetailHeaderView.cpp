/*
 * Draws the top of the recipe detail page: a picture with a white card below it, the recipe name,
 * a row of preparation time, cooking time and servings, and a heart that is kept hidden. The view
 * holds no recipe data of its own; setViewModel connects it to a KOMenuDetailViewModel, whose
 * signals make the show methods and the row's cells read the current values again. The row asks
 * this view for its cells through cellForItem, which copes with having no view model. Widgets are
 * created once in setupUI and get their frames in resizeEvent, which works from the view's actual
 * size.
 */
#include "recipedetail/KOMenuDetailHeaderView.h"

#include "recipedetail/KOMenuDetailViewModel.h"
#include "recipes/KOMenuTabCell.h"
#include "session/KODateText.h"
#include "widgets/KOElidingLabel.h"

#include <KTBoxView.h>
#include <KTButton.h>
#include <KTCollectionViewFlowLayout.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTJson.h>
#include <KTLocalization.h>
#include <KTLottieView.h>
#include <KTPhoneProfile.h>
#include <KTView.h>

#include <QFontMetrics>
#include <QLabel>

namespace {
constexpr int kDetailHeaderCardHeight = 194;
// Must stay taller than the card's corner radius of 24, since this strip squares off the card's
// lower corners.
constexpr int kDetailHeaderWhiteHeight = 60;
constexpr int kDetailHeaderInfoRowHeight = 102;
constexpr int kDetailHeaderHeartViewSize = 87;
constexpr int kDetailHeaderHeartSize = 80;

} // namespace

const QString KORecipeHeaderCollectionViewCell::ReuseIdentifier =
    QStringLiteral("KORecipeHeaderCollectionViewCell");

// The icon and caption share m_group so that they can be centred as one unit, while the value
// label sits directly on the content view and spans the cell.
KORecipeHeaderCollectionViewCell::KORecipeHeaderCollectionViewCell(QWidget* parent)
    : KTCollectionViewCell(ReuseIdentifier, parent) {
    m_group = new QWidget(contentView());
    m_imageView = new KTImageView(m_group);
    m_imageView->setObjectName(QStringLiteral("infoIcon"));
    m_imageView->setContentMode(KTImageView::ScaleAspectFit);
    m_topLabel = new QLabel(m_group);
    m_topLabel->setTextFormat(Qt::PlainText);
    m_topLabel->setObjectName(QStringLiteral("infoCaption"));
    m_topLabel->setFont(KTFont::medium(14));
    m_topLabel->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_topValueLabel = new QLabel(contentView());
    m_topValueLabel->setTextFormat(Qt::PlainText);
    m_topValueLabel->setObjectName(QStringLiteral("infoValue"));
    m_topValueLabel->setFont(KTFont::regular(14));
    m_topValueLabel->setStyleSheet(QStringLiteral("color: #AFB3C1; background: transparent;"));
    m_topValueLabel->setAlignment(Qt::AlignCenter);
}

// The caption's width is measured here, so this has to run again whenever the caption text
// changes, not just when the cell is resized.
void KORecipeHeaderCollectionViewCell::viewsLayout() {
    // Icon (15 x 15) and caption sit together as one 29-high group, 4 below the cell's top and
    // centred across it; the value is 29 high, 4 above the bottom, centred.
    const int w = contentView()->width();
    const int h = contentView()->height();
    const int captionW = QFontMetrics(m_topLabel->font()).horizontalAdvance(m_topLabel->text());
    const int groupW = 15 + 4 + captionW;
    // For a 114 x 70 cell with a 28-wide caption, the group is 15 + 4 + 28 = 47 wide and starts at
    // x = 33. It covers y 4 to 33, and the value starts at 70 - 4 - 29 = 37, leaving a gap of 4.
    m_group->setGeometry((w - groupW) / 2, 4, groupW, 29);
    m_imageView->setGeometry(0, (29 - 15) / 2, 15, 15);
    m_topLabel->setGeometry(19, 0, captionW, 29);
    m_topValueLabel->setGeometry(0, h - 4 - 29, w, 29);
}

void KORecipeHeaderCollectionViewCell::resizeEvent(QResizeEvent* event) {
    KTCollectionViewCell::resizeEvent(event);
    contentView()->setGeometry(rect());
    viewsLayout();
}

// Order matters: createSignals writes to the label, heart and picture that setupUI creates.
KOMenuDetailHeaderView::KOMenuDetailHeaderView(QWidget* parent) : QWidget(parent) {
    setupUI();
    createSignals();
}

void KOMenuDetailHeaderView::setupUI() {
    const double screenW = KTPhoneProfile::current().width;
    m_headerImageView = new KTImageView(this);
    m_headerImageView->setObjectName(QStringLiteral("detailHeaderPicture"));
    m_headerImageView->setContentMode(KTImageView::ScaleToFill);
    m_headerImageView->setImage(KOMenuTabCell::placeholderImage());

    // Later siblings are stacked on top in Qt, so creation order puts the card over the picture,
    // the white strip over the card, and the name and info row over both.
    m_bottomView = new KTBoxView(this);
    m_bottomView->setObjectName(QStringLiteral("detailHeaderCard"));
    m_bottomView->setBackgroundColor(Qt::white);
    m_bottomView->setCornerRadius(24);
    m_whiteView = new QWidget(this);
    KTView::setBackgroundColor(m_whiteView, Qt::white);

    // The cloud's name may be longer than a line (a Spanish one often is): it ends in "…".
    m_nameLb = new KOElidingLabel(this);
    m_nameLb->setObjectName(QStringLiteral("detailName"));
    m_nameLb->setFont(KTFont::medium(24));
    m_nameLb->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    // Plain text keeps any markup characters in a recipe name visible as typed instead of being
    // rendered.
    m_nameLb->setTextFormat(Qt::PlainText);

    auto* layout = new KTCollectionViewFlowLayout;
    layout->setScrollDirection(KTCollectionViewFlowLayout::ScrollDirectionVertical);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setSectionInset(QMarginsF(16, 0, 16, 40));
    // Three cells share the width left by the two 16 insets: at 375 that is 343 / 3, about 114.33.
    // Taking off 0.0001 keeps the sum just under the available width, so rounding cannot push the
    // third cell onto a second line. The width comes from the phone profile at construction and is
    // not recomputed on resize.
    layout->setItemSize(QSizeF((screenW - 32) / 3 - 0.0001, 70));
    m_collectionView = new KTCollectionView(layout, this);
    m_collectionView->setObjectName(QStringLiteral("detailInfoRow"));
    m_collectionView->setBackgroundColor(Qt::transparent);
    // A 70-high cell plus the bottom inset of 40 makes 110, more than the row's height of 102, so
    // the row would otherwise be able to scroll.
    m_collectionView->setScrollEnabled(false);
    m_collectionView->registerCell(KORecipeHeaderCollectionViewCell::ReuseIdentifier,
                                   [] { return new KORecipeHeaderCollectionViewCell; });
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);

    m_heartView = new QWidget(this);
    m_heartView->setObjectName(QStringLiteral("detailHeartView"));
    m_heartBtn = new KTButton(m_heartView);
    m_heartBtn->setObjectName(QStringLiteral("detailHeart"));
    m_heartBtn->setImageName(QStringLiteral("menu_btn_collect_n"), KTButton::StateNormal);
    m_heartBtn->setImageName(QStringLiteral("menu_btn_collect_s"), KTButton::StateSelected);
    connect(m_heartBtn, &QAbstractButton::clicked, this, [this]() { hearBtnClick(); });
    // Favourites are not offered on the detail card: the heart stays hidden.
    m_heartBtn->hide();
    m_likeLotView = KOMenuTabCell::heartAnimationView(QStringLiteral("dianzan1"), m_heartBtn);
    m_dislikeLotView = KOMenuTabCell::heartAnimationView(QStringLiteral("quxiaodianzan1"), m_heartBtn);
}

// Connects nothing; it puts the widgets into their state for no view model: an empty name, an
// unselected heart and the placeholder picture left as it is.
void KOMenuDetailHeaderView::createSignals() {
    showName();
    showFavorite();
    showPicture();
}

// Passing the current view model again does nothing, which avoids duplicate connections. Passing
// null empties the name and unselects the heart, but the last picture stays, because showPicture
// ignores an empty address.
void KOMenuDetailHeaderView::setViewModel(KOMenuDetailViewModel* viewModel) {
    if (viewModel == m_viewModel)
        return;
    // All connections below use this view as their context object, so this one call removes them
    // together and the old view model can no longer refresh the header.
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (m_viewModel) {
        connect(m_viewModel, &KOMenuDetailViewModel::headerChanged, this, [this]() {
            showName();
            showPicture();
            // The detail brings the real times and servings; the opener's values were only a
            // first guess, so the info row reads them again.
            m_collectionView->reloadData();
        });
        connect(m_viewModel, &KOMenuDetailViewModel::favoriteChanged, this, [this]() { showFavorite(); });
        // A picked weight or doneness may start a programme of another length: the cooking time
        // follows it, so the row never reads a time the oven will not keep.
        connect(m_viewModel, &KOMenuDetailViewModel::choiceChanged, this,
                [this]() { m_collectionView->reloadData(); });
        m_collectionView->reloadData();
    }
    showName();
    showFavorite();
    showPicture();
}

void KOMenuDetailHeaderView::showName() {
    m_nameLb->setText(m_viewModel ? m_viewModel->name : QString());
}

void KOMenuDetailHeaderView::showFavorite() {
    // The flag is text: "1" selects the heart, and any other value, or no view model, leaves it
    // unselected.
    m_heartBtn->setSelected(m_viewModel && m_viewModel->isFavorite() == QLatin1String("1"));
}

void KOMenuDetailHeaderView::showPicture() {
    const QString url = m_viewModel ? m_viewModel->headerImg : QString();
    if (url.isEmpty() || url == m_shownUrl)
        return;
    // Remembered before the address is checked, so repeated headerChanged signals neither reload
    // the same picture nor set the placeholder again for the same unusable address.
    m_shownUrl = url;
    const QUrl parsed(url);
    // A relative address such as "img/a.png" parses as valid but has no scheme to load it by, so
    // it gets the placeholder too.
    if (!parsed.isValid() || parsed.scheme().isEmpty()) {
        m_headerImageView->setImage(KOMenuTabCell::placeholderImage());
        return;
    }
    m_headerImageView->setUrl(parsed);
}

KTCollectionViewCell* KOMenuDetailHeaderView::cellForItem(KTCollectionView* collectionView,
                                                          const KTIndexPath& indexPath) {
    // The cast relies on the factory registered under this identifier in setupUI, which creates
    // this cell type.
    auto* cell = static_cast<KORecipeHeaderCollectionViewCell*>(
        collectionView->dequeueReusableCell(KORecipeHeaderCollectionViewCell::ReuseIdentifier));
    const KOMenuDetailViewModel* vm = m_viewModel;
    switch (indexPath.item()) {
    case 0:
        cell->imageView()->setImageName(QStringLiteral("menu_icon_prepare"));
        cell->topLabel()->setText(KOLocalized(QStringLiteral("准备")));
        // The preparation time is text; when no integer can be read from it, or there is no view
        // model, 0 seconds is shown.
        cell->topValueLabel()->setText(
            KODateText::showTimeFromSecond(vm ? KTJson::leadingInteger(vm->prepare_time).value_or(0) : 0));
        break;
    case 1:
        cell->imageView()->setImageName(QStringLiteral("menu_icon_cook"));
        cell->topLabel()->setText(KOLocalized(QStringLiteral("烹饪")));
        cell->topValueLabel()->setText(KODateText::showTimeFromSecond(vm ? vm->shownCookSeconds() : 0));
        break;
    default: {
        cell->imageView()->setImageName(QStringLiteral("menu_icon_serves"));
        cell->topLabel()->setText(KOLocalized(QStringLiteral("份量")));
        // Without a serving count the value reads "--人份" rather than a bare unit.
        const QString weight = vm && !vm->food_weight.isEmpty() ? vm->food_weight : QStringLiteral("--");
        cell->topValueLabel()->setText(KTFormat::string(KOLocalized(QStringLiteral("%@人份")), {weight}));
        break;
    }
    }
    // A reused cell may keep its size and so get no resize event, yet its caption has just
    // changed; without this call the group would keep the previous caption's width.
    cell->viewsLayout();
    return cell;
}

// The animation is picked before the state flips: a selected heart plays the dislike one. The
// callback then receives the button already in its new state. The view model is not written here,
// so a later showFavorite sets the heart back to whatever the view model holds.
void KOMenuDetailHeaderView::hearBtnClick() {
    KOMenuTabCell::playHeartAnimation(m_heartBtn->isSelected() ? m_dislikeLotView : m_likeLotView);
    m_heartBtn->setSelected(!m_heartBtn->isSelected());
    if (favoritesCallBack)
        favoritesCallBack(m_heartBtn);
}

void KOMenuDetailHeaderView::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int h = height();
    const double scale = KTPhoneProfile::current().width / 375.0;
    // Keeps the picture at 15:14, in whole pixels: a width of 375 gives 350, and 414 gives 386.
    const int pictureH = w * 14 / 15;
    m_headerImageView->setGeometry(0, 0, w, pictureH);
    // The card and strip are measured from the bottom edge, while the name and info row follow the
    // picture from the top, so the view's height decides how far the card overlaps the picture. At
    // 375 x 520 the card starts at 326, 24 above the picture's lower edge.
    m_bottomView->setGeometry(0, h - kDetailHeaderCardHeight, w, kDetailHeaderCardHeight);
    m_whiteView->setGeometry(0, h - kDetailHeaderWhiteHeight, w, kDetailHeaderWhiteHeight);
    const int nameH = QFontMetrics(m_nameLb->font()).height();
    m_nameLb->setGeometry(16, pictureH + 16, w - 32, nameH);
    m_collectionView->setGeometry(0, pictureH + 16 + nameH + 16, w, kDetailHeaderInfoRowHeight);
    const double cardTop = h - kDetailHeaderCardHeight;
    // The heart is centred vertically on the card's top edge, and its right margin scales with the
    // phone's width. At 375 x 520 on a 375-wide phone, x is 271.5, rounded to 272, and y is 326 -
    // 43.5 = 282.5, rounded to 283.
    m_heartView->setGeometry(qRound(w - 16.5 * scale - kDetailHeaderHeartViewSize),
                             qRound(cardTop - kDetailHeaderHeartViewSize / 2.0), kDetailHeaderHeartViewSize,
                             kDetailHeaderHeartViewSize);
    // Integer division makes this 3, so the button has 3 free pixels at the left and top and 4 at
    // the right and bottom.
    const int inset = (kDetailHeaderHeartViewSize - kDetailHeaderHeartSize) / 2;
    m_heartBtn->setGeometry(inset, inset, kDetailHeaderHeartSize, kDetailHeaderHeartSize);
    m_likeLotView->setGeometry(0, 0, kDetailHeaderHeartSize, kDetailHeaderHeartSize);
    m_dislikeLotView->setGeometry(0, 0, kDetailHeaderHeartSize, kDetailHeaderHeartSize);
    m_heartView->raise();
}
