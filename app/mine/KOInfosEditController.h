#pragma once

#include <KTImageView.h>

#include "media/KOCameraFeed.h"
#include "mine/KOInfosEditViewModel.h"
#include "widgets/KOMineBaseController.h"

#include <KTDisposable.h>
#include <KTTableView.h>

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class KTImageView;

// The account page: avatar, nickname and masked phone of the session, the way to the nickname,
// phone, password and linked-accounts pages, and signing out.
class KOInfosEditController : public KOMineBaseController,
                              public KTTableViewDataSource,
                              public KTTableViewDelegate {
    Q_OBJECT
public:
    // Where a new avatar comes from: "拍照" (true) or "相册" (false). The picker calls back with
    // the chosen picture (a null one for a chosen file that does not decode), not at all when the
    // user gives up, or refused with why when the source gives none: no permission, or a camera
    // that cannot be used now (busy, gone).
    using Refused = std::function<void(KOCameraFeed::Failure failure)>;
    using ImagePicker = std::function<void(bool camera, QWidget* host,
                                           std::function<void(const QImage&)> picked, Refused refused)>;
    // The phone's own picker: the camera when asked for (without one, only a console line), the
    // album otherwise, opened on the person's pictures (else their home folder).
    static void pickFromDevice(bool camera, QWidget* host, std::function<void(const QImage&)> picked,
                               Refused refused);
    // What a source that gave no picture says. Refused: the alert with "取消" and "设置", which
    // opens the system settings, or with "知道了" only where the system has none to open. Not
    // usable now: the tip that the camera is missing or not available.
    static void showRefusal(bool camera, KOCameraFeed::Failure failure);

    explicit KOInfosEditController(QObject* parent = nullptr);
    // Pictures from picker instead of the phone's own (tests give theirs).
    explicit KOInfosEditController(ImagePicker picker, QObject* parent = nullptr);
    ~KOInfosEditController() override;

    KTTableView* tableView() const { return m_tableView; }
    KOInfosEditViewModel* viewModel();
    KTImageView* cellPictureView() const { return m_cellPictureView; }

    // The avatar sheet's choices and the picker's result: a picture is uploaded, a null one
    // says it failed to load.
    void showAvatarSheet();
    void pickImage(bool camera);
    void didFinishPickingImage(const QImage& image);
    // The upload's answer: the new picture in the row and its address in the session.
    void didUploadPhoto(const KOUploadedPhoto& photo);
    void showLogoutConfirmation();
    // Signs out once the server has ended the session (a failure keeps it and says why);
    // waitingView, if any, shows a spinner until the server answers.
    static void signOut(QWidget* waitingView = nullptr);

    int numberOfSections(KTTableView*) override;
    int numberOfRows(KTTableView*, int section) override;
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath& indexPath) override;
    double heightForHeader(KTTableView*, int section) override;
    double heightForFooter(KTTableView*, int) override { return 0.01; }
    void didSelectRow(KTTableView* table, const KTIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void push(KTViewController* page);
    QPointer<KTTableView> m_tableView;
    QList<QStringList> m_titles;
    std::unique_ptr<KOInfosEditViewModel> m_viewModel;
    QPointer<KTImageView> m_cellPictureView;
    ImagePicker m_imagePicker;
    KTDisposeBag m_bag;
};
