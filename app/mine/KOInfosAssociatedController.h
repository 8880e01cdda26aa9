#pragma once

#include "account/KPAutoLoginManager.h"
#include "mine/KOMineViewModel.h"
#include "widgets/KOMineBaseController.h"

#include <KTDisposable.h>
#include <KTTableView.h>

#include <QPointer>
#include <QStringList>
#include <memory>

// Links the account to WeChat, QQ or Sign in with Apple, or unlinks it. Row r stands for the
// service whose wire "third_type" is r (the sign-in kind is r + 1). The sign-ins run through the
// shared sign-in manager, which hands back only the answer to the page's own request.
class KOInfosAssociatedController : public KOMineBaseController,
                                    public KTTableViewDataSource,
                                    public KTTableViewDelegate,
                                    public KPWechatAutoLoginDelegate,
                                    public KOTencentSessionDelegate {
    Q_OBJECT
public:
    static constexpr int ServerCodeLoggedInElsewhere = 60015;
    static constexpr int ServerCodeThirdAccountBound = 60008;

    explicit KOInfosAssociatedController(QObject* parent = nullptr);
    ~KOInfosAssociatedController() override;

    KTTableView* tableView() const { return m_tableView; }
    KOMineViewModel* viewModel();
    // Whether a row's service is linked: an entry whose "third_type" is a number equal to it.
    bool isLinked(int row);

    void bindTelphoneWithIndex(int row);
    // Every sign-in result ends here; no credential means the user did not authorise.
    void bindPhoneNum(const QString& credential, int loginType);
    void requestWith(const QString& credential, int loginType, bool confirm);
    void confirmUnbind(int row);
    // No rows until a list has come: without one, no switch can say whether its service is linked.
    int numberOfRows(KTTableView*, int) override;
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    double heightForRow(KTTableView*, const KTIndexPath&) override { return 70; }
    double heightForHeader(KTTableView*, int) override { return 20; }
    double heightForFooter(KTTableView*, int) override { return 0.01; }
    bool shouldSelectRow(KTTableView*, const KTIndexPath&) override { return false; }

    // The sign-in manager's answers.
    void wechatDidRecvAuthResponse(const KOWeChatAuthResp& response) override;
    void appleDidReceAppleIDCredential(const KOAppleIDCredential& credential) override;
    void tencentDidLogin() override;
    // A QQ sign-in that was cancelled or had no network leaves the page as it was.
    void tencentDidNotLogin(bool) override {}
    void tencentDidNotNetWork() override {}

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<KTTableView> m_tableView;
    QStringList m_titles;
    QStringList m_images;
    std::unique_ptr<KOMineViewModel> m_viewModel;
    KTDisposeBag m_bag;
};
