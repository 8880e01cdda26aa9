#include "recipes/KOCollectController.h"

#include "recipes/KOMenuViewModel.h"
#include "session/KOUserInfo.h"
#include "widgets/KOChooseView.h"
#include "widgets/KORefreshAutoNormalFooter.h"
#include "widgets/KORefreshNormalHeader.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTAnimator.h>
#include <KTButton.h>
#include <KTFont.h>
#include <KTImage.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTNavigationBar.h>
#include <KTNavigationController.h>
#include <KTNavigationItem.h>
#include <KTScreenEdgePanGestureRecognizer.h>
#include <KTView.h>
#include <KTWindow.h>

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kCollectGroupedBackground(242, 242, 247);
const QColor kCollectAccent(255, 63, 0);
constexpr int kCollectRowHeight = 96;
constexpr int kCollectPictureWidth = 103;
constexpr qint64 kCollectEditSlideMs = 250;

// The swipe action of a favourite row: the cell restyles it (KOCollectCell::resetSwipView).
class KOCollectSwipeButton : public KTButton {
public:
    using KTButton::KTButton;
    QSize sizeHint() const override { return m_hint; }
    QSize m_hint{80, kCollectRowHeight};
};
} // namespace

const QString KOCollectCell::ReuseIdentifier = QStringLiteral("KOCollectCell");

KOCollectCell::KOCollectCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::transparent);
    m_card = new QWidget(contentView());
    m_card->setObjectName(QStringLiteral("collectCard"));
    m_card->setStyleSheet(QStringLiteral("#collectCard { background: white; border-radius: 12px; }"));
    m_image = new KTImageView(contentView());
    m_image->setContentMode(KTImageView::Center);
    KTView::setBackgroundColor(m_image, QColor(222, 222, 222));
    // Rounded on the left only: the card's own corners; the picture meets the text square.
    QPainterPath path;
    const double r = 12;
    path.moveTo(r, 0);
    path.lineTo(kCollectPictureWidth, 0);
    path.lineTo(kCollectPictureWidth, kCollectRowHeight);
    path.lineTo(r, kCollectRowHeight);
    path.arcTo(0, kCollectRowHeight - 2 * r, 2 * r, 2 * r, 270, -90);
    path.lineTo(0, r);
    path.arcTo(0, 0, 2 * r, 2 * r, 180, -90);
    path.closeSubpath();
    m_image->setMask(QRegion(path.toFillPolygon().toPolygon()));
    m_title = new QLabel(contentView());
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 16));
    m_title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_time = new QLabel(contentView());
    m_time->setTextFormat(Qt::PlainText);
    m_time->setFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 14));
    m_time->setStyleSheet(QStringLiteral("color: rgb(175, 179, 193); background: transparent;"));
    contentView()->installEventFilter(this);
}

void KOCollectCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    layoutRow();
}

bool KOCollectCell::eventFilter(QObject* watched, QEvent* event) {
    // Editing narrows the content without resizing the cell: the row follows its content view.
    if (watched == contentView() && event->type() == QEvent::Resize)
        layoutRow();
    return KTTableViewCell::eventFilter(watched, event);
}

void KOCollectCell::layoutRow() {
    const int w = contentView()->width();
    m_card->setGeometry(16, 0, qMax(0, w - 32), contentView()->height());
    m_image->setGeometry(15, 0, kCollectPictureWidth, kCollectRowHeight);
    const int textX = 15 + kCollectPictureWidth + 16;
    const int textW = qMax(0, w - 16 - textX);
    // The design's 16-point row holds the Chinese name; grown about its middle to the font's line so
    // a name's letters keep their tops and feet.
    m_title->setGeometry(KTFont::singleLineRect(m_title->font(), QRect(textX, 25, textW, 16)));
    m_time->setGeometry(textX, 25 + 16 + 16, textW, m_time->fontMetrics().height());
}

QString KOCollectCell::editMarkImageName() const {
    if (!isEditing())
        return QString();
    return isSelected() ? QStringLiteral("mine_records_select_s") : QStringLiteral("mine_records_select_n");
}

void KOCollectCell::paintEvent(QPaintEvent*) {
    // A clear row: the card is the only background. In editing the app's own 20-point mark sits
    // where the table leaves room for it, and follows the selection at once.
    const QString mark = editMarkImageName();
    if (mark.isEmpty())
        return;
    QPainter p(this);
    const QSize size(EditMarkSize, EditMarkSize);
    const QRect at(qRound(EditingInset / 2.0 - EditMarkSize / 2.0 - swipeOffset()),
                   (height() - EditMarkSize) / 2, EditMarkSize, EditMarkSize);
    p.drawPixmap(at, KTImage::named(mark, size));
}

void KOCollectCell::resetSwipView(KTButton* button, int height) {
    if (!button)
        return;
    const QSize size(qRound(0.9375 * height), height);
    if (auto* swipe = dynamic_cast<KOCollectSwipeButton*>(button))
        swipe->m_hint = size;
    button->setGeometry(0, 0, size.width(), size.height());
    // The picture is the whole button; the action's placeholder title stays invisible over it.
    button->setImageName(QStringLiteral("mine_records__delete"));
    button->setImageSize(size);
    button->setTitleColor(Qt::transparent);
}

KOCollectController::KOCollectController(KORequestSender* sender, QObject* parent)
    : KTViewController(parent), m_viewModel(sender) {}

KOCollectController::~KOCollectController() {
    KTNotificationCenter::defaultCenter().removeObserver(m_token);
    // The bar lives on the key window, not in the page's view: it goes with the page.
    delete m_chooseView.data();
}

QString KOCollectController::deviceId() const {
    const KOOvenDeviceModelPtr device = KOUserInfo::userInfo()->deviceModel();
    return device ? device->did() : QString();
}

void KOCollectController::viewDidLoad() {
    QPointer<KOCollectController> weak(this);
    KTView::setBackgroundColor(view(), kCollectGroupedBackground);

    // The back button carries the page title; in edit mode only the title stays.
    m_backBtn = new KTButton;
    m_backBtn->setObjectName(QStringLiteral("collectBack"));
    m_backBtn->setImageName(QStringLiteral("common_btn_back_black"));
    m_backBtn->setTitle(KOLocalized(QStringLiteral("我的收藏")));
    m_backBtn->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 24));
    m_backBtn->setTitleColor(Qt::black);
    m_backBtn->setTitleColor(Qt::black, KTButton::StateDisabled);
    m_backBtn->setTitleInsets(QMargins(-18, 0, 0, 0));
    m_backBtn->setContentAlignment(KTButton::ContentLeft);
    // 82 points wide; a widget clips what it draws, so the title that runs past it widens it.
    const int titleWidth = QFontMetrics(m_backBtn->titleFont()).horizontalAdvance(m_backBtn->title());
    m_backBtn->setFixedSize(qMax(82, 24 - 18 + titleWidth + 2), 44);
    connect(m_backBtn, &KTButton::touchUpInside, this, [this]() { back(); });
    navigationItem()->setHidesBackButton(true);
    navigationItem()->setLeftBarWidget(m_backBtn);
    setBackControl(m_backBtn);

    m_editBtn = new KTButton;
    m_editBtn->setObjectName(QStringLiteral("collectEdit"));
    m_editBtn->setTitle(KOLocalized(QStringLiteral("编辑")));
    m_editBtn->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 18));
    m_editBtn->setTitleColor(kCollectAccent);
    m_editBtn->setTitleColor(QColor(229, 229, 229), KTButton::StateDisabled);
    m_editBtn->setContentAlignment(KTButton::ContentRight);
    fitEditButton();
    m_editBtn->hide();
    connect(m_editBtn, &KTButton::touchUpInside, this,
            [this]() { toggleEditing(!m_tableView->isEditing()); });
    navigationItem()->setRightBarWidget(m_editBtn);

    m_tableView = new KTTableView(KTTableView::StyleGrouped, view());
    m_tableView->setObjectName(QStringLiteral("collectTable"));
    m_tableView->setEstimatedRowHeight(kCollectRowHeight);
    m_tableView->setSeparatorHidden(true);
    m_tableView->setBackgroundColor(kCollectGroupedBackground);
    m_tableView->registerCell(KOCollectCell::ReuseIdentifier, []() { return new KOCollectCell; });
    m_tableView->setAllowsMultipleSelectionDuringEditing(true);

    // The select-all bar waits below the key window and slides up in edit mode.
    m_chooseView = new KOChooseView;
    if (auto* window = qobject_cast<KTWindow*>(KOWindowCate::KO_KeyWindow()))
        window->addOverlay(m_chooseView, KTWindow::OverlayKeepGeometry);
    else
        m_chooseView->setParent(view());
    m_chooseView->setGeometry(chooseViewFrame(false));
    m_chooseView->show();

    m_token = KTNotificationCenter::defaultCenter().addObserver(
        KOFavoriteListNotification, this, [weak](const KTNotification&) {
            if (weak)
                weak->collectListRequestWithFirstLoad(true);
        });
    m_header = KORefreshNormalHeader::headerWithRefreshingBlock(
        [weak]() {
            if (weak)
                weak->collectListRequestWithFirstLoad(true);
        },
        QStringLiteral("favourites"));
    m_header->attachToScrollView(m_tableView);
    m_footer = KORefreshAutoNormalFooter::footerWithRefreshingBlock([weak]() {
        if (weak)
            weak->collectListRequestWithFirstLoad(false);
    });
    m_footer->attachToTableView(m_tableView);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    connect(m_chooseView->chooseBtn(), &KTButton::touchUpInside, this, [this]() {
        toggleTableViewCellAllSelected(!m_chooseView->chooseBtn()->isSelected());
        storeTableSelection();
    });
    connect(m_chooseView->commitBtn(), &KTButton::touchUpInside, this, [this]() { commitDeletion(); });
    KOView::ex_prepareToShow(m_tableView);

    m_bag +=
        m_viewModel.collectListCommand().values().subscribe([weak](const KOCollectViewModel::Page& page) {
            if (weak)
                weak->pageArrived(page);
        });
    auto failed = [weak](const KTError& error) {
        if (weak)
            weak->requestFailed(error);
    };
    m_bag += m_viewModel.collectListCommand().errors().subscribe(failed);
    m_bag += m_viewModel.deleteCollectListCommand().errors().subscribe(failed);
    m_bag += m_viewModel.listEmpty().subscribe([weak](const bool& empty) {
        if (!weak)
            return;
        weak->m_footer->setVisible(!empty);
        if (empty) {
            KOView::showBlankWithMessage(weak->m_tableView,
                                         KOLocalized(QStringLiteral("没有收藏记录，快去收藏吧~")));
            weak->toggleEditing(false);
        } else {
            KOView::hideBlank(weak->m_tableView);
        }
        weak->m_editBtn->setVisible(!empty);
    });
    m_bag += m_viewModel.deleteCollectListCommand().values().subscribe(
        [weak](const KOCollectViewModel::Removal& removal) {
            if (weak)
                weak->removalArrived(removal);
        });
    KPTipsUtil::showHUDWithMessage(QString(), view());
    collectListRequestWithFirstLoad(true);
    viewDidLayoutSubviews();
}

void KOCollectController::viewWillAppear(bool) {
    // The bar takes the page's grouped colour without its hairline only while this page is on
    // top: the bar is the whole stack's.
    if (KTNavigationController* nav = navigationController()) {
        if (nav->navigationBar()->barTintColor() != kCollectGroupedBackground)
            m_previousBarTint = nav->navigationBar()->barTintColor();
        nav->navigationBar()->setShadowHidden(true);
        nav->navigationBar()->setBarTintColor(kCollectGroupedBackground);
    }
}

void KOCollectController::viewWillDisappear(bool) {
    if (KTNavigationController* nav = navigationController()) {
        KTNavigationBar* bar = nav->navigationBar();
        bar->setShadowHidden(false);
        if (m_previousBarTint.isValid())
            bar->setBarTintColor(m_previousBarTint);
        bar->setTintColor(Qt::black);
    }
    if (m_chooseView) {
        KTAnimator::stopAll(m_chooseView);
        m_chooseView->setGeometry(chooseViewFrame(false));
    }
}

QRect KOCollectController::chooseViewFrame(bool shown) {
    QWidget* host = m_chooseView ? m_chooseView->parentWidget() : nullptr;
    const QSize area = host ? host->size() : view()->size();
    const int h = m_chooseView ? m_chooseView->barHeight() : 0;
    return QRect(0, shown ? area.height() - h : area.height(), area.width(), h);
}

QRect KOCollectController::tableFrame(bool editing) {
    return QRect(0, 0, view()->width(), view()->height() - (editing ? 20 : 0));
}

void KOCollectController::viewDidLayoutSubviews() {
    if (!m_tableView)
        return;
    const bool editing = m_tableView->isEditing();
    // Only a slide owns the frames: the list's fade-in as its first page arrives must not keep it at
    // the size it had before the page took the window's.
    if (!KTAnimator::isAnimating(m_tableView, "geometry"))
        m_tableView->setGeometry(tableFrame(editing));
    if (m_chooseView && !KTAnimator::isAnimating(m_chooseView, "geometry"))
        m_chooseView->setGeometry(chooseViewFrame(editing));
}

void KOCollectController::back() {
    if (KTNavigationController* nav = navigationController())
        nav->popViewController(true);
}

void KOCollectController::pageArrived(const KOCollectViewModel::Page& page) {
    KOView::ex_makeViewVisible(m_tableView);
    KPTipsUtil::hideHUDWithView(view());
    if (page.valid && page.noMore)
        m_footer->endRefreshingWithNoMoreData();
    else
        m_footer->endRefreshing();
    m_header->endRefreshing();
    m_tableView->reloadData();
    if (m_tableView->isEditing() && m_chooseView->chooseBtn()->isSelected()) {
        // Rows of a newly loaded page join a select-all.
        toggleTableViewCellAllSelected(true);
    } else if (m_tableView->isEditing()) {
        // The reload moved rows: the marks follow the stored favourites, not the old row numbers.
        for (const KTIndexPath& p : m_tableView->indexPathsForSelectedRows())
            m_tableView->deselectRow(p);
        selectIndexPathsForSelectedRows();
        updateChooseViewStatus();
    } else {
        m_selectedRecipeIds.clear();
    }
}

void KOCollectController::requestFailed(const KTError& error) {
    KPTipsUtil::showTips(KOLocalized(error.domain), view());
    // As on the recipes tab: a header or footer left spinning after a failure would never load
    // again, so no further pull would be possible.
    m_header->endRefreshing();
    m_footer->endRefreshing();
}

void KOCollectController::removalArrived(const KOCollectViewModel::Removal& removal) {
    // Matched by id against the list as it is now: a refresh since the tap may have moved them.
    QList<KTIndexPath> rows;
    if (removal.all) {
        for (int i = 0; i < m_viewModel.collectList().size(); ++i)
            rows << KTIndexPath(i, 0);
    } else {
        rows = m_viewModel.indexPathsOf(removal.ids);
    }
    if (KOCollectControllerDelegate* delegate = m_delegate.get())
        delegate->deleteCollect(m_tableView, m_viewModel.collectList(), rows);
    // The removed favourites' marks went with their rows; favourites still marked stay chosen.
    storeTableSelection();
    updateChooseViewStatus();
    QVariantMap info;
    if (!removal.all)
        info.insert(QStringLiteral("object"), removal.ids);
    KTNotificationCenter::defaultCenter().post(CollectListEmptyNotification, nullptr, info);
}

void KOCollectController::collectListRequestWithFirstLoad(bool firstLoad) {
    m_viewModel.collectListCommand().execute({firstLoad, deviceId()});
}

void KOCollectController::collectListDeleteRequestWithIndexPaths(
    const std::optional<QList<KTIndexPath>>& paths) {
    if (!paths) {
        collectListDeleteRequestWithRecipeIds(std::nullopt);
        return;
    }
    collectListDeleteRequestWithRecipeIds(m_viewModel.recipeIdsAt(*paths));
}

void KOCollectController::collectListDeleteRequestWithRecipeIds(const std::optional<QStringList>& ids) {
    m_viewModel.deleteCollectListCommand().execute({deviceId(), ids});
}

QList<KTIndexPath> KOCollectController::indexPathsForSelectedRows() const {
    return m_viewModel.indexPathsOf(m_selectedRecipeIds);
}

void KOCollectController::storeTableSelection() {
    m_selectedRecipeIds = m_viewModel.recipeIdsAt(m_tableView->indexPathsForSelectedRows());
}

KTTableViewCell* KOCollectController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell = static_cast<KOCollectCell*>(table->dequeueReusableCell(KOCollectCell::ReuseIdentifier));
    const KOCollectModelPtr m = m_viewModel.collectList().value(indexPath.section);
    if (m) {
        cell->titleLabel()->setText(m->name);
        cell->timeLabel()->setText(m->createTime);
        cell->imageView()->setUrl(QUrl(m->img));
    }
    return cell;
}

void KOCollectController::fitEditButton() {
    // 44 points square, as the bar's buttons are; a word longer than the Chinese one widens it so
    // its title is drawn whole (the bar lays it out from its right edge).
    const int titleWidth = QFontMetrics(m_editBtn->titleFont()).horizontalAdvance(m_editBtn->title());
    m_editBtn->setFixedSize(qMax(44, titleWidth + 2), 44);
}

void KOCollectController::toggleEditing(bool editing) {
    if (!m_tableView)
        return;
    m_tableView->closeSwipe(false);
    m_tableView->setEditing(editing, true);
    // Nothing leaves the page while favourites are being picked: no back button, no swipe back.
    if (KTNavigationController* nav = navigationController()) {
        if (auto* pop = nav->interactivePopGestureRecognizer())
            pop->setEnabled(!editing);
        nav->navigationBar()->setTintColor(editing ? QColor(Qt::transparent) : kCollectAccent);
    }
    m_backBtn->setEnabled(!editing);
    // Escape leaves the edit mode, as "完成" does; once out of it, the next one leaves the page.
    setBackAction(editing ? std::function<void()>([this]() { toggleEditing(false); })
                          : std::function<void()>());
    // The arrow goes clear in place, so the title does not move.
    const QPixmap arrow = KTImage::named(QStringLiteral("common_btn_back_black"));
    if (editing) {
        QPixmap clear(arrow.size());
        clear.setDevicePixelRatio(arrow.devicePixelRatio());
        clear.fill(Qt::transparent);
        m_backBtn->setImage(clear);
    } else {
        m_backBtn->setImage(arrow);
    }
    m_editBtn->setTitle(editing ? KOLocalized(QStringLiteral("完成")) : KOLocalized(QStringLiteral("编辑")));
    fitEditButton();
    if (editing)
        selectIndexPathsForSelectedRows();
    updateChooseViewStatus();
    KTAnimator::geometry(m_tableView, tableFrame(editing), kCollectEditSlideMs);
    if (m_chooseView)
        KTAnimator::geometry(m_chooseView, chooseViewFrame(editing), kCollectEditSlideMs);
}

void KOCollectController::selectIndexPathsForSelectedRows() {
    for (const KTIndexPath& p : indexPathsForSelectedRows())
        m_tableView->selectRow(p);
}

void KOCollectController::toggleTableViewCellAllSelected(bool selected) {
    if (selected) {
        for (int i = 0; i < m_viewModel.collectList().size(); ++i)
            m_tableView->selectRow(KTIndexPath(i, 0));
        storeTableSelection();
    } else {
        for (const KTIndexPath& p : m_tableView->indexPathsForSelectedRows())
            m_tableView->deselectRow(p);
        m_selectedRecipeIds.clear();
    }
    updateChooseViewStatus();
}

void KOCollectController::updateChooseViewStatus() {
    if (!m_chooseView)
        return;
    const qsizetype selected = m_tableView->indexPathsForSelectedRows().size();
    m_chooseView->chooseBtn()->setSelected(!m_viewModel.collectList().isEmpty() &&
                                           selected == m_viewModel.collectList().size());
    m_chooseView->commitBtn()->setEnabled(selected > 0);
}

void KOCollectController::commitDeletion() {
    const bool all = m_chooseView->chooseBtn()->isSelected();
    // The favourites named when the question is asked are the ones removed on "确定".
    const QStringList ids = m_selectedRecipeIds;
    QPointer<KOCollectController> weak(this);
    KPAlertView::showDestroyingAlertWithTitle(all ? KOLocalized(QStringLiteral("确认清空全部收藏？"))
                                                  : KOLocalized(QStringLiteral("确认删除当前收藏？")),
                                              true, QString(), KOLocalized(QStringLiteral("取消")), {},
                                              KOLocalized(QStringLiteral("确定")), [weak, all, ids]() {
                                                  if (!weak)
                                                      return;
                                                  if (all)
                                                      weak->collectListDeleteRequestWithRecipeIds(
                                                          std::nullopt);
                                                  else
                                                      weak->collectListDeleteRequestWithRecipeIds(ids);
                                              });
}

void KOCollectController::commitDelete(KTTableView* table, const KTIndexPath& indexPath) {
    // A swipe removes its favourite at once, without a question.
    m_selectedRecipeIds = m_viewModel.recipeIdsAt({indexPath});
    collectListDeleteRequestWithRecipeIds(m_selectedRecipeIds);
    table->closeSwipe(true);
    table->setEditing(false, true);
}

QWidget* KOCollectController::trailingSwipeActionsView(KTTableView* table, const KTIndexPath& indexPath) {
    auto* button = new KOCollectSwipeButton;
    button->setObjectName(QStringLiteral("collectSwipeDelete"));
    // No placeholder title: the button's size is given outright, and the picture fills it.
    button->setBackgroundColor(kCollectGroupedBackground);
    KOCollectCell::resetSwipView(button, kCollectRowHeight);
    QPointer<KOCollectController> weak(this);
    QPointer<KTTableView> weakTable(table);
    connect(button, &KTButton::touchUpInside, this, [weak, weakTable, indexPath]() {
        if (weak && weakTable)
            weak->commitDelete(weakTable, indexPath);
    });
    return button;
}

void KOCollectController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    if (table->isEditing()) {
        storeTableSelection();
        updateChooseViewStatus();
        return;
    }
    table->deselectRow(indexPath);
    if (KOCollectControllerDelegate* delegate = m_delegate.get())
        delegate->didSelecteCollectIndexPath(indexPath, m_viewModel.collectList().value(indexPath.section));
}

void KOCollectController::didDeselectRow(KTTableView* table, const KTIndexPath&) {
    if (!table->isEditing())
        return;
    storeTableSelection();
    updateChooseViewStatus();
}
