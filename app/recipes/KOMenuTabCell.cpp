/*
 * Draws one recipe as a picture card and keeps it in step with the model it was given. setModel()
 * moves the changed() connection to the new recipe, and refresh() then copies picture, name, time
 * and favourite state to the widgets, skipping the picture and the name when they have not
 * changed. showName() is the one place that writes a recipe's name; it depends on the label's
 * width and the current keyword, so a resize, a new name and a new keyword all run it. A keyword
 * has to be set after setModel(), which drops the old one.
 */
#include "recipes/KOMenuTabCell.h"

#include "recipes/KORecipeNameMatch.h"

#include "recipes/KOMenuCellBottomView.h"
#include "session/KODateText.h"
#include "widgets/KOElidingLabel.h"

#include <KTBoxView.h>
#include <KTButton.h>
#include <KTDrawing.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTJson.h>
#include <KTLocalization.h>
#include <KTLottieView.h>
#include <KTPhoneProfile.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <algorithm>

const QString KOMenuTabCell::ReuseIdentifier = QStringLiteral("KOMenuTabCell");

namespace {

constexpr double kMenuTabCellRadius = 12;
constexpr int kMenuTabCellStripHeight = 78;
constexpr double kMenuTabCellLotSize = 27.5;

} // namespace

KOMenuTabCell::KOMenuTabCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    auto* shadow = new KTBoxView(contentView());
    shadow->setBackgroundColor(Qt::white);
    shadow->setCornerRadius(kMenuTabCellRadius);
    m_shadowView = shadow;
    auto* card = new KTBoxView(contentView());
    card->setObjectName(QStringLiteral("menuCardView"));
    card->setBackgroundColor(Qt::white);
    card->setCornerRadius(kMenuTabCellRadius);
    m_bgView = card;
    m_iconView = new KTImageView(m_bgView);
    m_iconView->setObjectName(QStringLiteral("menuCardPicture"));
    m_iconView->setContentMode(KTImageView::ScaleToFill);
    m_iconView->setCornerRadius(kMenuTabCellRadius);
    m_bottomView = new KOMenuCellBottomView(m_bgView);
    m_headTLabel = new QLabel(m_bottomView);
    m_headTLabel->setObjectName(QStringLiteral("menuCardName"));
    m_headTLabel->setFont(KTFont::medium(18));
    m_headTLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_headTLabel->setTextFormat(Qt::PlainText);
    m_subTLabel = new KOElidingLabel(m_bottomView);
    m_subTLabel->setObjectName(QStringLiteral("menuCardTime"));
    m_subTLabel->setFont(KTFont::regular(14 * KTPhoneProfile::current().scale()));
    m_subTLabel->setStyleSheet(QStringLiteral("color: #D8DBE5; background: transparent;"));
    m_heartBtn = new KTButton(m_bottomView);
    m_heartBtn->setObjectName(QStringLiteral("menuCardHeart"));
    m_heartBtn->setImageName(QStringLiteral("menu_detail_btn_collect_n"), KTButton::StateNormal);
    m_heartBtn->setImageName(QStringLiteral("menu_detail_btn_collect_s"), KTButton::StateSelected);
    // The heart stays hidden on the card; its selected state still follows the recipe.
    m_heartBtn->hide();
    connect(m_heartBtn, &QAbstractButton::clicked, this, [this]() { hearBtnClick(); });
    // The animations are children of the heart, so they move with it and show nothing while it is
    // hidden.
    m_likeLotView = heartAnimationView(QStringLiteral("dianzan1"), m_heartBtn);
    m_dislikeLotView = heartAnimationView(QStringLiteral("quxiaodianzan1"), m_heartBtn);
    refresh();
}

QImage KOMenuTabCell::placeholderImage() {
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(QColor(230, 230, 230));
    return image;
}

KTLottieView* KOMenuTabCell::heartAnimationView(const QString& name, QWidget* heart) {
    auto* view = new KTLottieView(heart);
    view->setAnimationNamed(name);
    view->setLoops(false);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->hide();
    return view;
}

// The end callback may run after the view is gone, so it holds only a guarded pointer; raise()
// puts the animation above its siblings before it plays.
void KOMenuTabCell::playHeartAnimation(KTLottieView* view) {
    QPointer<KTLottieView> weak(view);
    view->show();
    view->raise();
    view->stop();
    view->play([weak](bool) {
        if (weak)
            weak->hide();
    });
}

// Scales from a layout 375 wide with a card 270 high: a screen 414 wide gives 298.08, rounded to
// 298.
int KOMenuTabCell::cardHeight() {
    return qRound(270.0 * KTPhoneProfile::current().width / 375.0);
}

QString KOMenuTabCell::timeLine(const QString& totalTime) {
    if (totalTime.isEmpty())
        return QString();
    // The text's leading number is taken as seconds, so "5400" stands for an hour and a half; a
    // non-empty text without one is shown as the time for 0 seconds.
    return KOLocalized(QStringLiteral("烹饪时长：")) +
           KODateText::showTimeFromSecond(KTJson::leadingInteger(totalTime).value_or(0));
}

void KOMenuTabCell::setModel(const KOMenuModelPtr& model) {
    // Without this a cell reused for another recipe would still refresh on changes of the old one.
    if (m_modelConnection)
        disconnect(m_modelConnection);
    m_model = model;
    // Forgetting the shown name makes refresh() write it again even when both recipes share a
    // name, which also clears a keyword left from the last use of the cell.
    m_shownName.reset();
    if (m_model)
        m_modelConnection = connect(m_model.get(), &KOMenuModel::changed, this, [this]() { refresh(); });
    refresh();
}

void KOMenuTabCell::refresh() {
    if (!m_model) {
        m_iconView->setImage(placeholderImage());
        m_shownUrl.clear();
        m_headTLabel->clear();
        m_shownName.reset();
        m_keyword.clear();
        m_subTLabel->clear();
        m_heartBtn->setSelected(false);
        return;
    }
    // The picture is loaded again only for a new address or when the view holds none, so a
    // favourite change does not send it back to grey.
    if (m_shownUrl != m_model->app_pic_url || !m_iconView->hasImage()) {
        m_shownUrl = m_model->app_pic_url;
        m_iconView->setImage(placeholderImage());
        const QUrl url(m_model->app_pic_url);
        if (url.isValid() && !url.scheme().isEmpty())
            m_iconView->setUrl(url);
    }
    if (m_model->isMenu)
        m_headTLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    if (m_shownName != m_model->name) {
        // A new name drops a search highlight of the old one.
        m_shownName = m_model->name;
        m_keyword.clear();
        showName();
    }
    m_subTLabel->setText(timeLine(m_model->total_time));
    m_heartBtn->setSelected(m_model->isFavorite());
}

void KOMenuTabCell::refreshTLabelForString(const QString& keyword) {
    m_keyword = keyword;
    showName();
}

void KOMenuTabCell::showName() {
    // Names come from the cloud and can be any length: what does not fit the strip gives way to
    // "…", and a search highlight marks the part of the keyword still shown. A name is text,
    // never markup.
    const QString name = m_model ? m_model->name : QString();
    const QString shown = QFontMetrics(m_headTLabel->font())
                              .elidedText(name, Qt::ElideRight, m_headTLabel->contentsRect().width());
    // Counts the characters of the name still shown, without the "…". If "Tomato soup" is cut to
    // "Tomato…", visible is 6: the keyword "soup" starts at 7 and gets no highlight, while "tomato
    // soup" is clipped to the range 0 to 6. A label too narrow for anything gives 0.
    const qsizetype visible = shown == name ? name.size() : std::max<qsizetype>(0, shown.size() - 1);
    const KORecipeNameMatch match = KORecipeNameMatch::first(name, m_keyword);
    const qsizetype at = match.start;
    const qsizetype end = std::min(visible, at + match.length);
    if (at < 0 || at >= end) {
        m_headTLabel->setTextFormat(Qt::PlainText);
        m_headTLabel->setText(shown);
        return;
    }
    // Positions were found in the raw name, so the text is cut first and each piece escaped
    // afterwards; escaping earlier would shift them, and a "<" in a name would otherwise be read
    // as markup.
    m_headTLabel->setTextFormat(Qt::RichText);
    m_headTLabel->setText(shown.left(at).toHtmlEscaped() + QStringLiteral("<span style=\"color:#FF3F00\">") +
                          shown.mid(at, end - at).toHtmlEscaped() + QStringLiteral("</span>") +
                          shown.mid(end).toHtmlEscaped());
}

void KOMenuTabCell::hearBtnClick() {
    playHeartAnimation(m_heartBtn->isSelected() ? m_dislikeLotView : m_likeLotView);
    if (favoritesCallBack)
        favoritesCallBack(m_heartBtn);
}

void KOMenuTabCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    // The card stands 16 from the sides with 10 above and below; the picture is as wide as the
    // screen and 350/375 of it high, its left edge on the card's, so the card crops its right
    // 32 points and whatever lies below the card.
    const int w = contentView()->width();
    const double screenW = KTPhoneProfile::current().width;
    const int cardW = qMax(0, w - 32);
    const int cardH = qMax(0, contentView()->height() - 20);
    m_shadowView->setGeometry(16, 10, cardW, cardH);
    m_bgView->setGeometry(16, 10, cardW, cardH);
    // Child widgets are clipped only to the card's rectangle, so the mask is what rounds the
    // cropped picture and the strip; it is in the card's own coordinates and has to follow each
    // new size.
    m_bgView->setMask(QRegion(
        KTDrawing::roundedPath(QRectF(0, 0, cardW, cardH), kMenuTabCellRadius).toFillPolygon().toPolygon()));
    m_iconView->setGeometry(0, 0, qRound(screenW), qRound(screenW * 350.0 / 375.0));
    m_bottomView->setGeometry(0, cardH - kMenuTabCellStripHeight, cardW, kMenuTabCellStripHeight);
    const int nameH = QFontMetrics(m_headTLabel->font()).height();
    const int timeH = QFontMetrics(m_subTLabel->font()).height();
    m_headTLabel->setGeometry(QRectF(15.5, 10, cardW - 15.5 - 16, nameH).toRect());
    m_subTLabel->setGeometry(QRectF(15.5, 10 + nameH + 10, cardW - 15.5 - 45, timeH).toRect());
    // Elision uses the label's width, so the name is fitted again once the geometry above is set;
    // the keyword is kept.
    showName();
    m_heartBtn->setGeometry(cardW - 16 - 30, kMenuTabCellStripHeight - 16 - 30, 30, 30);
    const QRectF lot((30 - kMenuTabCellLotSize) / 2, (30 - kMenuTabCellLotSize) / 2, kMenuTabCellLotSize,
                     kMenuTabCellLotSize);
    m_likeLotView->setGeometry(lot.toRect());
    m_dislikeLotView->setGeometry(lot.toRect());
}
