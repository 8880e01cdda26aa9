#include "recipes/KOMenuTabCell.h"

#include "recipes/KOMenuCellBottomView.h"
#include "session/KODateText.h"

#include <KTButton.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>

#include <QLabel>

const QString KOMenuTabCell::ReuseIdentifier = QStringLiteral("KOMenuTabCell");

namespace {
QImage greyPlaceholder() {
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(QColor(230, 230, 230));
    return image;
}
} // namespace

KOMenuTabCell::KOMenuTabCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    m_bgView = new QWidget(contentView());
    m_bgView->setObjectName(QStringLiteral("menuCardView"));
    m_iconView = new KTImageView(m_bgView);
    m_iconView->setObjectName(QStringLiteral("menuCardPicture"));
    m_iconView->setContentMode(KTImageView::ScaleAspectFill);
    m_iconView->setCornerRadius(12);
    m_bottomView = new KOMenuCellBottomView(m_bgView);
    m_headTLabel = new QLabel(m_bottomView);
    m_headTLabel->setObjectName(QStringLiteral("menuCardName"));
    m_headTLabel->setFont(KTFont::medium(18));
    m_headTLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_subTLabel = new QLabel(m_bottomView);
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
    refresh();
}

int KOMenuTabCell::cardHeight() {
    return qRound(270.0 * KTPhoneProfile::current().width / 375.0);
}

QString KOMenuTabCell::timeLine(const QString& totalTime) {
    if (totalTime.isEmpty())
        return QString();
    return KOLocalized(QStringLiteral("烹饪时长：")) + KODateText::showTimeFromSecond(totalTime.toLongLong());
}

void KOMenuTabCell::setModel(const KOMenuModelPtr& model) {
    if (m_modelConnection)
        disconnect(m_modelConnection);
    m_model = model;
    if (m_model)
        m_modelConnection = connect(m_model.get(), &KOMenuModel::changed, this, [this]() { refresh(); });
    refresh();
}

void KOMenuTabCell::refresh() {
    if (!m_model) {
        m_iconView->setImage(greyPlaceholder());
        m_shownUrl.clear();
        m_headTLabel->clear();
        m_subTLabel->clear();
        m_heartBtn->setSelected(false);
        return;
    }
    if (m_shownUrl != m_model->app_pic_url || !m_iconView->hasImage()) {
        m_shownUrl = m_model->app_pic_url;
        m_iconView->setImage(greyPlaceholder());
        const QUrl url(m_model->app_pic_url);
        if (url.isValid() && !url.scheme().isEmpty())
            m_iconView->setUrl(url);
    }
    if (m_model->isMenu)
        m_headTLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_headTLabel->setText(m_model->name);
    m_subTLabel->setText(timeLine(m_model->total_time));
    m_heartBtn->setSelected(m_model->isFavorite());
}

void KOMenuTabCell::refreshTLabelForString(const QString& keyword) {
    const QString name = m_model ? m_model->name : QString();
    const int at = keyword.isEmpty() ? -1 : name.indexOf(keyword);
    if (at < 0) {
        m_headTLabel->setTextFormat(Qt::PlainText);
        m_headTLabel->setText(name);
        return;
    }
    m_headTLabel->setTextFormat(Qt::RichText);
    m_headTLabel->setText(name.left(at).toHtmlEscaped() + QStringLiteral("<span style=\"color:#FF3F00\">") +
                          name.mid(at, keyword.size()).toHtmlEscaped() + QStringLiteral("</span>") +
                          name.mid(at + keyword.size()).toHtmlEscaped());
}

void KOMenuTabCell::hearBtnClick() {
    if (favoritesCallBack)
        favoritesCallBack(m_heartBtn);
}

void KOMenuTabCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int cardW = qMax(0, w - 32);
    const int cardH = qMax(0, contentView()->height() - 20);
    m_bgView->setGeometry(16, 10, cardW, cardH);
    m_iconView->setGeometry(0, 0, cardW, cardH);
    m_bottomView->setGeometry(0, cardH - 78, cardW, 78);
    m_headTLabel->setGeometry(15, 10, cardW - 31, 26);
    m_subTLabel->setGeometry(15, 44, cardW - 60, 20);
    m_heartBtn->setGeometry(cardW - 46, 78 - 46, 30, 30);
}
