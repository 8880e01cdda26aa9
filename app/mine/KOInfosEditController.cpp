#include "mine/KOInfosEditController.h"
#include "widgets/KOPageLook.h"

#include "mine/KOCameraCaptureView.h"
#include "mine/KOInfosAssociatedController.h"
#include "mine/KOInfosEditCell.h"
#include "mine/KOInfosEditNameController.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"
#include "widgets/KrvOptionAlert.h"

#include <KTBackKeys.h>
#include <KTFont.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTLog.h>
#include <KTNavigationController.h>
#include <KTScheduler.h>
#include <KTWindow.h>

#include <QAbstractButton>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace {
const QColor kPageColour(245, 246, 248);
constexpr int kAlbumTitleHeight = 44;

// Keeps the album over the whole of the window it was opened in, with its title above the list.
class AlbumFollowsWindow : public QObject {
public:
    AlbumFollowsWindow(QWidget* album, QLabel* title) : QObject(album), m_album(album), m_title(title) {
        album->parentWidget()->installEventFilter(this);
        album->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == m_album->parentWidget())
            m_album->setGeometry(m_album->parentWidget()->rect());
        else if (event->type() == QEvent::Resize && watched == m_album)
            m_title->setGeometry(0, 0, m_album->width(), kAlbumTitleHeight);
        return false;
    }

private:
    QWidget* m_album;
    QLabel* m_title;
};

// The album in the phone's terms: a list of the folder's pictures and folders, the way up, and
// "确定" and "取消" from the language tables. What only a desktop has (a side bar of places, a
// name to type, view modes, a new folder, the file type) is left out, and so is every text of
// the desktop's own language.
void fitAlbumToPhone(QFileDialog* dialog) {
    dialog->setLabelText(QFileDialog::Accept, KOLocalized(QStringLiteral("确定")));
    dialog->setLabelText(QFileDialog::Reject, KOLocalized(QStringLiteral("取消")));
    for (const char* name :
         {"sidebar", "lookInLabel", "backButton", "forwardButton", "newFolderButton", "listModeButton",
          "detailModeButton", "fileNameLabel", "fileNameEdit", "fileTypeLabel", "fileTypeCombo"}) {
        if (auto* w = dialog->findChild<QWidget*>(QString::fromLatin1(name)))
            w->hide();
    }
    if (auto* up = dialog->findChild<QAbstractButton*>(QStringLiteral("toParentButton")))
        up->setToolTip(KOLocalized(QStringLiteral("返回")));
    dialog->setAutoFillBackground(true);
    // Inside the phone's window the album has no window title of its own: it says what it is for
    // above its list, as a page's bar does.
    auto* title = new QLabel(KOLocalized(QStringLiteral("选择图片")), dialog);
    title->setObjectName(QStringLiteral("albumTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(KTFont::medium(17));
    if (QLayout* layout = dialog->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setTop(kAlbumTitleHeight);
        layout->setContentsMargins(margins);
    }
    new AlbumFollowsWindow(dialog, title);
}

// Where the album opens: the person's pictures, else their home folder; never the folder the app
// was started in, whose files are the app's business.
QString albumFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}
} // namespace

void KOInfosEditController::pickFromDevice(bool camera, QWidget* host,
                                           std::function<void(const QImage&)> picked, Refused refused) {
    if (camera) {
        if (KOCameraCaptureView::hasCamera()) {
            KOCameraCaptureView::present(host, picked, refused);
            return;
        }
        // Without a camera there is nothing to take a picture with; the album has its own
        // choice on the sheet, so nothing opens in its place.
        KTLog::info(QStringLiteral("mine"), QStringLiteral("模拟器不支持拍照功能"));
        return;
    }
    auto* dialog = new QFileDialog(host, KOLocalized(QStringLiteral("相册")));
    // A page over the phone's window, as the phone's own album is, not a desktop window of its
    // own that would be wider than the phone.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.webp)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setViewMode(QFileDialog::List);
    dialog->setDirectory(albumFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    fitAlbumToPhone(dialog);
    // A file that does not decode is handed on as a null picture, so the page can say so.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [picked](const QString& file) {
        if (picked)
            picked(QImage(file));
    });
    dialog->setGeometry(host->rect());
    // The album is in front of the page until it closes: keys and focus stay in it, and Escape
    // closes it as its "取消" does, and nothing more.
    KTBackKeys::setCancelAction(dialog, [album = QPointer<QFileDialog>(dialog)] {
        if (album)
            album->reject();
    });
    if (auto* window = qobject_cast<KTWindow*>(host)) {
        window->addOverlay(dialog);
        QPointer<KTWindow> weakWindow(window);
        QObject::connect(dialog, &QDialog::finished, window,
                         [weakWindow, album = QPointer<QFileDialog>(dialog)] {
                             if (weakWindow && album)
                                 weakWindow->removeOverlay(album);
                         });
    } else {
        dialog->raise();
        dialog->show();
    }
    if (auto* list = dialog->findChild<QListView*>(QStringLiteral("listView")))
        list->setFocus();
}

KOInfosEditController::KOInfosEditController(QObject* parent)
    : KOInfosEditController(&KOInfosEditController::pickFromDevice, parent) {}

KOInfosEditController::KOInfosEditController(ImagePicker picker, QObject* parent)
    : KOMineBaseController(parent), m_imagePicker(std::move(picker)) {}

KOInfosEditController::~KOInfosEditController() {
    m_bag.disposeAll();
}

KOInfosEditViewModel* KOInfosEditController::viewModel() {
    if (!m_viewModel)
        m_viewModel = std::make_unique<KOInfosEditViewModel>();
    return m_viewModel.get();
}

void KOInfosEditController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("我的账号")));
    KOFillBackground(baseNavigationBar(), QColor(245, 246, 248));
    KOFillBackground(view(), QColor(245, 246, 248));

    m_titles = {{KOLocalized(QStringLiteral("头像")), KOLocalized(QStringLiteral("昵称"))},
                {KOLocalized(QStringLiteral("手机号")), KOLocalized(QStringLiteral("修改密码")),
                 KOLocalized(QStringLiteral("第三方账号绑定"))},
                {KOLocalized(QStringLiteral("退出登录"))}};

    m_tableView = new KTTableView(KTTableView::StylePlain, view());
    m_tableView->setObjectName(QStringLiteral("infosTable"));
    m_tableView->setBackgroundColor(kPageColour);
    m_tableView->setSeparatorHidden(true);
    m_tableView->setEstimatedRowHeight(70);
    m_tableView->registerCell(KOInfosEditCell::ReuseIdentifier, []() { return new KOInfosEditCell; });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);

    QPointer<KOInfosEditController> weak(this);
    m_bag += viewModel()->uploadUserPhotoCommand().values().subscribe([weak](const KOUploadedPhoto& photo) {
        if (weak)
            weak->didUploadPhoto(photo);
    });
    m_bag += viewModel()->uploadUserPhotoCommand().errors().subscribe([weak](const KTError& error) {
        if (weak)
            KPTipsUtil::showTips(KOLocalized(error.domain), weak->view());
    });
    m_tableView->reloadData();
    viewDidLayoutSubviews();
}

void KOInfosEditController::viewWillAppear(bool) {
    if (m_tableView)
        m_tableView->reloadData();
}

void KOInfosEditController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    if (m_tableView) {
        const int top = barHeight();
        m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
    }
}

int KOInfosEditController::numberOfSections(KTTableView*) {
    return int(m_titles.size());
}

int KOInfosEditController::numberOfRows(KTTableView*, int section) {
    return int(m_titles.value(section).size());
}

double KOInfosEditController::heightForRow(KTTableView*, const KTIndexPath& indexPath) {
    return indexPath.section + 1 == m_titles.size() ? 50 : 70;
}

double KOInfosEditController::heightForHeader(KTTableView*, int section) {
    if (section == 0)
        return 20;
    return section + 1 == m_titles.size() ? 40 : 16;
}

KTTableViewCell* KOInfosEditController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell = static_cast<KOInfosEditCell*>(table->dequeueReusableCell(KOInfosEditCell::ReuseIdentifier));
    KOUserInfo* info = KOUserInfo::userInfo();
    const bool avatarRow = indexPath.section == 0 && indexPath.row == 0;
    cell->pictureView()->setVisible(avatarRow);
    if (avatarRow) {
        const QString photo = info->photo();
        cell->pictureView()->setUrl(photo.isEmpty() ? QUrl() : QUrl(photo), QStringLiteral("mine_btn_photo"));
        if (photo.isEmpty())
            cell->pictureView()->setImageName(QStringLiteral("mine_btn_photo"));
        m_cellPictureView = cell->pictureView();
    }
    const QString title = m_titles.value(indexPath.section).value(indexPath.row);
    cell->titleLabel()->setText(title);
    QString value;
    bool showsValue = false;
    if (indexPath.section == 0 && indexPath.row == 1) {
        value = info->nick_name();
        showsValue = true;
    } else if (indexPath.section == 1 && indexPath.row == 0) {
        value = KOLoginUtil::transPhoneNumWithString(info->phone());
        showsValue = true;
    }
    cell->subLabel()->setText(value);
    cell->subLabel()->setVisible(showsValue);
    const bool last = indexPath.section + 1 == m_titles.size();
    cell->customAccessoryView()->setVisible(!last);
    cell->titleLabel()->setVisible(!last);
    cell->middleLabel()->setVisible(last);
    cell->middleLabel()->setText(last ? title : QString());
    const int rows = numberOfRows(table, indexPath.section);
    if (rows <= 1)
        cell->setCellCornerType(CellCornerTypeAll);
    else if (indexPath.row == 0)
        cell->setCellCornerType(CellCornerTypeTop);
    else if (indexPath.row == rows - 1)
        cell->setCellCornerType(CellCornerTypeBottom);
    else
        cell->setCellCornerType(CellCornerTypeNone);
    cell->layoutLabels();
    cell->update();
    return cell;
}

void KOInfosEditController::push(KTViewController* page) {
    if (KTNavigationController* nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}

void KOInfosEditController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    if (indexPath.section == 0) {
        if (indexPath.row == 0) {
            QPointer<KOInfosEditController> weak(this);
            KTScheduler::runOnMain([weak]() {
                if (weak)
                    weak->showAvatarSheet();
            });
            return;
        }
        auto* page = new KOInfosEditNameController;
        page->setNickName(KOUserInfo::userInfo()->nick_name());
        QPointer<KOInfosEditController> weak(this);
        page->changeBlock = [weak](const QString&) {
            if (weak && weak->m_tableView)
                weak->m_tableView->reloadData();
        };
        push(page);
    } else if (indexPath.section == 1) {
        if (indexPath.row == 0)
            push(KOPageFactory::create(QStringLiteral("KOChangeBindPhoneVC")));
        else if (indexPath.row == 1)
            push(KOPageFactory::create(QStringLiteral("KOChangePwdShowVC")));
        else
            push(new KOInfosAssociatedController);
    } else {
        showLogoutConfirmation();
    }
}

void KOInfosEditController::showAvatarSheet() {
    const QList<KrvAlertButton> buttons{
        {KOLocalized(QStringLiteral("拍照")), QColor(0x1F, 0x1F, 0x1F), KTFont::regular(16)},
        {KOLocalized(QStringLiteral("相册")), QColor(0x1F, 0x1F, 0x1F), KTFont::regular(16)},
        {KOLocalized(QStringLiteral("取消")), QColor(0x8A, 0x8A, 0x8A), KTFont::regular(16)}};
    QPointer<KOInfosEditController> weak(this);
    KrvOptionAlert::showAlertTitle(KOLocalized(QStringLiteral("更改头像")), QString(), buttons,
                                   [weak](int index) {
                                       KrvOptionAlert::dismiss();
                                       if (!weak || index > 1)
                                           return;
                                       weak->pickImage(index == 0);
                                   });
}

void KOInfosEditController::pickImage(bool camera) {
    QPointer<KOInfosEditController> weak(this);
    if (m_imagePicker)
        m_imagePicker(
            camera, view()->window(),
            [weak](const QImage& image) {
                if (weak)
                    weak->didFinishPickingImage(image);
            },
            [weak, camera](KOCameraFeed::Failure failure) {
                if (weak)
                    showRefusal(camera, failure);
            });
}

void KOInfosEditController::showRefusal(bool camera, KOCameraFeed::Failure failure) {
    // A camera that is busy or gone is no matter of permission: settings would not help.
    if (camera && failure != KOCameraFeed::FailureDenied) {
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("没有摄像头或摄像头不可用")));
        return;
    }
    const QString message = KOLocalized(camera ? QStringLiteral("相机尚未授权，如需访问请先设置权限！")
                                               : QStringLiteral("相册尚未授权，如需访问请先设置权限！"));
    KOShellPresenter::shared().showSettingsAlert(QString(), message, KOLocalized(QStringLiteral("设置")));
}

void KOInfosEditController::didFinishPickingImage(const QImage& image) {
    if (image.isNull()) {
        // The chosen file holds no picture this app can read: the dialog has closed, so say why
        // nothing changes, in words that tell the person what to choose instead.
        KPTipsUtil::showTips(KOLocalized(QStringLiteral("所选文件不是图片")), view());
        return;
    }
    KPTipsUtil::showHUDWithMessage(KOLocalized(QStringLiteral("上传头像")), view());
    viewModel()->uploadUserPhotoCommand().execute(image);
}

void KOInfosEditController::signOut(QWidget* waitingView) {
    if (waitingView)
        KPTipsUtil::showHUDWithMessage(QString(), waitingView);
    QPointer<QWidget> waiting(waitingView);
    KOLoginModViewModel::signOut([waiting] {
        if (waiting)
            KPTipsUtil::hideHUDWithView(waiting);
    });
}

void KOInfosEditController::didUploadPhoto(const KOUploadedPhoto& photo) {
    if (m_cellPictureView)
        m_cellPictureView->setImage(photo.image);
    // An answer without the new address keeps the one stored: the next start still shows a
    // picture, if the old one.
    if (!photo.address.isEmpty()) {
        KOUserInfo* info = KOUserInfo::userInfo();
        info->setPhoto(photo.address);
        KOUserInfo::cacheInfo(info);
    }
    KPTipsUtil::hideHUD();
}

void KOInfosEditController::showLogoutConfirmation() {
    QPointer<KOInfosEditController> weak(this);
    KPAlertView::showSmartOvenAlertWithTitle(KOLocalized(QStringLiteral("是否确定退出登录？")), true,
                                             QString(), KOLocalized(QStringLiteral("取消")), {},
                                             KOLocalized(QStringLiteral("确定")), [weak]() {
                                                 if (weak)
                                                     signOut(weak->view());
                                             });
}
