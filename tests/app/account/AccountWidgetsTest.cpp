// The account forms and widgets on their own: input rules, the code boxes, the sign-in bar, the
// code page's countdown and the sign-in manager's recognition of WeChat answers.
#include "KTButton.h"
#include "account/KOAccountFlow.h"
#include "account/KOAccountViewModels.h"
#include "account/KOBindPhoneNumVC.h"
#include "account/KOChangeBindPhoneVC.h"
#include "account/KOChangePwdVC.h"
#include "account/KOForgetPwdVC.h"
#include "account/KOInputPhoneNumVC.h"
#include "account/KOInputVerificationCodeVC.h"
#include "account/KOOperatePhonePwdView.h"
#include "account/KOPasswordLoginVC.h"
#include "account/KOPhoneNumLoginView.h"
#include "account/KOPwdLoginView.h"
#include "account/KOResetPwdVC.h"
#include "account/KOThirdLoginBtnView.h"
#include "account/KOVerCodeInputView.h"
#include "account/KPAutoLoginManager.h"
#include "session/KOLoginUtil.h"
#include "session/KOOutsideRouting.h"
#include "session/KOOutsideServices.h"
#include "session/KOServiceKeys.h"
#include "session/KOUserInfo.h"
#include "shell/ComponentLaunch.h"
#include "widgets/KOHiddenEntrance.h"
#include "widgets/KOLoadingButton.h"
#include "widgets/KOMarginTextField.h"

#include "TestKeyboardWalk.h"
#include "TestTextCheck.h"
#include "TestTips.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KPTipsUtil.h"
#include "widgets/LinkLabel.h"
#include <QLineF>
#include <QPushButton>
#include <QToolButton>

#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTPhoneProfile.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

#include <QAction>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <functional>

#include "KTNavigationController.h"
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

QString toastText() {
    KOProgressHUD* hud = KOProgressHUD::HUDForView(KTWindow::keyWindow());
    return hud && hud->label() ? hud->label()->text() : QString();
}

// Types into a field the way a person does (each key is an edit).
void type(QLineEdit* field, const QString& text) {
    QTest::keyClicks(field, text);
}

// Replaces the whole text in one edit, as a paste does (insert() counts as the user's edit).
void paste(QLineEdit* field, const QString& text) {
    field->selectAll();
    field->insert(text);
}

} // namespace

class AccountWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        KTUserDefaults::standard().clear();
        KOUserInfo::restoreShared();
        KTLocalization::reload();
        window = std::make_unique<KTWindow>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        KOSignInProvider::resetForTesting();
        KTScheduler::install(nullptr);
    }
    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KTWindow> window;
};

// The hidden field belongs to the view from the start: a view whose row is never built leaves
// no window of its own behind, and the field shows only inside the row.
TEST_F(AccountWidgets, TheCodeViewOwnsItsFieldEvenWhenTheRowIsNeverBuilt) {
    auto strayFields = []() {
        int n = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            n += top->objectName() == QStringLiteral("verCodeField");
        return n;
    };
    const int before = strayFields();
    {
        KOVerCodeInputView unbuilt(window.get());
        EXPECT_EQ(unbuilt.textView()->parentWidget(), &unbuilt);
        EXPECT_EQ(strayFields(), before);
    }
    EXPECT_EQ(strayFields(), before);

    KOVerCodeInputView boxes(window.get());
    boxes.setGeometry(32, 100, 311, 56);
    boxes.show();
    EXPECT_FALSE(boxes.textView()->isVisible());
    boxes.goVerCodeViewWithMaxLenght();
    EXPECT_EQ(boxes.textView()->parentWidget(), boxes.contairView());
    EXPECT_TRUE(boxes.textView()->isVisible());
    boxes.goVerCodeViewWithMaxLenght();
    EXPECT_EQ(boxes.textView()->parentWidget(), boxes.contairView());
    EXPECT_EQ(strayFields(), before);
}

TEST_F(AccountWidgets, CodeBoxesMirrorTheFieldAndReportACompleteCodeOnce) {
    KOVerCodeInputView boxes(window.get());
    boxes.setGeometry(32, 100, 311, 56);
    QStringList codes;
    boxes.block = [&](const QString& code) { codes.append(code); };
    boxes.goVerCodeViewWithMaxLenght();
    ASSERT_EQ(boxes.viewArr().size(), 6);
    // (311 - 6 x 49) / 5
    EXPECT_DOUBLE_EQ(boxes.gap(), 3.4);
    EXPECT_TRUE(boxes.viewArr().at(0)->isCursorShown());

    type(boxes.textView(), QStringLiteral("12345"));
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(boxes.viewArr().at(4)->digit(), QStringLiteral("5"));
    EXPECT_TRUE(boxes.viewArr().at(5)->isCursorShown());
    EXPECT_FALSE(boxes.viewArr().at(4)->isCursorShown());

    type(boxes.textView(), QStringLiteral("6"));
    EXPECT_EQ(codes, QStringList{QStringLiteral("123456")});
    for (KOVerCodeBox* box : boxes.viewArr())
        EXPECT_FALSE(box->isCursorShown());

    // A pasted code with blanks and too many digits: the first six, once.
    paste(boxes.textView(), QStringLiteral("98 76 5432"));
    EXPECT_EQ(codes.last(), QStringLiteral("987654"));
    EXPECT_EQ(boxes.textView()->text(), QStringLiteral("987654"));

    // Only ASCII digits count: letters, full-width and other scripts' digits are dropped.
    paste(boxes.textView(), QStringLiteral("a1\uFF12\u0663b2 3x45"));
    EXPECT_EQ(boxes.textView()->text(), QStringLiteral("12345"));
    EXPECT_EQ(codes.size(), 2);
    EXPECT_EQ(boxes.viewArr().at(1)->digit(), QStringLiteral("2"));
    EXPECT_TRUE(boxes.viewArr().at(5)->isCursorShown());
    boxes.textView()->insert(QStringLiteral("\uFF16"));
    EXPECT_EQ(codes.size(), 2);
    type(boxes.textView(), QStringLiteral("6"));
    EXPECT_EQ(codes.last(), QStringLiteral("123456"));
    paste(boxes.textView(), QStringLiteral("987654"));
    EXPECT_EQ(codes.size(), 4);

    // Shortened to five: the cursor waits in the last box.
    boxes.textView()->end(false);
    QTest::keyClick(boxes.textView(), Qt::Key_Backspace);
    EXPECT_EQ(codes.size(), 4);
    EXPECT_TRUE(boxes.viewArr().at(5)->isCursorShown());

    // Building again leaves one empty row.
    boxes.goVerCodeViewWithMaxLenght();
    boxes.goVerCodeViewWithMaxLenght();
    EXPECT_EQ(boxes.findChildren<KOVerCodeBox*>().size(), 6);
    EXPECT_TRUE(boxes.textView()->text().isEmpty());
    EXPECT_TRUE(boxes.viewArr().at(0)->isCursorShown());

    KOVerCodeInputView none(window.get());
    none.setMaxLenght(0);
    none.goVerCodeViewWithMaxLenght();
    EXPECT_TRUE(none.viewArr().isEmpty());
}

// The boxes mirror the field; nothing of the field itself shows, not even its caret.
TEST_F(AccountWidgets, NothingOfTheCodeFieldShowsNotEvenItsCaret) {
    KOVerCodeInputView boxes(window.get());
    boxes.setGeometry(32, 100, 311, 56);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    boxes.show();
    // A caret that never blinks, so that it would be drawn in the picture.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    boxes.goVerCodeViewWithMaxLenght();
    type(boxes.textView(), QStringLiteral("3"));
    ASSERT_TRUE(boxes.textView()->hasFocus());
    const QImage withField = boxes.grab().toImage();
    boxes.textView()->hide();
    EXPECT_EQ(withField, boxes.grab().toImage());
    QApplication::setCursorFlashTime(flashTime);
}

// While a password is typed, what lies at the field's end is its clear button: pressing there
// empties the field, in both password forms.
TEST_F(AccountWidgets, WhileAPasswordIsTypedTheFieldsEndClearsIt) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (uint form : {OperatePhonePwdTypeResetPassword, OperatePhonePwdTypeChangePassword}) {
        SCOPED_TRACE(form);
        KOOperatePhonePwdView view(window.get());
        view.setOperateType(form);
        view.setGeometry(0, 0, 375, 252);
        view.show();
        KOMarginTextField* field = view.mobileTextFl();
        field->setFocus();
        QApplication::processEvents();
        type(field, QStringLiteral("secret1"));
        // Masked as it is typed.
        EXPECT_EQ(field->text(), QStringLiteral("secret1"));
        EXPECT_NE(field->displayText(), QStringLiteral("secret1"));
        QToolButton* clear = field->clearButton();
        ASSERT_TRUE(clear);
        ASSERT_TRUE(clear->isVisible());
        const QPoint spot = clear->geometry().center();
        EXPECT_EQ(field->childAt(spot), clear);
        QWidget* hit = window->childAt(field->mapTo(window.get(), spot));
        ASSERT_EQ(hit, clear);
        QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->rect().center());
        EXPECT_TRUE(field->text().isEmpty());
    }
}

// A new password can be read before it is set: the switch under the field shows and hides it,
// and the count beside it says how much of the limit is used, so a cut at 16 is seen.
TEST_F(AccountWidgets, ANewPasswordCanBeShownAndItsLimitIsSeen) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (uint form : {OperatePhonePwdTypeResetPassword, OperatePhonePwdTypeChangePassword}) {
        SCOPED_TRACE(form);
        KOOperatePhonePwdView view(window.get());
        view.setOperateType(form);
        view.setGeometry(0, 0, 375, 252);
        view.show();
        KOMarginTextField* field = view.mobileTextFl();
        field->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(view.countLabel()->text(), QStringLiteral("0/16"));
        type(field, QStringLiteral("abcdefghijklmnopq"));
        EXPECT_EQ(field->text(), QStringLiteral("abcdefghijklmnop"));
        EXPECT_EQ(view.countLabel()->text(), QStringLiteral("16/16"));
        EXPECT_NE(field->displayText(), field->text());

        // The switch, where the person presses it, is the switch; it shows, then hides again.
        QPushButton* reveal = view.revealBtn();
        ASSERT_TRUE(reveal->isVisible());
        EXPECT_EQ(reveal->text(), QStringLiteral("显示"));
        const QPoint spot = reveal->mapTo(window.get(), reveal->rect().center());
        QWidget* hit = window->childAt(spot);
        ASSERT_EQ(hit, reveal);
        for (const QWidget* other :
             {static_cast<const QWidget*>(field), static_cast<const QWidget*>(view.loginBtn())})
            EXPECT_FALSE(QRect(other->mapTo(window.get(), QPoint(0, 0)), other->size())
                             .intersects(QRect(reveal->mapTo(window.get(), QPoint(0, 0)), reveal->size())));
        QTest::mouseClick(hit, Qt::LeftButton);
        EXPECT_EQ(field->displayText(), QStringLiteral("abcdefghijklmnop"));
        EXPECT_EQ(reveal->text(), QStringLiteral("隐藏"));
        QTest::mouseClick(reveal, Qt::LeftButton);
        EXPECT_NE(field->displayText(), field->text());
    }
    // Not on a phone number's form.
    KOOperatePhonePwdView phone(window.get());
    phone.setOperateType(OperatePhonePwdTypeChangePhone);
    phone.setGeometry(0, 0, 375, 252);
    phone.show();
    EXPECT_FALSE(phone.revealBtn()->isVisible());
    EXPECT_FALSE(phone.countLabel()->isVisible());
}

// The new-password pages as the user meets them in each language: the show/hide switch and the
// "0/16" count have a row of their own under the field, with room above and below it, not
// squeezed between the field's line and the confirm button; each drawn whole, apart.
TEST_F(AccountWidgets, ANewPasswordsSwitchAndCountHaveARowOfTheirOwn) {
    const auto restore = qScopeGuard([] { KTLocalization::setLanguage(QStringLiteral("zh_CN")); });
    const std::function<KTViewController*()> pages[] = {[] { return new KOResetPwdVC; },
                                                        [] { return new KOChangePwdVC; }};
    for (const QString& language : KTLocalization::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        KTLocalization::setLanguage(language);
        for (const auto& make : pages) {
            KTViewController* page = make();
            window->setRootViewController(page);
            clock->advance(500);
            QApplication::processEvents();
            auto* form = page->view()->findChild<KOOperatePhonePwdView*>();
            ASSERT_TRUE(form);
            const auto at = [this](const QWidget* w) {
                return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
            };
            const QRect field = at(form->mobileTextFl());
            const QRect button = at(form->loginBtn());
            for (const QWidget* part : {static_cast<const QWidget*>(form->revealBtn()),
                                        static_cast<const QWidget*>(form->countLabel())}) {
                SCOPED_TRACE(part->objectName().toStdString());
                ASSERT_TRUE(part->isVisible());
                EXPECT_EQ(KTTestSupport::cutOf(part), "");
                const QRect row = at(part);
                EXPECT_GE(row.top() - (field.bottom() + 1), 8) << "against the field";
                EXPECT_GE(button.top() - (row.bottom() + 1), 16) << "against the button";
            }
            const QList<QRectF> reveal = KTTestSupport::lineInks(form->revealBtn());
            const QList<QRectF> count = KTTestSupport::lineInks(form->countLabel());
            ASSERT_EQ(reveal.size(), 1);
            ASSERT_EQ(count.size(), 1);
            const QRectF revealInk = reveal.first().translated(at(form->revealBtn()).topLeft());
            const QRectF countInk = count.first().translated(at(form->countLabel()).topLeft());
            EXPECT_LT(revealInk.right(), countInk.left());
            window->setRootViewController(nullptr);
        }
    }
}

TEST_F(AccountWidgets, FormsEnableTheirButtonAtTheThresholdAndCutLongInput) {
    struct Case {
        uint type;
        QString title;
        QString button;
        int threshold;
        int limit;
    };
    const Case cases[] = {
        {OperatePhonePwdTypeBindPhone, QStringLiteral("绑定手机号"), QStringLiteral("获取验证码"), 11, 11},
        {OperatePhonePwdTypeForgotPassword, QStringLiteral("忘记密码"), QStringLiteral("下一步"), 11, 11},
        {OperatePhonePwdTypeResetPassword, QStringLiteral("重置密码"), QStringLiteral("确认"), 6, 16},
        {OperatePhonePwdTypeChangePassword, QStringLiteral("修改密码"), QStringLiteral("确认"), 6, 16},
        {OperatePhonePwdTypeChangePhone, QStringLiteral("修改绑定手机号"), QStringLiteral("获取验证码"), 11,
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        KOOperatePhonePwdView form(window.get());
        form.setOperateType(c.type);
        form.resize(375, 252);
        EXPECT_EQ(form.titleLb()->text(), c.title);
        EXPECT_EQ(form.loginBtn()->title(), c.button);
        EXPECT_FALSE(form.loginBtn()->isEnabled());
        QStringList taps;
        form.operateBtnActionBlock = [&](const QString& text) { taps.append(text); };
        type(form.mobileTextFl(), QStringLiteral("1").repeated(c.threshold - 1));
        EXPECT_FALSE(form.loginBtn()->isEnabled());
        type(form.mobileTextFl(), QStringLiteral("2"));
        EXPECT_TRUE(form.loginBtn()->isEnabled());
        paste(form.mobileTextFl(), QStringLiteral("3").repeated(c.limit + 3));
        EXPECT_EQ(form.mobileTextFl()->text().size(), c.limit);
        form.loginBtn()->click();
        EXPECT_EQ(taps, QStringList{QStringLiteral("3").repeated(c.limit)});
        QTest::keyClick(form.mobileTextFl(), Qt::Key_Backspace);
        if (c.threshold == c.limit) {
            EXPECT_FALSE(form.loginBtn()->isEnabled());
        }
        // A password form masks what is typed, a phone form shows it; no form's field carries a
        // control of its own besides its clear button.
        EXPECT_EQ(form.mobileTextFl()->echoMode(),
                  c.threshold == c.limit ? QLineEdit::Normal : QLineEdit::Password);
        EXPECT_TRUE(form.mobileTextFl()->actions().isEmpty());
        // Loading, then completed, then restored for another try.
        form.startLoading();
        EXPECT_TRUE(form.loginBtn()->isSpinning());
        form.loadCompleted();
        form.initialize();
        EXPECT_EQ(form.loginBtn()->title(), c.button);
        EXPECT_TRUE(form.loginBtn()->isUserInteractionEnabled());
        EXPECT_TRUE(form.loginBtn()->currentImageName().isEmpty());
    }
    // The bind form sets its field 20 points lower than the others (the empty notice line).
    KOOperatePhonePwdView bind(window.get());
    bind.setOperateType(OperatePhonePwdTypeBindPhone);
    bind.show();
    bind.resize(375, 252);
    KOOperatePhonePwdView change(window.get());
    change.setOperateType(OperatePhonePwdTypeChangePhone);
    change.show();
    change.resize(375, 252);
    EXPECT_EQ(bind.mobileTextFl()->y() - change.mobileTextFl()->y(), 20);
}

TEST_F(AccountWidgets, LoginFormsFollowTheirInputRules) {
    KOPhoneNumLoginView phone(window.get());
    phone.resize(375, 300);
    type(phone.mobileTextFl(), QStringLiteral("1380000000"));
    EXPECT_FALSE(phone.loginBtn()->isEnabled());
    type(phone.mobileTextFl(), QStringLiteral("12"));
    EXPECT_EQ(phone.mobileTextFl()->text(), QStringLiteral("13800000001"));
    EXPECT_TRUE(phone.loginBtn()->isEnabled());

    KOPwdLoginView pwd(window.get());
    pwd.resize(375, pwd.contentHeightForWidth(375));
    type(pwd.mobileTextFl(), QStringLiteral("1380000000"));
    type(pwd.pwdTextFl(), QStringLiteral("abcdef"));
    EXPECT_FALSE(pwd.loginBtn()->isEnabled());
    type(pwd.mobileTextFl(), QStringLiteral("1"));
    EXPECT_TRUE(pwd.loginBtn()->isEnabled());
    QTest::keyClick(pwd.pwdTextFl(), Qt::Key_Backspace);
    EXPECT_FALSE(pwd.loginBtn()->isEnabled());
    type(pwd.pwdTextFl(), QStringLiteral("fghijklmnopqrstu"));
    EXPECT_EQ(pwd.pwdTextFl()->text().size(), 16);
    // An emoji that would end at the 17th unit is dropped whole, never cut in half.
    pwd.pwdTextFl()->setText(QStringLiteral("abcdefghijklmno"));
    QInputMethodEvent emoji;
    emoji.setCommitString(QStringLiteral("\U0001F600"));
    QApplication::sendEvent(pwd.pwdTextFl(), &emoji);
    EXPECT_EQ(pwd.pwdTextFl()->text(), QStringLiteral("abcdefghijklmno"));
    pwd.pwdTextFl()->setText(QStringLiteral("abcdefghijklmn"));
    QApplication::sendEvent(pwd.pwdTextFl(), &emoji);
    EXPECT_EQ(pwd.pwdTextFl()->text(), QStringLiteral("abcdefghijklmn\U0001F600"));
    EXPECT_EQ(pwd.pwdTextFl()->echoMode(), QLineEdit::Password);
    // Links share one line: code login on the left, the forgot link ending at the right edge.
    EXPECT_EQ(pwd.switchBtn()->x(), pwd.loginBtn()->x());
    EXPECT_EQ(pwd.forgetBtn()->geometry().right(), pwd.loginBtn()->geometry().right());
    EXPECT_EQ(pwd.forgetBtn()->y(), pwd.switchBtn()->y());
}

TEST_F(AccountWidgets, SignInBarChecksTheAppsAndReportsTapsLinksAndFiveTaps) {
    KOThirdLoginBtnView bar(window.get());
    bar.setGeometry(0, 500, 375, bar.sizeHint().height());
    bar.show();
    QList<int> tags;
    QList<int> links;
    int envOpens = 0;
    bar.thirdLoginActionBlock = [&](QWidget* b) { tags.append(b->property("tag").toInt()); };
    bar.protocolBtnActionBlock = [&](int type) { links.append(type); };
    bar.clickModifyEnv = [&]() { ++envOpens; };

    KOSignInProvider::setInstalled(KOSignInProvider::KindWeChat, false);
    bar.wxBtn()->click();
    EXPECT_TRUE(tags.isEmpty());
    EXPECT_EQ(toastText(), QStringLiteral("未安装\"微信\"，请用其他方式重试"));
    KOSignInProvider::setInstalled(KOSignInProvider::KindQQ, false);
    bar.qqBtn()->click();
    EXPECT_EQ(toastText(), QStringLiteral("未安装\"QQ\"，请用其他方式重试"));
    KOSignInProvider::setInstalled(KOSignInProvider::KindWeChat, true);
    bar.wxBtn()->click();
    bar.appleBtn()->click();
    EXPECT_EQ(tags, (QList<int>{100, 102}));

    // The three buttons centre on the QQ button with 40-point gaps.
    EXPECT_EQ(bar.qqBtn()->x(), (375 - 44) / 2);
    EXPECT_EQ(bar.qqBtn()->x() - bar.wxBtn()->geometry().right() - 1, 40);
    EXPECT_EQ(bar.appleBtn()->x() - bar.qqBtn()->geometry().right() - 1, 40);

    bar.linkLabel()->regularLinkClickBlock(QStringLiteral("用户协议"));
    bar.linkLabel()->regularLinkClickBlock(QStringLiteral("隐私政策"));
    EXPECT_EQ(links, (QList<int>{0, 1}));

    // Five quick taps on the strip report once; four, or a pause in between, do not.
    auto* strip = bar.modifyEnvView()->findChild<KOHiddenEntrance*>();
    ASSERT_TRUE(strip);
    for (int i = 0; i < 4; ++i) {
        strip->tap();
        clock->advance(100);
    }
    EXPECT_EQ(envOpens, 0);
    clock->advance(KOHiddenEntrance::MaxGapMs + 1);
    strip->tap();
    EXPECT_EQ(envOpens, 0);
    for (int i = 0; i < 4; ++i) {
        clock->advance(100);
        strip->tap();
    }
    EXPECT_EQ(envOpens, 1);
    // The strip lies above the WeChat button's left part.
    EXPECT_EQ(bar.childAt(bar.wxBtn()->geometry().topLeft() + QPoint(1, 1)), bar.modifyEnvView());
}

TEST_F(AccountWidgets, CodePageCountsDownFromTheCallersRemainingSeconds) {
    struct Case {
        bool isOverTime;
        int overTime;
        int ticks;
    };
    const Case cases[] = {{true, 45, 45}, {false, 45, 60}, {true, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overTime);
        auto* page = static_cast<KOInputVerificationCodeVC*>(
            KOAccountFlow::verificationPage(1, QStringLiteral("13800000001"), c.overTime, c.isOverTime));
        window->setRootViewController(page);
        EXPECT_EQ(page->subTitleLb()->text(), QStringLiteral("已发送6位验证码至 13800000001"));
        EXPECT_FALSE(page->getCodeBtn()->isEnabled());
        EXPECT_EQ(page->getCodeBtn()->title(KTButton::StateDisabled),
                  QStringLiteral("重新发送(%1s)").arg(c.isOverTime ? c.overTime : 60));
        clock->advance(qint64(c.ticks - 1) * 1000);
        EXPECT_FALSE(page->getCodeBtn()->isEnabled());
        clock->advance(1000);
        EXPECT_TRUE(page->getCodeBtn()->isEnabled());
        EXPECT_EQ(page->getCodeBtn()->title(), QStringLiteral("重新发送"));
        EXPECT_FALSE(page->isCounting());
    }
}

// Every second of the wait is readable in full in the 150-point button, on both phone widths.
TEST_F(AccountWidgets, CodePageCountdownTitleIsNeverCut) {
    for (const KTPhoneProfile& profile : {KTPhoneProfile::phone375(), KTPhoneProfile::phone414()}) {
        SCOPED_TRACE(profile.width);
        KTPhoneProfile::setCurrent(profile);
        window->resize(profile.width, profile.height);
        auto* page = static_cast<KOInputVerificationCodeVC*>(
            KOAccountFlow::verificationPage(1, QStringLiteral("13800000001"), 0, false));
        window->setRootViewController(page);
        KTButton* button = page->getCodeBtn();
        EXPECT_EQ(button->size(), QSize(150, 30));
        for (int left = 60; left >= 1; --left) {
            const QString title = button->title(KTButton::StateDisabled);
            ASSERT_EQ(title, QStringLiteral("重新发送(%1s)").arg(left));
            const QRect room = button->titleRect();
            EXPECT_GE(room.width(), QFontMetricsF(button->font()).horizontalAdvance(title))
                << title.toStdString();
            EXPECT_EQ(QFontMetrics(button->font()).elidedText(title, Qt::ElideRight, room.width()), title);
            EXPECT_TRUE(button->rect().contains(room)) << title.toStdString();
            clock->advance(1000);
        }
    }
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
}

TEST_F(AccountWidgets, ResendWindowHoldsForTheSameNumberAndPurposeForSixtySeconds) {
    const QString phone = QStringLiteral("13800000001");
    const QString other = QStringLiteral("13800000002");
    KOAccountFlow::recordCodeSent(VerifyCodeTypeLogin, phone);
    clock->advance(20000);
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin), 40);
    EXPECT_FALSE(KOAccountFlow::resendSecondsLeft(other, VerifyCodeTypeLogin));
    EXPECT_FALSE(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeForgotPassword));

    // Each purpose and number keeps its own record: a code for a new number (a phone change)
    // neither ends the sign-in window nor touches the account's own number.
    KOUserInfo::userInfo()->setPhone(phone);
    KOAccountFlow::recordCodeSent(VerifyCodeTypeChangePhone, other);
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(other, VerifyCodeTypeChangePhone), 60);
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin), 40);
    EXPECT_FALSE(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeChangePhone));
    EXPECT_EQ(KOUserInfo::userInfo()->phone(), phone);

    // The wall clock set back an hour, or forward a day, moves nothing.
    clock->setWallNow(clock->wallNow() - 3600 * 1000);
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin), 40);
    clock->setWallNow(clock->wallNow() + 24 * 3600 * 1000);
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin), 40);

    clock->advance(39999);
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin), 1);
    clock->advance(1);
    EXPECT_FALSE(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin));
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(other, VerifyCodeTypeChangePhone), 20);

    // A used code ends its own window only; a cleared session ends them all.
    KOAccountFlow::recordCodeSent(VerifyCodeTypeLogin, phone);
    KOAccountFlow::clearCodeRecord(VerifyCodeTypeChangePhone, other);
    EXPECT_FALSE(KOAccountFlow::resendSecondsLeft(other, VerifyCodeTypeChangePhone));
    EXPECT_EQ(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin), 60);
    KOUserInfo::userInfo()->clearInfoCompletion();
    EXPECT_FALSE(KOAccountFlow::resendSecondsLeft(phone, VerifyCodeTypeLogin));
}

TEST_F(AccountWidgets, WechatAnswersAreRecognisedByHostAndState) {
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    const QString wx = KOServiceKeys::weChatAppId();
    const QString own = KPAutoLoginManager::universalLinkHost();
    const QVariantMap sms{{"UIApplicationOpenURLOptionsSourceApplicationKey", "com.apple.MobileSMS"}};
    struct Case {
        QString url;
        QVariantMap options;
        bool handled;
    };
    const QList<Case> cases = {
        {wx + "://wapoauth?code=1", sms, true},
        {wx + "://wapoauth?code=1", {}, false},
        {wx + "://oauth?code=1&state=KPPlus", {}, true},
        {wx + "://oauth?code=1&state=kpplus", {}, false},
        {wx + "://oauth?code=1", {}, false},
        {wx + "://pay?ret=0&state=KPPlus", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KPAutoLoginManager::checkWechatAutoURL(QUrl(c.url), c.options), c.handled)
            << c.url.toStdString();
    if (!own.isEmpty()) {
        const QString link = KOServiceKeys::universalLink();
        EXPECT_TRUE(KPAutoLoginManager::checkWechatAutoURL(QUrl(link + "oauth?code=2&state=KPPlus"), {}));
        EXPECT_FALSE(KPAutoLoginManager::checkWechatAutoURL(QUrl(link + "x?code=2&state=KPPlus"), {}));
    }
    KOWeChatApi::resetForTesting();
}

TEST_F(AccountWidgets, AWechatAnswerReachesBothReceiversOnceAndAShareClearsThem) {
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    manager->resetForTesting();
    struct Page : QObject, KPWechatAutoLoginDelegate {
        QStringList codes;
        QList<int> errCodes;
        void wechatDidRecvAuthResponse(const KOWeChatAuthResp& r) override {
            codes.append(r.code);
            errCodes.append(r.errCode);
        }
        void appleDidReceAppleIDCredential(const KOAppleIDCredential&) override {}
    } page;
    QStringList blockCodes;
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    manager->wechatAutoLoginRequestInViewController(
        nullptr, [&](const KOWeChatAuthResp& r) { blockCodes.append(r.code); });
    clock->advance(1);
    ASSERT_EQ(blockCodes.size(), 1);
    EXPECT_FALSE(blockCodes.first().isEmpty());
    // A block left over from an earlier request hears the next answer too.
    manager->wechatAutoLoginRequestInViewController(
        nullptr, [&](const KOWeChatAuthResp& r) { blockCodes.append(r.code); });
    manager->wechatAutoLoginRequestInViewController(nullptr, &page);
    EXPECT_TRUE(manager->pendingWechatState().startsWith(KPAutoLoginManager::WechatState));
    clock->advance(1);
    // The superseded request's answer comes first and is its own: it is passed over, and the
    // request that waits is granted by its own answer, once.
    ASSERT_EQ(page.codes.size(), 1);
    EXPECT_FALSE(page.codes.first().isEmpty());
    EXPECT_EQ(page.errCodes.first(), 0);
    ASSERT_EQ(blockCodes.size(), 2);
    EXPECT_EQ(blockCodes.last(), page.codes.first());
    EXPECT_FALSE(manager->hasPendingWechatReceiver());

    // A late refusal of an earlier request does not cancel the newer one either.
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerCancel);
    manager->wechatAutoLoginRequestInViewController(nullptr, &page);
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    manager->wechatAutoLoginRequestInViewController(nullptr, &page);
    clock->advance(1);
    ASSERT_EQ(page.codes.size(), 2);
    EXPECT_FALSE(page.codes.last().isEmpty());
    EXPECT_EQ(page.errCodes.last(), 0);

    // Every request carries a state of its own.
    manager->wechatAutoLoginRequestInViewController(nullptr, &page);
    const QString first = manager->pendingWechatState();
    clock->advance(1);
    ASSERT_EQ(page.codes.size(), 3);
    EXPECT_FALSE(page.codes.last().isEmpty());
    EXPECT_EQ(page.errCodes.last(), 0);
    manager->wechatAutoLoginRequestInViewController(nullptr, &page);
    EXPECT_NE(manager->pendingWechatState(), first);
    EXPECT_GT(manager->pendingWechatState().size(), KPAutoLoginManager::WechatState.size() + 16);
    clock->advance(1);
    ASSERT_EQ(page.codes.size(), 4);

    // A refusal reaches the page without a code; a share clears the receiver unheard.
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerCancel);
    manager->wechatAutoLoginRequestInViewController(nullptr, &page);
    clock->advance(1);
    ASSERT_EQ(page.codes.size(), 5);
    EXPECT_TRUE(page.codes.last().isEmpty());
    EXPECT_EQ(page.errCodes.last(), -2);
    manager->wechatAutoLoginRequestInViewController(nullptr, &page);
    manager->onOutsideResponse(QStringLiteral("wechat"), {{"kind", "share"}});
    EXPECT_FALSE(manager->hasPendingWechatReceiver());
    clock->advance(1);
    EXPECT_EQ(page.codes.size(), 5);
    manager->resetForTesting();
}

TEST_F(AccountWidgets, AWechatCallbackWithAnotherStateIsAFailedAuthorisation) {
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    manager->resetForTesting();
    QList<KOWeChatAuthResp> answers;
    // The provider's own answers wait on the clock, which stays still: only the callbacks below
    // reply.
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    const QString wx = KOServiceKeys::weChatAppId();
    struct Case {
        QString state; // "pending": the waiting request's own state
        bool granted;
    };
    const Case cases[] = {
        {QStringLiteral("KPPlus"), false},
        {QStringLiteral("pending"), true},
        {QStringLiteral("pending-other"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state.toStdString());
        manager->wechatAutoLoginRequestInViewController(
            nullptr, [&](const KOWeChatAuthResp& r) { answers.append(r); });
        const QString pending = manager->pendingWechatState();
        const QString state = c.state == QStringLiteral("pending")         ? pending
                              : c.state == QStringLiteral("pending-other") ? pending + QStringLiteral("0")
                                                                           : c.state;
        ASSERT_TRUE(KPAutoLoginManager::checkWechatAutoURL(
            QUrl(wx + QStringLiteral("://oauth?code=abc&state=") + state), {}));
        ASSERT_FALSE(answers.isEmpty());
        EXPECT_EQ(answers.last().code, c.granted ? QStringLiteral("abc") : QString());
        EXPECT_EQ(answers.last().errCode, c.granted ? 0 : KPAutoLoginManager::WechatStateMismatch);
        EXPECT_TRUE(manager->pendingWechatState().isEmpty());
    }
    EXPECT_EQ(answers.size(), 3);
    // A replay of the accepted answer, with nothing waiting, reaches nobody.
    manager->onOutsideResponse(QStringLiteral("wechat"),
                               {{"kind", "auth"}, {"code", "abc"}, {"state", "KPPlus"}});
    EXPECT_EQ(answers.size(), 3);
    manager->resetForTesting();
    KOWeChatApi::resetForTesting();
}

TEST_F(AccountWidgets, ARefusalThatComesBackAsACallbackAddressReachesTheWaitingReceiver) {
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    manager->resetForTesting();
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant); // the clock stays still
    const QString wx = KOServiceKeys::weChatAppId();
    for (const int errCode : {-2, -4}) {
        SCOPED_TRACE(errCode);
        QList<KOWeChatAuthResp> answers;
        manager->wechatAutoLoginRequestInViewController(
            nullptr, [&](const KOWeChatAuthResp& r) { answers.append(r); });
        const QString url =
            wx +
            QStringLiteral("://oauth?errCode=%1&state=%2").arg(errCode).arg(manager->pendingWechatState());
        ASSERT_TRUE(KPAutoLoginManager::checkWechatAutoURL(QUrl(url), {}));
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers.first().errCode, errCode);
        EXPECT_TRUE(answers.first().code.isEmpty());
        EXPECT_FALSE(manager->hasPendingWechatReceiver());
    }
    manager->resetForTesting();
    KOWeChatApi::resetForTesting();
}

// An earlier request's answer that comes back by address, late or twice, is that request's own,
// as its direct answer is: it neither grants nor fails the request that waits now.
TEST_F(AccountWidgets, AnEarlierRequestsAnswerByAddressLeavesTheWaitingRequestWaiting) {
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    manager->resetForTesting();
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant); // the clock stays still
    const QString wx = KOServiceKeys::weChatAppId();
    const auto answerByAddress = [&](const QString& query, const QString& state) {
        return KPAutoLoginManager::checkWechatAutoURL(
            QUrl(wx + QStringLiteral("://oauth?") + query + QStringLiteral("&state=") + state), {});
    };
    struct Case {
        const char* name;
        QString query;
        bool answeredBefore; // the earlier request had its answer already
    };
    const Case cases[] = {
        {"a grant of a superseded request", QStringLiteral("code=old"), false},
        {"a cancel of a superseded request", QStringLiteral("errCode=-2"), false},
        {"a denial of a superseded request", QStringLiteral("errCode=-4"), false},
        {"a grant of an answered request, again", QStringLiteral("code=old"), true},
        {"a cancel of an answered request, late", QStringLiteral("errCode=-2"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<KOWeChatAuthResp> answers;
        const auto receiver = [&](const KOWeChatAuthResp& r) { answers.append(r); };
        manager->wechatAutoLoginRequestInViewController(nullptr, receiver);
        const QString earlier = manager->pendingWechatState();
        if (c.answeredBefore) {
            ASSERT_TRUE(answerByAddress(QStringLiteral("code=old"), earlier));
            ASSERT_EQ(answers.size(), 1);
            answers.clear();
        }
        manager->wechatAutoLoginRequestInViewController(nullptr, receiver);
        const QString waiting = manager->pendingWechatState();
        ASSERT_TRUE(answerByAddress(c.query, earlier));
        EXPECT_TRUE(answers.isEmpty());
        EXPECT_EQ(manager->pendingWechatState(), waiting);
        EXPECT_TRUE(manager->hasPendingWechatReceiver());
        // The waiting request's own answer still grants it, once.
        ASSERT_TRUE(answerByAddress(QStringLiteral("code=new"), waiting));
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers.first().errCode, 0);
        EXPECT_EQ(answers.first().code, QStringLiteral("new"));
        EXPECT_FALSE(manager->hasPendingWechatReceiver());
    }
    manager->resetForTesting();
    KOWeChatApi::resetForTesting();
}

TEST_F(AccountWidgets, AQQAnswerCountsOnlyForTheRequestThatWaitsForIt) {
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    manager->resetForTesting();
    struct Page : QObject, KOTencentSessionDelegate {
        QStringList events;
        void tencentDidLogin() override {
            events.append(QStringLiteral("login ") + KPAutoLoginManager::sharedManager()->tencentOpenId());
        }
        void tencentDidNotLogin(bool cancelled) override {
            events.append(cancelled ? QStringLiteral("cancelled") : QStringLiteral("failed"));
        }
        void tencentDidNotNetWork() override { events.append(QStringLiteral("offline")); }
    } page;
    const QString qq =
        QStringLiteral("tencent") + KOServiceKeys::qqAppId() + QStringLiteral("://qzapp/mqzone/0");
    auto answer = [&](const QString& query) {
        manager->onOutsideResponse(QStringLiteral("qq"),
                                   {{"openid", QUrlQuery(query).queryItemValue("openid")},
                                    {"state", QUrlQuery(query).queryItemValue("state")},
                                    {"url", qq + "?" + query}});
    };
    // The provider's own answers wait on the clock, which stays still: only the addresses reply.
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);

    // Nothing waits: an address signs nobody in and leaves the open id alone.
    answer(QStringLiteral("openid=stray"));
    EXPECT_TRUE(page.events.isEmpty());
    EXPECT_TRUE(manager->tencentOpenId().isEmpty());

    struct Case {
        QString state; // "pending": the waiting request's own
        QString event;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("failed")},
        {QStringLiteral("pending-other"), QStringLiteral("failed")},
        {QStringLiteral("pending"), QStringLiteral("login forged")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state.toStdString());
        manager->tencentAutoLoginRequestWithDelegate(&page);
        const QString pending = manager->pendingTencentState();
        ASSERT_FALSE(pending.isEmpty());
        const QString state = c.state == QStringLiteral("pending")         ? pending
                              : c.state == QStringLiteral("pending-other") ? pending + QStringLiteral("0")
                                                                           : QString();
        answer(QStringLiteral("openid=forged&state=") + state);
        ASSERT_FALSE(page.events.isEmpty());
        EXPECT_EQ(page.events.last(), c.event);
        EXPECT_TRUE(manager->pendingTencentState().isEmpty());
    }
    EXPECT_EQ(page.events.size(), 3);
    EXPECT_EQ(manager->tencentOpenId(), QStringLiteral("forged"));
    // The provider's answer to a request already answered reaches nobody.
    clock->advance(1);
    EXPECT_EQ(page.events.size(), 3);

    // A real round trip: the provider's address carries the request's state back.
    manager->resetForTesting();
    KOSignInProvider::setGrantedOpenId(QStringLiteral("open-qq"));
    KOSignInProvider::setUrlRouter([&](const QUrl& url) {
        answer(url.query(QUrl::FullyDecoded));
        return true;
    });
    manager->tencentAutoLoginRequestWithDelegate(&page);
    clock->advance(1);
    ASSERT_EQ(page.events.size(), 4);
    EXPECT_EQ(page.events.last(), QStringLiteral("login open-qq"));
    manager->resetForTesting();
}

// As its own QQ session delegate the manager asks for the person's information after the
// login and hands the answer on; a page that takes the callbacks itself leaves it out.
TEST_F(AccountWidgets, TheManagerAsItsOwnQQDelegateAsksForTheUserInformationAndForwardsIt) {
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    manager->resetForTesting();
    struct Listener : QObject, KOTencentSessionDelegate {
        QStringList events;
        QList<QVariantMap> infos;
        void tencentDidLogin() override { events.append(QStringLiteral("login")); }
        void tencentDidNotLogin(bool) override { events.append(QStringLiteral("failed")); }
        void tencentDidNotNetWork() override { events.append(QStringLiteral("offline")); }
        void getUserInfoResponse(const QVariantMap& response) override { infos.append(response); }
    } listener, page;
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setGrantedOpenId(QStringLiteral("open-qq"));
    manager->setTencentAutoDelegate(&listener);

    manager->tencentAutoLoginRequestWithDelegate(nullptr);
    clock->advance(0);
    EXPECT_EQ(listener.events, QStringList{QStringLiteral("login")});
    ASSERT_EQ(listener.infos.size(), 1);
    EXPECT_EQ(listener.infos[0].value(QStringLiteral("ret")).toInt(), 0);
    EXPECT_EQ(listener.infos[0].value(QStringLiteral("openid")).toString(), QStringLiteral("open-qq"));

    manager->tencentAutoLoginRequestWithDelegate(&page);
    clock->advance(0);
    EXPECT_EQ(page.events, QStringList{QStringLiteral("login")});
    EXPECT_TRUE(page.infos.isEmpty());
    EXPECT_EQ(listener.events.size(), 1);
    EXPECT_EQ(listener.infos.size(), 1);
    manager->resetForTesting();
}

TEST_F(AccountWidgets, WechatResponsesAreSortedByTheirTypeNotByTheirKeys) {
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    WXApiManager* wx = WXApiManager::sharedManager();
    struct Delegate : KPWechatAutoLoginDelegate {
        QStringList codes;
        void wechatDidRecvAuthResponse(const KOWeChatAuthResp& r) override { codes.append(r.code); }
        void appleDidReceAppleIDCredential(const KOAppleIDCredential&) override {}
    } delegate;
    QList<int> shares;
    wx->delegate = &delegate;
    const auto appShareCallback = std::exchange(wx->WXShareCallBack, [&](const QVariantMap& r) {
        shares.append(r.value(QStringLiteral("errCode")).toInt());
    });
    struct Case {
        QString address;
        int shares;
        QString tip;
        int granted;
    };
    const QString scheme = KOServiceKeys::weChatAppId() + QStringLiteral("://");
    const QString link = KOServiceKeys::universalLink();
    const Case cases[] = {
        {scheme + "share?errCode=-2", 1, QString(), 0},
        {scheme + "share?errCode=0&code=x&kind=auth", 2, QString(), 0},
        {scheme + "pay?errCode=-2&code=x", 2, QString(), 0},
        {scheme + "oauth?errCode=-2", 2, QStringLiteral("用户授权失败"), 0},
        {link + "oauth?errCode=-4", 2, QStringLiteral("用户授权失败"), 0},
        {scheme + "oauth?errCode=0&code=granted", 2, QString(), 1},
        {scheme + "oauth?errCode=-1&code=x", 2, QString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        KPTipsUtil::hideHUDWithView(KTWindow::keyWindow());
        const QUrl url(c.address);
        ASSERT_TRUE(url.scheme() == QStringLiteral("https") ? KOWeChatApi::handleOpenUniversalLink(url, wx)
                                                            : KOWeChatApi::handleOpenURL(url, wx));
        EXPECT_EQ(shares.size(), c.shares);
        EXPECT_EQ(toastText(), c.tip);
        EXPECT_EQ(delegate.codes.size(), c.granted);
    }
    EXPECT_EQ(shares, (QList<int>{-2, 0}));
    EXPECT_EQ(delegate.codes, QStringList{QStringLiteral("granted")});
    wx->delegate = nullptr;
    wx->WXShareCallBack = appShareCallback;
    KOWeChatApi::resetForTesting();
}

namespace {
QStringList* g_accountConsole = nullptr;
void captureAccountConsole(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (g_accountConsole)
        g_accountConsole->append(message);
}

} // namespace

// The console line of a WeChat request says whether it went out: not when WeChat is missing.
TEST_F(AccountWidgets, AWechatRequestLogsWhetherItWasSent) {
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    manager->resetForTesting();
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    struct Case {
        bool installed;
        QString line;
    };
    const Case cases[] = {{false, QStringLiteral("[account] sendAuthReq NO")},
                          {true, QStringLiteral("[account] sendAuthReq YES")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        QStringList console;
        g_accountConsole = &console;
        const QtMessageHandler previous = qInstallMessageHandler(captureAccountConsole);
        KOSignInProvider::setInstalled(KOSignInProvider::KindWeChat, c.installed);
        manager->wechatAutoLoginRequestInViewController(nullptr, [](const KOWeChatAuthResp&) {});
        clock->advance(1);
        qInstallMessageHandler(previous);
        g_accountConsole = nullptr;
        EXPECT_EQ(console.filter(QStringLiteral("sendAuthReq")).join(QLatin1Char('|')).toStdString(),
                  c.line.toStdString());
    }
    manager->resetForTesting();
}

// A sign-in request the outside app could not take (it is not installed) is not answered: the
// WeChat button of the login page shows the missing-app tip and asks for nothing, a WeChat request
// leaves only its "sendAuthReq NO" line, no receiver hears anything, and the login page stays as
// it was, without a failure tip; a QQ request likewise reaches no session callback.
TEST_F(AccountWidgets, ASignInRequestThatWasNotSentIsNotAnswered) {
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    manager->resetForTesting();
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setInstalled(KOSignInProvider::KindWeChat, false);
    KOSignInProvider::setInstalled(KOSignInProvider::KindQQ, false);
    struct Page : QObject, KPWechatAutoLoginDelegate, KOTencentSessionDelegate {
        void wechatDidRecvAuthResponse(const KOWeChatAuthResp&) override { ++heard; }
        void appleDidReceAppleIDCredential(const KOAppleIDCredential&) override { ++heard; }
        void tencentDidLogin() override { ++heard; }
        void tencentDidNotLogin(bool) override { ++heard; }
        void tencentDidNotNetWork() override { ++heard; }
        int heard = 0;
    } page;
    auto* login = new KOInputPhoneNumVC;
    window->setRootViewController(login);
    clock->advance(500);
    QApplication::processEvents();
    // The WeChat button where the person sees it on the login page.
    auto pressWechatOnTheLoginPage = [&] {
        auto* bar = login->view()->findChild<KOThirdLoginBtnView*>();
        ASSERT_TRUE(bar);
        KTButton* wx = bar->wxBtn();
        const QPoint spot = wx->mapTo(window.get(), wx->rect().center());
        QWidget* hit = window->childAt(spot);
        ASSERT_TRUE(hit);
        ASSERT_TRUE(hit == wx || wx->isAncestorOf(hit)) << hit->metaObject()->className();
        ASSERT_TRUE(hit->isVisible());
        const QPoint local = hit->mapFrom(window.get(), spot);
        QTest::mousePress(hit, Qt::LeftButton, Qt::NoModifier, local);
        QTest::mouseRelease(hit, Qt::LeftButton, Qt::NoModifier, local);
    };
    int blockCalls = 0;
    struct Case {
        const char* request;
        std::function<void()> start;
        QString tip;
        QString lines;
    };
    const Case cases[] = {
        {"WeChat from the login page", pressWechatOnTheLoginPage,
         QStringLiteral("未安装\"微信\"，请用其他方式重试"), QString()},
        {"WeChat with a delegate", [&] { manager->wechatAutoLoginRequestInViewController(nullptr, &page); },
         QString(), QStringLiteral("[account] sendAuthReq NO")},
        {"WeChat with a block",
         [&] {
             manager->wechatAutoLoginRequestInViewController(nullptr,
                                                             [&](const KOWeChatAuthResp&) { ++blockCalls; });
         },
         QString(), QStringLiteral("[account] sendAuthReq NO")},
        {"QQ", [&] { manager->tencentAutoLoginRequestWithDelegate(&page); }, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        page.heard = 0;
        blockCalls = 0;
        QStringList console;
        g_accountConsole = &console;
        const QtMessageHandler previous = qInstallMessageHandler(captureAccountConsole);
        c.start();
        clock->advance(0);
        QApplication::processEvents();
        EXPECT_EQ(shownTips().join(QLatin1Char('|')).toStdString(), c.tip.toStdString());
        // Nothing else follows, once the tip has gone.
        clock->advance(3000);
        QApplication::processEvents();
        qInstallMessageHandler(previous);
        g_accountConsole = nullptr;
        EXPECT_EQ(shownTips().join(QLatin1Char('|')).toStdString(), "");
        EXPECT_EQ(console.filter(QStringLiteral("[account]")).join(QLatin1Char('|')).toStdString(),
                  c.lines.toStdString());
        EXPECT_EQ(page.heard, 0);
        EXPECT_EQ(blockCalls, 0);
        EXPECT_FALSE(KOProgressHUD::HUDForView(login->view()));
    }
    window->setRootViewController(nullptr);
    manager->resetForTesting();
}

// A QQ request QQ could not take leaves no answer waiting: a QQ callback that arrives afterwards,
// whatever state it carries, is a stray answer. It signs nobody in, fails no sign-in and leaves
// the login page that asked as it was: no tip, no spinner, no request.
TEST_F(AccountWidgets, AQQAnswerAfterARequestThatWasNotSentIsAStrayAnswer) {
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    manager->resetForTesting();
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerGrant);
    KOSignInProvider::setInstalled(KOSignInProvider::KindQQ, false);
    auto* login = new KOInputPhoneNumVC;
    window->setRootViewController(login);
    clock->advance(500);
    QApplication::processEvents();
    // QQ's callback reaches the manager through the QQ platform's own handler.
    const KOTencentOAuth qq(KOServiceKeys::qqAppId());
    struct Case {
        const char* answer;
        std::function<QString(const QString& requestState)> state;
    };
    const Case cases[] = {
        // The state the manager keeps for the request right after it, as QQ would hand it back.
        {"with the request's own state", [](const QString& requestState) { return requestState; }},
        {"with another state", [](const QString&) { return QStringLiteral("forged-state"); }},
        {"without a state", [](const QString&) { return QString(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QStringList console;
        g_accountConsole = &console;
        const QtMessageHandler previous = qInstallMessageHandler(captureAccountConsole);
        manager->tencentAutoLoginRequestWithDelegate(login);
        const QString requestState = manager->pendingTencentState();
        EXPECT_EQ(requestState.toStdString(), "") << "nothing waits for an answer";
        QUrl url(QStringLiteral("tencent") + KOServiceKeys::qqAppId() + QStringLiteral("://qzapp/mqzone/0"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("openid"), QStringLiteral("stray-open-id"));
        query.addQueryItem(QStringLiteral("access_token"), QStringLiteral("stray-token"));
        const QString state = c.state(requestState);
        if (!state.isEmpty())
            query.addQueryItem(QStringLiteral("state"), state);
        url.setQuery(query);
        ASSERT_TRUE(qq.handleOpenURL(url, KOOutsideRouting::signInResponder()));
        clock->advance(0);
        QApplication::processEvents();
        qInstallMessageHandler(previous);
        g_accountConsole = nullptr;
        EXPECT_EQ(console.filter(QStringLiteral("[account]")).join(QLatin1Char('|')).toStdString(), "");
        EXPECT_EQ(manager->tencentOpenId().toStdString(), "");
        EXPECT_EQ(manager->pendingTencentState().toStdString(), "");
        EXPECT_EQ(shownTips().join(QLatin1Char('|')).toStdString(), "");
        EXPECT_FALSE(KOProgressHUD::HUDForView(login->view()));
        EXPECT_FALSE(KOUserInfo::isLogin());
    }
    window->setRootViewController(nullptr);
    manager->resetForTesting();
}

// Each outside sign-in asks its provider for what the app needs of the account: WeChat's scope,
// QQ's one permission, Apple's full name and e-mail address, in that order.
TEST_F(AccountWidgets, EachOutsideSignInAsksItsProviderForItsScopes) {
    KPAutoLoginManager* manager = KPAutoLoginManager::sharedManager();
    manager->resetForTesting();
    struct Page : QObject, KPWechatAutoLoginDelegate, KOTencentSessionDelegate {
        void wechatDidRecvAuthResponse(const KOWeChatAuthResp&) override {}
        void appleDidReceAppleIDCredential(const KOAppleIDCredential&) override {}
        void tencentDidLogin() override {}
        void tencentDidNotLogin(bool) override {}
        void tencentDidNotNetWork() override {}
    } page;
    KOSignInProvider::setScriptedAnswer(KOSignInProvider::AnswerCancel);
    struct Case {
        const char* provider;
        std::function<void()> start;
        QString asked;
    };
    const Case cases[] = {
        {"WeChat", [&] { manager->wechatAutoLoginRequestInViewController(nullptr, &page); },
         QStringLiteral("[signin] WeChat sign-in asked for: snsapi_userinfo")},
        {"QQ", [&] { manager->tencentAutoLoginRequestWithDelegate(&page); },
         QStringLiteral("[signin] QQ sign-in asked for: get_simple_userinfo")},
        {"Apple", [&] { manager->appleAutoLoginRequestInViewController(nullptr, &page); },
         QStringLiteral("[signin] Apple sign-in asked for: name, email")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        QStringList console;
        g_accountConsole = &console;
        const QtMessageHandler previous = qInstallMessageHandler(captureAccountConsole);
        c.start();
        clock->advance(0);
        qInstallMessageHandler(previous);
        g_accountConsole = nullptr;
        EXPECT_EQ(console.filter(QStringLiteral("sign-in asked for")).join(QLatin1Char('|')).toStdString(),
                  c.asked.toStdString());
    }
    manager->resetForTesting();
}

// A request WeChat starts itself (not an answer) goes to the request callback, which only
// writes it to the console.
TEST_F(AccountWidgets, AWeChatRequestIsOnlyWrittenToTheConsole) {
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    WXApiManager* wx = WXApiManager::sharedManager();
    int shares = 0;
    const auto appShareCallback = std::exchange(wx->WXShareCallBack, [&](const QVariantMap&) { ++shares; });
    const QString url =
        KOServiceKeys::weChatAppId() + QStringLiteral("://request?type=showmessage&errCode=-2");
    QStringList console;
    g_accountConsole = &console;
    const QtMessageHandler previous = qInstallMessageHandler(captureAccountConsole);
    const bool handled = ComponentLaunch::shareLaunch()->openURL(QUrl(url), {});
    qInstallMessageHandler(previous);
    g_accountConsole = nullptr;
    wx->WXShareCallBack = appShareCallback;
    KOWeChatApi::resetForTesting();
    EXPECT_TRUE(handled);
    EXPECT_EQ(console.filter(QStringLiteral("WeChat request")).join(QLatin1Char('|')),
              QStringLiteral("[account] WeChat request from wechat: ") + url);
    EXPECT_EQ(shares, 0);
    EXPECT_EQ(toastText(), QString());
}

TEST_F(AccountWidgets, AShareAnswerOpenedByTheAppReachesTheShareCallbackFromTheStart) {
    // No sign-in has been asked for: the routes are there from the start, and the share answer
    // is only noted with its error code.
    KOWeChatApi::registerApp(KOServiceKeys::weChatAppId(), KOServiceKeys::universalLink());
    const QString scheme = KOServiceKeys::weChatAppId() + QStringLiteral("://");
    QStringList console;
    g_accountConsole = &console;
    const QtMessageHandler previous = qInstallMessageHandler(captureAccountConsole);
    const bool share = ComponentLaunch::shareLaunch()->openURL(QUrl(scheme + "share?errCode=-3"), {});
    const bool pay = ComponentLaunch::shareLaunch()->openURL(QUrl(scheme + "pay?errCode=-5"), {});
    qInstallMessageHandler(previous);
    g_accountConsole = nullptr;
    KOWeChatApi::resetForTesting();
    EXPECT_TRUE(share);
    EXPECT_TRUE(pay);
    EXPECT_EQ(console.filter(QStringLiteral("share errCode:")).join(QLatin1Char('|')).toStdString(),
              "[account] share errCode:-3");
    EXPECT_EQ(toastText(), QString()) << "a share answer is no failed authorisation";
}

// Every account form's title keeps within the page's 32-point margins in each language, on one
// line or wrapped, whole, and the form below it starts under its last line.
TEST_F(AccountWidgets, AccountFormTitlesKeepWithinTheMarginsInEveryLanguage) {
    auto check = [&](QLabel* title, QWidget* below) {
        SCOPED_TRACE(title->text().toStdString());
        EXPECT_EQ(KTTestSupport::cutOf(title), "");
        const QPoint origin = title->mapTo(title->window(), QPoint(0, 0));
        const QList<QRectF> inks = KTTestSupport::lineInks(title);
        ASSERT_FALSE(inks.isEmpty());
        for (const QRectF& ink : inks) {
            EXPECT_GE(origin.x() + ink.left(), 32 - 1);
            EXPECT_LE(origin.x() + ink.right(), title->window()->width() - 32 + 1);
        }
        EXPECT_GT(below->mapTo(title->window(), QPoint(0, 0)).y(), origin.y() + inks.last().bottom());
    };
    // A button whose title is whole, and which the finger pressing its middle meets.
    auto wholeUnderTheFinger = [&](QWidget* button) {
        EXPECT_EQ(KTTestSupport::cutOf(button), "");
        QWidget* hit = window->childAt(button->mapTo(window.get(), button->rect().center()));
        EXPECT_TRUE(hit == button || button->isAncestorOf(hit))
            << (hit ? hit->metaObject()->className() : "none");
    };
    for (const QString& language : KTLocalization::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        KTLocalization::setLanguage(language);
        auto* login = new KOPasswordLoginVC;
        window->setRootViewController(login);
        clock->advance(500);
        QApplication::processEvents();
        KOPwdLoginView* form = login->pwdLogView();
        check(form->titleLb(), form->mobileTextFl());
        // The form grows with a wrapped title: both links below the button stay whole and take
        // the finger.
        for (KTButton* link : {form->switchBtn(), form->forgetBtn()}) {
            SCOPED_TRACE(link->currentTitle().toStdString());
            wholeUnderTheFinger(link);
        }

        // The five phone and password forms on their own pages: the button stays whole inside the
        // form and takes the finger.
        const std::function<KTViewController*()> steps[] = {
            [] { return new KOBindPhoneNumVC; }, [] { return new KOForgetPwdVC; },
            [] { return new KOResetPwdVC; }, [] { return new KOChangePwdVC; },
            [] { return new KOChangeBindPhoneVC; }};
        for (const auto& make : steps) {
            KTViewController* page = make();
            window->setRootViewController(page);
            clock->advance(500);
            QApplication::processEvents();
            auto* form = page->view()->findChild<KOOperatePhonePwdView*>();
            ASSERT_TRUE(form);
            check(form->titleLb(), form->mobileTextFl());
            wholeUnderTheFinger(form->loginBtn());
        }
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// The sign-in page as a new user meets it in each language: the title within the window, the
// subtitle whole, and "Sign in with password" whole inside the form, taking a press on the lower
// half of its letters as well as the upper; the agreement line is centred, and keeps the page's
// margins where it wraps.
TEST_F(AccountWidgets, TheSignInPageIsDrawnWholeInEveryLanguage) {
    for (const QString& language : KTLocalization::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        KTLocalization::setLanguage(language);
        auto* login = new KOInputPhoneNumVC;
        window->setRootViewController(login);
        clock->advance(500);
        QApplication::processEvents();
        KOPhoneNumLoginView* form = login->phoneLogView();
        EXPECT_EQ(KTTestSupport::cutOf(form->titleLb()), "");
        EXPECT_EQ(KTTestSupport::cutOf(form->subTitleLb()), "");
        KTButton* link = form->switchBtn();
        EXPECT_EQ(KTTestSupport::cutOf(link), "");
        ASSERT_FALSE(KTTestSupport::lineInks(link).isEmpty());
        const QRectF ink = KTTestSupport::lineInks(link).first();
        for (const QPointF& spot : {ink.center(), QPointF(ink.center().x(), ink.bottom() - 2)}) {
            const QPoint inWindow = link->mapTo(window.get(), spot.toPoint());
            QWidget* hit = window->childAt(inWindow);
            ASSERT_TRUE(hit) << inWindow.y();
            EXPECT_TRUE(hit == link || link->isAncestorOf(hit)) << hit->metaObject()->className();
            EXPECT_TRUE(hit->isVisible());
        }
        auto* bar = login->view()->findChild<KOThirdLoginBtnView*>();
        ASSERT_TRUE(bar);
        auto* agreement = bar->findChild<LinkLabel*>(QStringLiteral("linkLabel"));
        ASSERT_TRUE(agreement);
        const QRect line(agreement->mapTo(window.get(), QPoint(0, 0)), agreement->size());
        // Centred; where it wraps, within the page's margins.
        EXPECT_LE(std::abs(line.left() - (window->width() - line.right() - 1)), 1);
        if (agreement->height() > agreement->heightForWidth(100000)) {
            EXPECT_GE(line.left(), 32);
            EXPECT_LE(line.right() + 1, window->width() - 32);
        }
        EXPECT_GE(agreement->height(), agreement->heightForWidth(agreement->width()));
        EXPECT_EQ(KTTestSupport::visibleRect(agreement), QRectF(agreement->rect()));
        // The environment strip's hint reads in the language in use, and its lines lie whole in
        // the free corner left of the WeChat button, over neither the heading nor the agreement.
        const QString chineseHint = QStringLiteral("连续点击5次以上,进入环境切换功能");
        QLabel* hint = bar->modifyEnvView();
        EXPECT_EQ(hint->text(), KOLocalized(chineseHint));
        if (!language.startsWith(QStringLiteral("zh"))) {
            EXPECT_NE(hint->text(), chineseHint);
        }
        const QRect room = hint->contentsRect().translated(hint->pos());
        const QRect drawn = QFontMetrics(hint->font())
                                .boundingRect(room, int(hint->alignment()) | Qt::TextWordWrap, hint->text());
        EXPECT_TRUE(room.contains(drawn))
            << drawn.y() << "+" << drawn.height() << " in " << room.y() << "+" << room.height();
        for (const QWidget* other : {static_cast<QWidget*>(bar->wxBtn()), static_cast<QWidget*>(agreement)})
            EXPECT_FALSE(drawn.intersects(other->geometry())) << other->objectName().toStdString();
        const QLabel* heading = bar->findChild<QLabel*>(QStringLiteral("titleLab"));
        ASSERT_TRUE(heading);
        EXPECT_FALSE(drawn.intersects(heading->geometry()));
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// A page whose purpose is a field opens with the keyboard in it: the first keys typed land there
// (a space among them presses nothing else), and the number takes digits only.
TEST_F(AccountWidgets, AFieldPageOpensWithTheKeyboardInItsField) {
    struct Case {
        const char* name;
        std::function<KTViewController*()> make;
        std::function<QLineEdit*(KTViewController*)> field;
    };
    const std::vector<Case> cases{
        {"sign-in number", [] { return new KOInputPhoneNumVC; },
         [](KTViewController* p) {
             return static_cast<KOInputPhoneNumVC*>(p)->phoneLogView()->mobileTextFl();
         }},
        {"password sign-in", [] { return new KOPasswordLoginVC; },
         [](KTViewController* p) {
             return static_cast<KOPasswordLoginVC*>(p)->pwdLogView()->mobileTextFl();
         }},
        {"code",
         [] {
             auto* page = new KOInputVerificationCodeVC;
             page->setPhoneStr(QStringLiteral("13800138000"));
             return page;
         },
         [](KTViewController* p) {
             return static_cast<KOInputVerificationCodeVC*>(p)->verCodeView()->textView();
         }},
        {"forgotten password", [] { return new KOForgetPwdVC; },
         [](KTViewController* p) {
             return static_cast<KOForgetPwdVC*>(p)->operatePhoneView()->mobileTextFl();
         }},
        {"new password", [] { return new KOResetPwdVC; },
         [](KTViewController* p) {
             return static_cast<KOResetPwdVC*>(p)->operatePhoneView()->mobileTextFl();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTViewController* page = c.make();
        window->setRootViewController(new KTNavigationController(page));
        QApplication::setActiveWindow(window.get());
        clock->advance(1000);
        QLineEdit* field = c.field(page);
        EXPECT_EQ(QApplication::focusWidget(), field);
        // Typed as the keyboard gives keys: to the widget with the focus.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClicks(focus, QStringLiteral("139"));
        EXPECT_EQ(field->text().left(3), QStringLiteral("139"));
    }
    window->setRootViewController(nullptr);

    // The number refuses a space rather than counting it: eleven digits, and the button with them.
    KOPhoneNumLoginView phone(window.get());
    phone.resize(375, 300);
    phone.show();
    type(phone.mobileTextFl(), QStringLiteral("1390073 1002"));
    EXPECT_EQ(phone.mobileTextFl()->text(), QStringLiteral("13900731002"));
    EXPECT_TRUE(phone.loginBtn()->isEnabled());
    paste(phone.mobileTextFl(), QStringLiteral("139a0073100"));
    EXPECT_EQ(phone.mobileTextFl()->text(), QStringLiteral("13900731002"));
}

// The agreement line's two link words are each a stop of the keyboard, in reading order, with
// the ring around the word alone; Return or Space opens the document as a tap on the word does.
// In every language the line is translated into.
// The sentence of consent at the foot of both sign-in pages, in Chinese at 375 points: one line,
// centred, drawn whole, as the sign-in bar lays it where it fits.
TEST_F(AccountWidgets, TheConsentSentenceIsOneCentredLineInChinese) {
    const auto restore = qScopeGuard([] { KTLocalization::setLanguage(QStringLiteral("zh_CN")); });
    ASSERT_EQ(window->width(), 375);
    for (const char* language : {"zh_CN", "zh_TW"}) {
        KTLocalization::setLanguage(QString::fromLatin1(language));
        for (const bool password : {false, true}) {
            SCOPED_TRACE(std::string(language) + (password ? " password page" : " number page"));
            KOLoginBaseViewController* page =
                password ? static_cast<KOLoginBaseViewController*>(new KOPasswordLoginVC)
                         : new KOInputPhoneNumVC;
            window->setRootViewController(page);
            clock->advance(500);
            QApplication::processEvents();
            LinkLabel* sentence = page->thirdLogView()->linkLabel();
            ASSERT_TRUE(sentence && sentence->isVisible());
            EXPECT_EQ(KTTestSupport::cutOf(sentence), "");
            const QList<QRectF> runs = KTTestSupport::lineInks(sentence);
            ASSERT_FALSE(runs.isEmpty());
            // Every run of its text (the links are runs of their own) on one line.
            for (const QRectF& run : runs)
                EXPECT_LE(std::abs(run.center().y() - runs.first().center().y()), 3)
                    << "a run at " << run.top() << ", the first at " << runs.first().top();
            QRectF ink;
            for (const QRectF& run : runs)
                ink |= run;
            const QRectF shown = ink.translated(sentence->mapTo(window.get(), QPoint(0, 0)));
            EXPECT_LE(std::abs(shown.left() - (window->width() - shown.right())), 3)
                << shown.left() << " .. " << shown.right();
            window->setRootViewController(nullptr);
        }
    }
}

// The consent sentence on both sign-in pages, in every language, is set as one sentence with its
// link words inside it: no more room between a link word and the words beside it than a word
// space ("用户协议及隐私政策" reads as it is written), its lines one under the other as a
// paragraph's (the Spanish one wraps), each link's place within the sentence's lines. A click on
// each link word, and Tab then Return on it, still open its own document.
TEST_F(AccountWidgets, TheConsentSentenceIsOneSentenceWithItsLinksInside) {
    const auto restore = qScopeGuard([] { KTLocalization::setLanguage(QStringLiteral("zh_CN")); });
    for (const char* language : {"zh_CN", "zh_TW", "en_US", "es_US"}) {
        KTLocalization::setLanguage(QString::fromLatin1(language));
        const QString words[] = {KOLocalized(QStringLiteral("用户协议")),
                                 KOLocalized(QStringLiteral("隐私政策"))};
        for (const bool password : {false, true}) {
            SCOPED_TRACE(std::string(language) + (password ? " password page" : " number page"));
            KOLoginBaseViewController* page =
                password ? static_cast<KOLoginBaseViewController*>(new KOPasswordLoginVC)
                         : new KOInputPhoneNumVC;
            window->setRootViewController(new KTNavigationController(page));
            QApplication::setActiveWindow(window.get());
            clock->advance(1000);
            QApplication::processEvents();
            LinkLabel* sentence = page->thirdLogView()->linkLabel();
            ASSERT_TRUE(sentence && sentence->isVisible());
            EXPECT_EQ(KTTestSupport::cutOf(sentence), "");

            // Its runs of text (each link word is one) as drawn, line by line from the top.
            QList<QRectF> runs = KTTestSupport::lineInks(sentence);
            ASSERT_GE(runs.size(), 3);
            std::sort(runs.begin(), runs.end(), [](const QRectF& a, const QRectF& b) {
                return std::abs(a.center().y() - b.center().y()) > 3 ? a.center().y() < b.center().y()
                                                                     : a.left() < b.left();
            });
            QList<QList<QRectF>> lines;
            for (const QRectF& run : runs) {
                if (lines.isEmpty() || std::abs(run.center().y() - lines.last().first().center().y()) > 3)
                    lines.append(QList<QRectF>());
                lines.last().append(run);
            }
            KTFocusParts* parts = KTFocusParts::of(sentence);
            ASSERT_TRUE(parts);
            ASSERT_EQ(parts->focusPartCount(), 2);
            const auto isLink = [parts](const QRectF& run) {
                for (int p = 0; p < parts->focusPartCount(); ++p)
                    if (QRectF(parts->focusPartRect(p)).intersected(run).width() > run.width() / 2)
                        return true;
                return false;
            };
            const QFontMetricsF metrics(sentence->font());
            // A link word and the run beside it on its line: the ink of one ends and the next
            // begins no further apart than a word space and the letters' own sides.
            const double wordGap = metrics.horizontalAdvance(QLatin1Char(' ')) + 2;
            int linkSides = 0;
            for (const QList<QRectF>& line : std::as_const(lines))
                for (qsizetype i = 1; i < line.size(); ++i) {
                    if (!isLink(line[i]) && !isLink(line[i - 1]))
                        continue;
                    ++linkSides;
                    EXPECT_LE(line[i].left() - line[i - 1].right(), wordGap)
                        << "a gap of " << line[i].left() - line[i - 1].right() << " px before run " << i
                        << " of a line";
                }
            EXPECT_GE(linkSides, 2) << "no link word beside the rest of its sentence";
            // One under the other as a paragraph's lines, the next a line's height below.
            for (qsizetype i = 1; i < lines.size(); ++i)
                EXPECT_LE(lines[i].first().center().y() - lines[i - 1].first().center().y(),
                          metrics.lineSpacing() + 1.5)
                    << "line " << i;
            if (QString::fromLatin1(language).startsWith(QLatin1String("zh"))) {
                EXPECT_EQ(lines.size(), 1) << "the Chinese sentence fits one line at 375 points";
            }

            // Each link word where the sentence's lines are, and opened by a click on it.
            QRectF text;
            for (const QRectF& run : std::as_const(runs))
                text |= run;
            QList<int> opened;
            page->thirdLogView()->protocolBtnActionBlock = [&opened](int type) { opened << type; };
            for (int type = 0; type < 2; ++type) {
                SCOPED_TRACE(words[type].toStdString());
                // The keyboard's stop on the word, and the middle of it where a finger presses.
                int part = -1;
                for (int p = 0; p < parts->focusPartCount(); ++p) {
                    const KORange at = sentence->linkRangeAtLocation(parts->focusPartRect(p).center());
                    if (sentence->text().mid(at.location, at.length) == words[type])
                        part = p;
                }
                ASSERT_GE(part, 0) << "the word is no stop of the sentence";
                const QRect place = parts->focusPartRect(part);
                const QPoint spot = place.center();
                const KORange range = sentence->linkRangeAtLocation(spot);
                EXPECT_TRUE(text.adjusted(-2, -2, 2, 2).contains(place))
                    << "the link at " << place.x() << "," << place.y() << " lies outside the sentence";
                EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&place](const QList<QRectF>& line) {
                    return std::abs(place.center().y() - line.first().center().y()) <= 3;
                })) << "the link is on none of the sentence's lines";
                EXPECT_EQ(sentence->text().mid(range.location, range.length), words[type]);

                const QPoint onWindow = sentence->mapTo(window.get(), spot);
                ASSERT_EQ(window->childAt(onWindow), sentence);
                QTest::mouseClick(sentence, Qt::LeftButton, {}, spot);
                clock->advance(100);
                ASSERT_EQ(opened.size(), 1) << "a click on the word opened nothing";
                EXPECT_EQ(opened.takeLast(), type);

                // The click gave the word the focus, as on a desktop.
                EXPECT_EQ(QApplication::focusWidget(), sentence);
                EXPECT_EQ(parts->focusPart(), part);

                // From the keyboard: Tab leaves the word and, round the page, comes back to it, and
                // Return opens it.
                KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
                for (int i = 0;
                     i < 30 && !(QApplication::focusWidget() == sentence && parts->focusPart() == part); ++i)
                    KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), sentence);
                ASSERT_EQ(parts->focusPart(), part);
                QWidget* ring = KTKeyboard::of(window.get())->focusRing();
                ASSERT_TRUE(ring->isVisible());
                EXPECT_TRUE(ring->geometry().contains(sentence->mapTo(window.get(), place.center())));
                KTTestSupport::pressKey(window.get(), Qt::Key_Return);
                clock->advance(100);
                ASSERT_EQ(opened.size(), 1) << "Return on the word opened nothing";
                EXPECT_EQ(opened.takeLast(), type);
            }
            window->setRootViewController(nullptr);
        }
    }
}

TEST_F(AccountWidgets, TheAgreementWordsAreReachedByTabAndOpenedByReturnOrSpace) {
    for (const char* language : {"zh_CN", "zh_TW", "en_US", "es_US"}) {
        SCOPED_TRACE(language);
        KTLocalization::setLanguage(QString::fromLatin1(language));
        auto* page = new KOInputPhoneNumVC;
        window->setRootViewController(new KTNavigationController(page));
        QApplication::setActiveWindow(window.get());
        clock->advance(1000);
        LinkLabel* line = page->thirdLogView()->linkLabel();
        ASSERT_TRUE(line && line->isVisible());
        QList<int> opened;
        page->thirdLogView()->protocolBtnActionBlock = [&opened](int type) { opened << type; };
        const QString words[] = {KOLocalized(QStringLiteral("用户协议")),
                                 KOLocalized(QStringLiteral("隐私政策"))};
        QWidget* ring = KTKeyboard::of(window.get())->focusRing();
        QList<int> reached; // the document of each stop on the line, in the order Tab met them
        QList<QPoint> xs;
        for (int i = 0; i < 20 && reached.size() < 2; ++i) {
            KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
            if (QApplication::focusWidget() != line)
                continue;
            // The word under the ring's middle, as a finger would find it there.
            ASSERT_TRUE(ring->isVisible());
            const QRect around = ring->geometry();
            const QPoint middle = line->mapFrom(window.get(), around.center());
            const KORange range = line->linkRangeAtLocation(middle);
            ASSERT_FALSE(range.isNone()) << "the ring is around no link word";
            const QString word = line->text().mid(range.location, range.length);
            const int type = word == words[0] ? 0 : word == words[1] ? 1 : -1;
            ASSERT_NE(type, -1) << word.toStdString();
            // Around the word, not the sentence: no wider than the word and a margin.
            const int wordWidth = QFontMetrics(line->font()).horizontalAdvance(word);
            EXPECT_LE(around.width(), wordWidth + 16) << word.toStdString();
            EXPECT_EQ(window->childAt(around.center()), line);
            reached << type;
            xs << around.center();
            // Return on the first word, Space on the second.
            const int before = int(opened.size());
            KTTestSupport::pressKey(window.get(), reached.size() == 1 ? Qt::Key_Return : Qt::Key_Space);
            clock->advance(100);
            ASSERT_EQ(opened.size(), before + 1);
            EXPECT_EQ(opened.last(), type);
            EXPECT_EQ(QApplication::focusWidget(), line);
        }
        ASSERT_EQ(reached.size(), 2) << "Tab reached " << reached.size() << " of the two words";
        EXPECT_NE(reached[0], reached[1]);
        // The ring's height follows its word's letters (a descender or none): a line is a band of
        // a few pixels.
        const bool sameLine = std::abs(xs[0].y() - xs[1].y()) <= 4;
        EXPECT_TRUE(sameLine ? xs[0].x() < xs[1].x() : xs[0].y() < xs[1].y()) << "not in reading order";
        window->setRootViewController(nullptr);
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// A document opened from a link word by Return and closed by Escape gives the focus back to that
// word, with the ring, not to the number field the page opened with.
TEST_F(AccountWidgets, ClosingTheAgreementGivesTheFocusBackToItsLinkWord) {
    auto* page = new KOInputPhoneNumVC;
    auto* nav = new KTNavigationController(page);
    window->setRootViewController(nav);
    QApplication::setActiveWindow(window.get());
    clock->advance(1000);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), page->phoneLogView()->mobileTextFl());
    LinkLabel* line = page->thirdLogView()->linkLabel();
    // The document stands in as a page of its own with its back arrow.
    page->thirdLogView()->protocolBtnActionBlock = [nav](int) {
        auto* document = new KTViewController;
        auto* arrow = new QPushButton(QStringLiteral("<"), document->view());
        arrow->setGeometry(0, 44, 60, 44);
        arrow->setFocusPolicy(Qt::TabFocus);
        document->setBackControl(arrow);
        QObject::connect(arrow, &QPushButton::clicked, nav, [nav] { nav->popViewController(true); });
        nav->pushViewController(document, true);
    };
    KTFocusParts* parts = KTFocusParts::of(line);
    ASSERT_TRUE(parts);
    // On the second word of the sentence.
    for (int i = 0; i < 20 && !(QApplication::focusWidget() == line && parts->focusPart() == 1); ++i)
        KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), line);
    ASSERT_EQ(parts->focusPart(), 1);
    const QRect wordRing = KTKeyboard::of(window.get())->focusRing()->geometry();
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
    clock->advance(1000);
    QApplication::processEvents();
    ASSERT_NE(nav->topViewController(), page);
    KTTestSupport::pressKey(window.get(), Qt::Key_Escape);
    clock->advance(1000);
    QApplication::processEvents();
    ASSERT_EQ(nav->topViewController(), page);
    EXPECT_EQ(QApplication::focusWidget(), line)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(parts->focusPart(), 1);
    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->geometry(), wordRing);
    window->setRootViewController(nullptr);
    delete nav;
}

// On the sign-in pages, in every language, the ring of each control goes around all of its text
// or glyph with its descenders, inside the window, across no other text (the link words beside
// "及", the text button under the field, the back arrow at the window's edge), and follows the
// round sign-in services' marks as circles.
TEST_F(AccountWidgets, TheSignInPagesRingsEncloseTheirControlsWholeAndCrossNoText) {
    for (const char* language : {"zh_CN", "zh_TW", "en_US", "es_US"}) {
        SCOPED_TRACE(language);
        KTLocalization::setLanguage(QString::fromLatin1(language));
        for (int which = 0; which < 2; ++which) {
            auto* first = new KOInputPhoneNumVC;
            auto* nav = new KTNavigationController(first);
            window->setRootViewController(nav);
            // The password page is pushed over the number page: it has a back arrow.
            KTViewController* page = first;
            if (which == 1) {
                page = new KOPasswordLoginVC;
                nav->pushViewController(page, false);
            }
            QApplication::setActiveWindow(window.get());
            clock->advance(1000);
            QApplication::processEvents();
            const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
            EXPECT_TRUE(walk.faults.isEmpty()) << page->metaObject()->className() << ":\n"
                                               << walk.faults.join(QLatin1Char('\n')).toStdString();
            EXPECT_GE(walk.visited.size(), 5);
            // The round marks: no stroke of the ring in the corners a circle around the mark leaves.
            if (auto* login = dynamic_cast<KOLoginBaseViewController*>(page); login && login->thirdLogView())
                for (KTButton* mark : {login->thirdLogView()->wxBtn(), login->thirdLogView()->qqBtn(),
                                       login->thirdLogView()->appleBtn()}) {
                    if (!mark || !mark->isVisible())
                        continue;
                    for (int i = 0; i < 40 && QApplication::focusWidget() != mark; ++i)
                        KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
                    ASSERT_EQ(QApplication::focusWidget(), mark);
                    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
                    const QImage drawn = KTTestSupport::inkOf(ring);
                    const QPointF centre =
                        QRectF(mark->imageRect().translated(mark->mapTo(window.get(), QPoint()))).center();
                    double nearest = 1e9, farthest = 0;
                    int strokes = 0;
                    for (int y = 0; y < drawn.height(); ++y)
                        for (int x = 0; x < drawn.width(); ++x)
                            if (qAlpha(drawn.pixel(x, y)) > 128) {
                                const double d =
                                    QLineF(centre, QPointF(ring->pos() + QPoint(x, y)) + QPointF(0.5, 0.5))
                                        .length();
                                nearest = std::min(nearest, d);
                                farthest = std::max(farthest, d);
                                ++strokes;
                            }
                    EXPECT_GT(strokes, 60) << mark->objectName().toStdString();
                    // A circle's band: every stroke at about the same distance from the middle.
                    EXPECT_LE(farthest - nearest, 6.0) << mark->objectName().toStdString();
                }
            window->setRootViewController(nullptr);
        }
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// Return in a form's field does what its main button does while that button is enabled, and
// nothing while it is not; a complete code is sent again by Return, a part of one is not.
TEST_F(AccountWidgets, ReturnInAFormsFieldDoesItsMainAction) {
    {
        KOPhoneNumLoginView phone(window.get());
        phone.resize(375, 400);
        phone.show();
        QStringList asked;
        phone.loginActionBlock = [&asked](const QString& number) { asked << number; };
        phone.mobileTextFl()->setFocus();
        type(phone.mobileTextFl(), QStringLiteral("1390073100"));
        QTest::keyClick(phone.mobileTextFl(), Qt::Key_Return);
        EXPECT_TRUE(asked.isEmpty()) << "ten digits asked for a code";
        type(phone.mobileTextFl(), QStringLiteral("2"));
        QTest::keyClick(phone.mobileTextFl(), Qt::Key_Return);
        EXPECT_EQ(asked, QStringList{QStringLiteral("13900731002")});
        // While the request runs the button takes nothing, Return neither.
        phone.startLoading();
        QTest::keyClick(phone.mobileTextFl(), Qt::Key_Return);
        EXPECT_EQ(asked.size(), 1);
    }
    {
        KOPwdLoginView form(window.get());
        form.resize(375, 500);
        form.show();
        int signIns = 0;
        form.loginActionBlock = [&signIns](const QString&, const QString&) { ++signIns; };
        type(form.mobileTextFl(), QStringLiteral("13900731002"));
        QTest::keyClick(form.mobileTextFl(), Qt::Key_Return);
        EXPECT_EQ(signIns, 0);
        type(form.pwdTextFl(), QStringLiteral("secret1"));
        QTest::keyClick(form.pwdTextFl(), Qt::Key_Return);
        EXPECT_EQ(signIns, 1);
    }
    {
        KOOperatePhonePwdView form(window.get());
        form.setOperateType(OperatePhonePwdTypeForgotPassword);
        form.resize(375, 500);
        form.show();
        int sent = 0;
        form.operateBtnActionBlock = [&sent](const QString&) { ++sent; };
        type(form.mobileTextFl(), QStringLiteral("139007310"));
        QTest::keyClick(form.mobileTextFl(), Qt::Key_Return);
        EXPECT_EQ(sent, 0);
        type(form.mobileTextFl(), QStringLiteral("02"));
        QTest::keyClick(form.mobileTextFl(), Qt::Key_Return);
        EXPECT_EQ(sent, 1);
    }
    {
        KOVerCodeInputView code(window.get());
        code.resize(375 - 64, 56);
        code.show();
        code.setMaxLenght(6);
        code.goVerCodeViewWithMaxLenght();
        QStringList sent;
        code.block = [&sent](const QString& c) { sent << c; };
        type(code.textView(), QStringLiteral("84375"));
        QTest::keyClick(code.textView(), Qt::Key_Return);
        EXPECT_TRUE(sent.isEmpty());
        type(code.textView(), QStringLiteral("6"));
        EXPECT_EQ(sent, QStringList{QStringLiteral("843756")});
        code.textView()->setFocus();
        QTest::keyClick(code.textView(), Qt::Key_Return);
        EXPECT_EQ(sent, (QStringList{QStringLiteral("843756"), QStringLiteral("843756")}));
    }
}
