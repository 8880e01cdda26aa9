/*
 * Shows a text box with a length hint and sends what is typed through the feedback command of the
 * view model. Each change of the text goes to textViewDidChange, which decides whether the submit
 * button can be tapped, and a tap leads to submit. That puts up the waiting display and runs the
 * command; the subscriptions made in viewDidLoad take the display down again. Success pops the
 * page, while an error leaves it open with the text in place.
 */
#include "binding/KODeviceFeedBackController.h"

#include "session/KOUserInfo.h"
#include "widgets/KPTipsUtil.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTTextView.h>

#include <QLabel>
#include <QPointer>
#include <QTextOption>
#include <QVBoxLayout>

namespace {
// The hint under the box states this number in its own text, so the two have to change together.
constexpr int kFeedbackLimit = 200;
}

KODeviceFeedBackController::KODeviceFeedBackController(QObject* parent) : KOMineBaseController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void KODeviceFeedBackController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("意见反馈")));
    setBaseNavRightTitle(KOLocalized(QStringLiteral("提交")));
    baseNavigationRightItem()->setFont(KTFont::medium(14));
    baseNavigationRightItem()->setTitleColorForState(QColor(0xAF, 0xB3, 0xC1), KOBarButton::StateDisabled);
    // The box starts empty and no change has been reported yet, so the button has to be disabled
    // by hand.
    baseNavigationRightItem()->setEnabled(false);
    view()->setObjectName(QStringLiteral("deviceFeedbackPage"));
    // The selector names this one widget, so the grey does not spread to the children; the bar
    // gets the same colour by its own sheet.
    view()->setStyleSheet(QStringLiteral("#deviceFeedbackPage { background: #F5F6F8; }"));
    baseNavigationBar()->setStyleSheet(QStringLiteral("background: #F5F6F8;"));

    m_textContent = new QWidget(view());
    m_textContent->setObjectName(QStringLiteral("feedbackBox"));
    m_textContent->setAttribute(Qt::WA_StyledBackground);
    m_textContent->setStyleSheet(QStringLiteral("#feedbackBox { background: white; border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(m_textContent);
    layout->setContentsMargins(16, 12, 16, 12);
    m_textView = new KTTextView(m_textContent);
    m_textView->setObjectName(QStringLiteral("feedbackTextView"));
    m_textView->setFont(KTFont::regular(16));
    m_textView->setTextColor(Qt::black);
    m_textView->setPlaceholder(KOLocalized(QStringLiteral("遇到的问题或好的改进建议")),
                               QColor(0xAF, 0xB3, 0xC1));
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines break between words (Chinese has a break between any two characters), and inside a
    // word only where it is longer than a line, such as a pasted address.
    m_textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: none; }"));
    // The text view itself holds the limit, so neither textViewDidChange nor submit checks the
    // length.
    m_textView->setMaximumLength(kFeedbackLimit);
    layout->addWidget(m_textView);
    // The page is for typing: it opens with the caret in its box.
    setInitialFocus(m_textView);

    m_tipsLabel = new QLabel(KOLocalized(QStringLiteral("文字描述200字以内")), view());
    m_tipsLabel->setObjectName(QStringLiteral("feedbackTipsLabel"));
    m_tipsLabel->setFont(KTFont::regular(14));
    m_tipsLabel->setStyleSheet(QStringLiteral("color: #AFB3C1;"));
    m_tipsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(m_textView, &KTTextView::textDidChange, this, [this](const QString&) { textViewDidChange(); });
    connect(baseNavigationRightItem(), &QAbstractButton::clicked, this, [this] { submit(); });

    // Both handlers run when the reply comes, possibly after the page has gone, so they test a
    // weak pointer before touching it.
    QPointer<KODeviceFeedBackController> weak(this);
    m_bag.add(m_viewModel.feedbackCommand().values().subscribe([weak](const QVariant&) {
        if (!weak)
            return;
        KPTipsUtil::hideHUDWithView(weak->view());
        if (KTNavigationController* nav = weak->navigationController())
            nav->popViewController(true);
    }));
    m_bag.add(m_viewModel.feedbackCommand().errors().subscribe([weak](const KTError& error) {
        if (!weak)
            return;
        // The waiting display goes first, so the message is not shown together with it. Nothing is
        // popped, and the user can submit the same text again.
        KPTipsUtil::hideHUDWithView(weak->view());
        KPTipsUtil::showTips(KOLocalized(error.domain), weak->view());
    }));
    // The views were made after the base class had loaded, so they are placed here once without
    // waiting for the next layout.
    viewDidLayoutSubviews();
}

void KODeviceFeedBackController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    // The base class may ask for a layout before viewDidLoad has built the box. The hint label is
    // made in the same pass, so testing the box is enough for both.
    if (!m_textContent)
        return;
    const int w = view()->width();
    // The box runs from 20 to 170 below the bar, and the hint starts 16 under it, at 186.
    m_textContent->setGeometry(16, barHeight() + 20, w - 32, 150);
    // A line of the font's own height: a fixed one cut the letters' feet, deeper in some languages.
    m_tipsLabel->setGeometry(16, barHeight() + 20 + 150 + 16, w - 32, m_tipsLabel->fontMetrics().height());
}

void KODeviceFeedBackController::viewWillDisappear(bool) {
    if (m_textView)
        m_textView->clearFocus();
}

void KODeviceFeedBackController::textViewDidChange() {
    // A composition still open (pinyin) is left alone; its end brings another change.
    if (m_textView->isComposing())
        return;
    // Only emptiness counts: a single space already enables the button, and deleting the last
    // character disables it again.
    baseNavigationRightItem()->setEnabled(!m_textView->text().isEmpty());
}

void KODeviceFeedBackController::submit() {
    m_textView->clearFocus();
    KPTipsUtil::showHUDWithMessage(QString(), view());
    // The oven is looked up at the moment of sending. With none in the session the product id is
    // sent as 0.
    const KOOvenDeviceModelPtr oven = KOUserInfo::userInfo()->deviceModel();
    m_viewModel.feedbackCommand().execute({oven ? oven->product_id() : qint64(0), m_textView->text()});
}
