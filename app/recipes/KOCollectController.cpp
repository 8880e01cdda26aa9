#include "recipes/KOCollectController.h"

#include "KTButton.h"
#include "recipes/KOMenuViewModel.h"
#include "session/KOUserInfo.h"
#include "widgets/KOChooseView.h"
#include "widgets/KORefreshAutoNormalFooter.h"
#include "widgets/KORefreshNormalHeader.h"
#include "widgets/KOView.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KTButton.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTNavigationItem.h>

#include <QLabel>

const QString KOCollectCell::ReuseIdentifier = QStringLiteral("KOCollectCell");

KOCollectCell::KOCollectCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    m_card = new QWidget(contentView());
    m_card->setObjectName(QStringLiteral("collectCard"));
    m_card->setStyleSheet(QStringLiteral("#collectCard { background: white; border-radius: 12px; }"));
    m_image = new KTImageView(m_card);
    m_image->setContentMode(KTImageView::ScaleAspectFill);
    m_image->setCornerRadius(8);
    m_title = new QLabel(m_card);
    m_title->setFont(KTFont::medium(16));
    m_title->setStyleSheet(QStringLiteral("color: #1F1F1F; background: transparent;"));
    m_time = new QLabel(m_card);
    m_time->setFont(KTFont::regular(13));
    m_time->setStyleSheet(QStringLiteral("color: #8A8A8A; background: transparent;"));
}

void KOCollectCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    m_card->setGeometry(16, 0, w - 32, 96);
    m_image->setGeometry(12, 12, 96, 72);
    m_title->setGeometry(122, 18, w - 32 - 134, 24);
    m_time->setGeometry(122, 56, w - 32 - 134, 20);
}

KOCollectController::KOCollectController(QObject* parent) : KTViewController(parent) {}

KOCollectController::~KOCollectController() {
    KTNotificationCenter::defaultCenter().removeObserver(m_token);
}

QString KOCollectController::deviceId() const {
    const KOOvenDeviceModelPtr device = KOUserInfo::userInfo()->deviceModel();
    return device ? device->did() : QString();
}

void KOCollectController::viewDidLoad() {
    navigationItem()->setTitle(KOLocalized(QStringLiteral("我的收藏")));
    m_editBtn = new KTButton;
    m_editBtn->setObjectName(QStringLiteral("collectEdit"));
    m_editBtn->setTitle(KOLocalized(QStringLiteral("编辑")));
    m_editBtn->setTitleFont(KTFont::regular(18));
    m_editBtn->setTitleColor(QColor(255, 63, 0));
    m_editBtn->setTitleColor(QColor(229, 229, 229), KTButton::StateDisabled);
    m_editBtn->setFixedSize(44, 44);
    m_editBtn->hide();
    connect(m_editBtn, &QAbstractButton::clicked, this,
            [this]() { toggleEditing(!m_tableView->isEditing()); });
    navigationItem()->setRightBarWidget(m_editBtn);

    m_tableView = new KTTableView(KTTableView::StyleGrouped, view());
    m_tableView->setObjectName(QStringLiteral("collectTable"));
    m_tableView->registerCell(KOCollectCell::ReuseIdentifier, []() { return new KOCollectCell; });
    m_tableView->setAllowsMultipleSelectionDuringEditing(true);
    m_chooseView = new KOChooseView(view());
    m_chooseView->hide();
    QPointer<KOCollectController> weak(this);
    m_token = KTNotificationCenter::defaultCenter().addObserver(
        KOFavoriteListNotification, this, [weak](const KTNotification&) {
            if (weak)
                weak->collectListRequestWithFirstLoad(true);
        });
    m_header = KORefreshNormalHeader::headerWithRefreshingBlock([weak]() {
        if (weak)
            weak->collectListRequestWithFirstLoad(true);
    });
    m_header->attachToScrollView(m_tableView);
    m_footer = KORefreshAutoNormalFooter::footerWithRefreshingBlock([weak]() {
        if (weak)
            weak->collectListRequestWithFirstLoad(false);
    });
    m_footer->attachToTableView(m_tableView);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    connect(m_chooseView->chooseBtn(), &QAbstractButton::clicked, this,
            [this]() { toggleTableViewCellAllSelected(!m_chooseView->chooseBtn()->isChecked()); });
    connect(m_chooseView->commitBtn(), &QAbstractButton::clicked, this, [this]() { commitDeletion(); });
    KOView::ex_prepareToShow(m_tableView);

    m_bag +=
        m_viewModel.collectListCommand().values().subscribe([weak](const KOCollectViewModel::Page& page) {
            if (weak)
                weak->pageArrived(page);
        });
    auto failed = [weak](const KTError& error) {
        if (weak)
            KPTipsUtil::showTips(KOLocalized(error.domain), weak->view());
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
            if (!weak)
                return;
            if (weak->delegate)
                weak->delegate->deleteCollect(weak->m_tableView, weak->m_viewModel.collectList(),
                                              weak->m_indexPathsForSelectedRows);
            weak->m_indexPathsForSelectedRows.clear();
            weak->updateChooseViewStatus();
            QVariantMap info;
            if (!removal.all)
                info.insert(QStringLiteral("object"), removal.ids);
            KTNotificationCenter::defaultCenter().post(CollectListEmptyNotification, nullptr, info);
        });
    KPTipsUtil::showHUDWithMessage(QString(), view());
    collectListRequestWithFirstLoad(true);
    viewDidLayoutSubviews();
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
    if (m_tableView->isEditing() && m_chooseView->chooseBtn()->isChecked())
        toggleTableViewCellAllSelected(true);
    else if (!m_tableView->isEditing())
        m_indexPathsForSelectedRows.clear();
}

void KOCollectController::applyAnswer(const KPNetworkResponse& response) {
    QPointer<KOCollectController> weak(this);
    KTCommandSink<KOCollectViewModel::Page> sink;
    sink.sendValue = [weak](const KOCollectViewModel::Page& page) {
        if (weak)
            weak->pageArrived(page);
    };
    sink.sendError = [](const KTError&) {};
    sink.sendCompleted = [] {};
    m_viewModel.applyListResponse(1, response, sink);
}

void KOCollectController::viewDidLayoutSubviews() {
    if (!m_tableView)
        return;
    const int barH = m_chooseView->barHeight();
    const bool editing = m_tableView->isEditing();
    m_tableView->setGeometry(0, 0, view()->width(), view()->height() - (editing ? barH : 0));
    m_chooseView->setGeometry(0, view()->height() - barH, view()->width(), barH);
}

void KOCollectController::collectListRequestWithFirstLoad(bool firstLoad) {
    m_viewModel.collectListCommand().execute({firstLoad, deviceId()});
}

void KOCollectController::collectListDeleteRequestWithIndexPaths(
    const std::optional<QList<KTIndexPath>>& paths) {
    m_viewModel.deleteCollectListCommand().execute({deviceId(), paths});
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

void KOCollectController::toggleEditing(bool editing) {
    if (!m_tableView)
        return;
    m_tableView->setEditing(editing, true);
    m_editBtn->setTitle(editing ? KOLocalized(QStringLiteral("完成")) : KOLocalized(QStringLiteral("编辑")));
    m_chooseView->setVisible(editing);
    if (editing)
        for (const KTIndexPath& p : m_indexPathsForSelectedRows)
            m_tableView->selectRow(p);
    updateChooseViewStatus();
    viewDidLayoutSubviews();
}

void KOCollectController::toggleTableViewCellAllSelected(bool selected) {
    if (selected) {
        for (int i = 0; i < m_viewModel.collectList().size(); ++i)
            m_tableView->selectRow(KTIndexPath(i, 0));
        m_indexPathsForSelectedRows = m_tableView->indexPathsForSelectedRows();
    } else {
        for (const KTIndexPath& p : m_tableView->indexPathsForSelectedRows())
            m_tableView->deselectRow(p);
        m_indexPathsForSelectedRows.clear();
    }
    updateChooseViewStatus();
}

void KOCollectController::updateChooseViewStatus() {
    const qsizetype selected = m_tableView->indexPathsForSelectedRows().size();
    m_chooseView->chooseBtn()->setCheckable(true);
    m_chooseView->chooseBtn()->setChecked(!m_viewModel.collectList().isEmpty() &&
                                          selected == m_viewModel.collectList().size());
    m_chooseView->commitBtn()->setEnabled(selected > 0);
}

void KOCollectController::commitDeletion() {
    const bool all = m_chooseView->chooseBtn()->isChecked();
    QPointer<KOCollectController> weak(this);
    KPAlertView::showSmartOvenAlertWithTitle(
        all ? KOLocalized(QStringLiteral("确认清空全部收藏？"))
            : KOLocalized(QStringLiteral("确认删除当前收藏？")),
        true, QString(), KOLocalized(QStringLiteral("取消")), {}, KOLocalized(QStringLiteral("确定")),
        [weak, all]() {
            if (!weak)
                return;
            if (all)
                weak->collectListDeleteRequestWithIndexPaths(std::nullopt);
            else
                weak->collectListDeleteRequestWithIndexPaths(weak->m_indexPathsForSelectedRows);
        });
}

void KOCollectController::commitDelete(KTTableView* table, const KTIndexPath& indexPath) {
    m_indexPathsForSelectedRows = {indexPath};
    collectListDeleteRequestWithIndexPaths(QList<KTIndexPath>{indexPath});
    table->setEditing(false, true);
}

void KOCollectController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    if (table->isEditing()) {
        m_indexPathsForSelectedRows = table->indexPathsForSelectedRows();
        updateChooseViewStatus();
        return;
    }
    table->deselectRow(indexPath);
    if (delegate)
        delegate->didSelecteCollectIndexPath(indexPath, m_viewModel.collectList().value(indexPath.section));
}

void KOCollectController::didDeselectRow(KTTableView* table, const KTIndexPath&) {
    if (!table->isEditing())
        return;
    m_indexPathsForSelectedRows = table->indexPathsForSelectedRows();
    updateChooseViewStatus();
}
