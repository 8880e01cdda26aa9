#pragma once

#include "shadow/KRVShadowSnapshot.h"

#include <KTDisposable.h>
#include <KTNotificationCenter.h>
#include <KTObservable.h>
#include <KTViewController.h>

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <optional>

class KTButton;
class KTImageView;
class KTLabel;
class QWidget;

// The fault page: the oven's fault picture and title, what the user should try, the oven's
// serial number, the fault code as the oven shows it (E0 to E9) and the after-sales hotline,
// which can be tapped to call. It keeps watching the oven's reported state and the phone's
// network and closes itself once the fault is gone, the oven is reported unavailable
// (device_status 2) or the phone loses its network; it closes exactly once whatever arrives
// during the closing.
//
// Opened by name ("KOErrorDetailViewController"): the opener sets domain and code (as
// properties) before pushing it.
class KOErrorDetailViewController : public KTViewController {
    Q_OBJECT
    Q_PROPERTY(qint64 code READ code WRITE setCode)
    Q_PROPERTY(QString domain READ domain WRITE setDomain)
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)
public:
    explicit KOErrorDetailViewController(QObject* parent = nullptr);
    ~KOErrorDetailViewController() override;

    // Read once when the view loads: set them before the page is shown.
    qint64 code() const { return m_code; }
    void setCode(qint64 code) { m_code = code; }
    QString domain() const { return m_domain; }
    void setDomain(const QString& domain) { m_domain = domain; }
    // Empty means "common_icon_fault".
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name) { m_imageName = name; }

    // Where the page hears the oven's shadow: the device gateway's by default. Set before the
    // view loads (tests hand in their own).
    void setShadowSource(const KTSignal<KRVShadowSnapshot>& source) { m_shadowSource = source; }

    KTImageView* statusIcon() const { return m_statusIcon; }
    KTLabel* titleLabel() const { return m_titleLabel; }
    KTLabel* messageLabel() const { return m_messageLabel; }
    KTLabel* deviceSnLabel() const { return m_deviceSnLabel; }
    KTLabel* submsgLabel() const { return m_submsgLabel; }
    KTLabel* phone1() const { return m_phone1; }
    KTLabel* phone2() const { return m_phone2; }
    QWidget* headerView() const { return m_header; }
    KTButton* backButton() const { return m_backButton; }
    KTLabel* headerTitleLabel() const { return m_headerTitle; }

    // The close test for one shadow: an empty shadow, an unavailable oven (device_status 2) or a
    // fault code of 0 closes the page.
    void updateSmartOvenShadow(const QJsonObject& shadow);
    void updateSmartOvenShadow(const KRVShadowSnapshot& snapshot);
    // Whether a shadow closes the page (nullptr: no shadow at all).
    static bool closesForShadow(const KRVShadow* shadow);
    // The network test: unknown (-1) or not reachable (0) closes the page.
    void networkDidChange(const KTNotification& notification);
    // Asks the system to call the after-sales hotline ("telprompt:" with the digits).
    void callPhone();
    // The header's back button.
    void clickLeftBtn();

    // Whether the page has started to close (it never closes twice).
    bool isClosing() const { return m_closing; }

    // The code as the oven shows it: 193 to 201 are E1 to E9, anything else E0.
    static QString shownCode(qint64 code);
    // The advice's localisation key: probe faults (200, 201) say to replace the probe, every
    // other code to unplug and replug the oven.
    static QString adviceKey(qint64 code);
    // The after-sales hotline as displayed (digits grouped by spaces) and as dialled.
    static QString hotlineDisplay();
    static QString hotlineUrl();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void buildHeader();
    void buildBody();
    void layoutParts();
    void closeTest(const KRVShadow* shadow);
    void closePage();

    qint64 m_code = 0;
    QString m_domain;
    QString m_imageName;
    std::optional<KTSignal<KRVShadowSnapshot>> m_shadowSource;

    QWidget* m_header = nullptr;
    KTButton* m_backButton = nullptr;
    KTLabel* m_headerTitle = nullptr;
    KTImageView* m_statusIcon = nullptr;
    KTLabel* m_titleLabel = nullptr;
    KTLabel* m_messageLabel = nullptr;
    KTLabel* m_deviceSnLabel = nullptr;
    KTLabel* m_submsgLabel = nullptr;
    KTLabel* m_phone1 = nullptr;
    KTLabel* m_phone2 = nullptr;

    bool m_closing = false;
    KTDisposeBag m_bag;
    KTObserverToken m_networkToken;
};
