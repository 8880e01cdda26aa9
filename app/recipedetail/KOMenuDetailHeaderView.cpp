#include "recipedetail/KOMenuDetailHeaderView.h"

#include "recipedetail/KOMenuDetailViewModel.h"
#include "session/KODateText.h"

#include <KTButton.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTLocalization.h>

#include <QLabel>

KOMenuDetailHeaderView::KOMenuDetailHeaderView(QWidget* parent) : QWidget(parent) {
    m_picture = new KTImageView(this);
    m_picture->setObjectName(QStringLiteral("detailHeaderPicture"));
    m_picture->setContentMode(KTImageView::ScaleAspectFill);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("detailHeaderCard"));
    m_card->setStyleSheet(QStringLiteral("#detailHeaderCard { background: white; border-radius: 16px; }"));
    m_name = new QLabel(m_card);
    m_name->setObjectName(QStringLiteral("detailName"));
    m_name->setFont(KTFont::medium(22));
    m_name->setStyleSheet(QStringLiteral("color: #1F1F1F; background: transparent;"));
    m_name->setWordWrap(true);
    m_times = new QLabel(m_card);
    m_times->setObjectName(QStringLiteral("detailTimes"));
    m_times->setFont(KTFont::regular(14));
    m_times->setStyleSheet(QStringLiteral("color: #8A8A8A; background: transparent;"));
    m_heartView = new QWidget(m_card);
    m_heart = new KTButton(m_heartView);
    m_heart->setImageName(QStringLiteral("menu_detail_btn_collect_n"), KTButton::StateNormal);
    m_heart->setImageName(QStringLiteral("menu_detail_btn_collect_s"), KTButton::StateSelected);
    connect(m_heart, &QAbstractButton::clicked, this, [this]() {
        if (favoritesCallBack)
            favoritesCallBack(m_heart);
    });
    // Favourites are not offered on the detail card: the heart stays hidden.
    m_heartView->hide();
}

void KOMenuDetailHeaderView::setViewModel(KOMenuDetailViewModel* viewModel) {
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (m_viewModel) {
        connect(m_viewModel, &KOMenuDetailViewModel::headerChanged, this, [this]() { refresh(); });
        connect(m_viewModel, &KOMenuDetailViewModel::favoriteChanged, this, [this]() { refresh(); });
    }
    refresh();
}

void KOMenuDetailHeaderView::refresh() {
    if (!m_viewModel)
        return;
    m_name->setText(m_viewModel->name);
    QStringList parts;
    if (!m_viewModel->prepare_time.isEmpty())
        parts << KOLocalized(QStringLiteral("准备时间")) + QLatin1Char(' ') +
                     KODateText::showTimeFromSecond(m_viewModel->prepare_time.toLongLong());
    if (!m_viewModel->cookTime.isEmpty())
        parts << KOLocalized(QStringLiteral("烹饪时间")) + QLatin1Char(' ') +
                     KODateText::showTimeFromSecond(m_viewModel->cookTime.toLongLong());
    if (!m_viewModel->food_weight.isEmpty())
        parts << KTFormat::string(KOLocalized(QStringLiteral("%@人份")), {m_viewModel->food_weight});
    m_times->setText(parts.join(QStringLiteral("  ·  ")));
    m_heart->setSelected(m_viewModel->favoriteOn());
    if (!m_viewModel->headerImg.isEmpty() && m_viewModel->headerImg != m_shownUrl) {
        m_shownUrl = m_viewModel->headerImg;
        m_picture->setUrl(QUrl(m_viewModel->headerImg));
    }
}

void KOMenuDetailHeaderView::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int pictureH = w * 14 / 15;
    m_picture->setGeometry(0, 0, w, pictureH);
    m_card->setGeometry(0, pictureH - 24, w, height() - pictureH + 24);
    m_name->setGeometry(20, 24, w - 80, 64);
    m_times->setGeometry(20, 96, w - 40, 22);
    m_heartView->setGeometry(w - 56, 30, 30, 30);
    m_heart->setGeometry(0, 0, 30, 30);
}
