/*
 * Shows the view model's menu as a table with one section per entry, where section 0 is the
 * profile header. Each appearance executes the user info command; its value arrives later and
 * reloads the table, which then reads the fresh fields in cellForRow. A tap goes out through the
 * delegate with the section as the menu index. The view model is made on first use, the
 * coordinator and the table in viewDidLoad.
 */
#include "mine/KOMineViewController.h"
#include "widgets/KOPageLook.h"

#include "mine/KOMineHeader.h"
#include "mine/KOMineMenuCell.h"
#include "session/KOUserInfo.h"

#include <KTImageView.h>

#include <QLabel>
#include <QUrl>

KOMineViewController::KOMineViewController(QObject* parent) : KTViewController(parent) {}

KOMineViewController::~KOMineViewController() {
    m_bag.disposeAll();
}

KOMineViewModel* KOMineViewController::viewModel() {
    if (!m_viewModel)
        m_viewModel = std::make_unique<KOMineViewModel>(std::make_shared<KOMineModel>());
    return m_viewModel.get();
}

void KOMineViewController::viewDidLoad() {
    // The page sits in its navigation controller by now, which the coordinator keeps.
    m_coordinator = new KOMineCoordinator(this, this);
    // Replaces a delegate set before the view was loaded; a different one has to be set
    // afterwards.
    m_delegate.set(m_coordinator);

    setTitle(QString());
    setPrefersNavigationBarHidden(true);
    KOFillBackground(view(), Qt::white);

    m_list = new KTTableView(KTTableView::StylePlain, view());
    m_list->setObjectName(QStringLiteral("mineList"));
    m_list->setBackgroundColor(Qt::white);
    m_list->setSeparatorHidden(true);
    // Both cell types are registered before the first reload, since cellForRow dequeues by these
    // identifiers and casts the result to the matching class without a check.
    m_list->registerCell(KOMineHeader::ReuseIdentifier, []() { return new KOMineHeader; });
    m_list->registerCell(KOMineMenuCell::ReuseIdentifier, []() { return new KOMineMenuCell; });
    auto* bottom = new QWidget;
    bottom->setFixedHeight(46);
    m_list->setTableFooterView(bottom);
    m_list->setDataSource(this);
    m_list->setDelegate(this);

    QPointer<KOMineViewController> weak(this);
    // The value itself is ignored; it only tells that the fields have been written. The weak
    // pointer covers a value that arrives when the page or its table is gone.
    m_bag += viewModel()->updateUserInfoCommand().values().subscribe([weak](const bool&) {
        if (weak && weak->m_list)
            weak->m_list->reloadData();
    });
    m_list->reloadData();
    viewDidLayoutSubviews();
}

void KOMineViewController::viewWillAppear(bool) {
    // The command does not read its argument. The rows keep their old content until its value
    // arrives on a later turn.
    viewModel()->updateUserInfoCommand().execute(false);
}

void KOMineViewController::viewDidLayoutSubviews() {
    if (m_list)
        m_list->setGeometry(view()->rect());
}

int KOMineViewController::numberOfSections(KTTableView*) {
    return int(viewModel()->menus.value().size());
}

double KOMineViewController::heightForRow(KTTableView*, const KTIndexPath& indexPath) {
    return indexPath.section == MineMenuIndexProfile ? 236 : 90;
}

KTTableViewCell* KOMineViewController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    KOMineViewModel* vm = viewModel();
    if (indexPath.section == MineMenuIndexProfile) {
        auto* header = static_cast<KOMineHeader*>(table->dequeueReusableCell(KOMineHeader::ReuseIdentifier));
        header->titleLabel()->setText(vm->userName.value());
        header->setPhone(vm->userPhone.value());
        const QString photo = KOUserInfo::userInfo()->photo();
        // The photo is read from the user info directly, not from the view model. Without one, the
        // reused view is still handed an empty address, and the default picture is then set by
        // name.
        header->pictureView()->setUrl(photo.isEmpty() ? QUrl() : QUrl(photo),
                                      QStringLiteral("mine_btn_photo"));
        if (photo.isEmpty())
            header->pictureView()->setImageName(QStringLiteral("mine_btn_photo"));
        return header;
    }
    auto* cell = static_cast<KOMineMenuCell*>(table->dequeueReusableCell(KOMineMenuCell::ReuseIdentifier));
    const KOMineMenuList menus = vm->menus.value();
    if (indexPath.section < menus.size()) {
        const KOMineMenusPtr& menu = menus.at(indexPath.section);
        cell->titleLabel()->setText(menu->title);
        cell->pictureView()->setImageName(menu->imageName);
        cell->customAccessoryView()->setImageName(menu->accessoryImageName);
    }
    // Set on every pass, because a reused cell may still have the other shape. Section 1 is the
    // first row below the header and gets the rounded top.
    cell->updateCornerLayer(indexPath.section == 1 ? 3 : -1);
    return cell;
}

void KOMineViewController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    if (KOMineViewControllerDelegate* delegate = m_delegate.get())
        delegate->didSelecteMenuIndexPath(KTIndexPath(indexPath.section, 0), QVariant());
}
