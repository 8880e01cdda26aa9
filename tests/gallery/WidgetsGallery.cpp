/*
 * Registers named sample pictures of overlays, bars, buttons, text fields and drawn effects. An
 * item has a function that builds its widget and, where something must move, a second one that
 * receives the built widget and drives it. Overlays share widgetsPageWindow as their first
 * function and are raised in the second, within onClock, which brings them to a fixed moment of
 * their animation. Where the second function needs a particular child, it finds it by the object
 * name set in the first, so the two strings must stay equal.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Gallery.h"
#include "KTBoxView.h"
#include "KTFont.h"
#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "KTPhoneProfile.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTWindow.h"
#include "devicelink/KRVTipsReconnectHud.h"
#include "widgets/KOAppSetupCell.h"
#include "widgets/KOCarouselControl.h"
#include "widgets/KOChooseView.h"
#include "widgets/KOInnerShadowLayer.h"
#include "widgets/KOLoadingButton.h"
#include "widgets/KOMarginTextField.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"
#include "widgets/RQDynamicNumberView.h"
#include "widgets/TZShadowLayer.h"

namespace {

// Runs fn on a manual clock (animations are advanced, never waited for), then goes back to
// real time.
void onClock(const std::function<void(KTManualScheduler&)>& fn) {
    // The clock must be installed before fn runs, because fn both starts the animations and
    // advances them. The reference handed to fn is good only for the length of the call and must
    // not be kept by anything that fn starts.
    auto clock = KTManualScheduler::installNew();
    fn(*clock);
    KTScheduler::install(nullptr);
}

// A key window showing a plain page with a few lines of content, for the overlays.
QWidget* widgetsPageWindow() {
    auto* window = new KTWindow;
    auto* page = new KTViewController;
    auto* content = new QLabel(QStringLiteral("菜谱 · 烤箱 · 我的\n\n今天想烤点什么？"), page->view());
    content->setFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 18));
    content->setAlignment(Qt::AlignCenter);
    content->setGeometry(0, 120, 375, 200);
    KTView::setBackgroundColor(page->view(), QColor(0xF7, 0xF7, 0xF7));
    window->setRootViewController(page);
    // Only the reconnect item passes its window along. The other overlays are raised without one,
    // so the window is made key and registered as the main window before any of them is shown.
    window->makeKey();
    KOWindowCate::setMainWindow(window);
    return window;
}

// Adds one alert item under the given name. It calls KTGallery::add directly because the name and
// texts arrive as arguments.
void alertItem(const QString& name, QString title, QString message, QString cancel, QString destructive) {
    // The texts are captured by value because the item runs long after alertItem has returned. The
    // inner lambda can capture by reference, since onClock calls it before the outer one ends.
    KTGallery::add({name, widgetsPageWindow, [=](QWidget*) {
                        onClock([&](KTManualScheduler& clock) {
                            KPAlertView::showSmartOvenAlertWithTitle(title, true, message, cancel, nullptr,
                                                                     destructive, nullptr);
                            clock.advance(300);
                        });
                    }});
}

// The lambda is called on the spot, so the alerts are registered while the program's static
// objects are being initialised. The bool exists only to give that call a place to run; its value
// carries no meaning.
const bool s_alerts = [] {
    alertItem(QStringLiteral("widgets-alert-title-only"), QStringLiteral("您的账号已在其它设备登录"),
              QString(), QString(), QStringLiteral("知道了"));
    alertItem(QStringLiteral("widgets-alert-message-only"), QString(),
              QStringLiteral("确定要删除这条烹饪记录吗？删除后无法恢复。"), QStringLiteral("取消"),
              QString());
    alertItem(QStringLiteral("widgets-alert-two-buttons"), QStringLiteral("温度过高"),
              QStringLiteral("当前烤箱温度 45℃，高于发酵温度，是否继续？"), QStringLiteral("取消"),
              QStringLiteral("继续"));
    // The proofing mode's warning when the oven is too warm, as the mode page shows it: its message
    // names the button by the button's own words.
    KTGallery::add(
        {QStringLiteral("widgets-alert-proof-too-hot"), widgetsPageWindow, [](QWidget*) {
             onClock([](KTManualScheduler& clock) {
                 // The pattern is localized first and filled in afterwards, so the lookup text
                 // stays the same whatever the temperature. The two placeholders take "45" and
                 // "°C" in that order, which puts 45°C in the sentence.
                 KPAlertView::showSmartOvenAlertWithTitle(
                     KOLocalized(QStringLiteral("烤箱温度过高")), true,
                     KTFormat::string(KOLocalized(QStringLiteral("烤箱当前温度%@%@，高于您设置的发酵温度。"
                                                                 "建议打开箱门静置几分钟后再点击“开始发酵”")),
                                      {QStringLiteral("45"), QStringLiteral("°C")}),
                     KOLocalized(QStringLiteral("取消")), nullptr, KOLocalized(QStringLiteral("开始发酵")),
                     nullptr);
                 clock.advance(300);
             });
         }});
    return true;
}();

} // namespace

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-toast"), widgetsPageWindow, [](QWidget*) {
    onClock([](KTManualScheduler& clock) {
        KPTipsUtil::showTips(QStringLiteral("已添加到收藏"));
        // The step is chosen per overlay, here 250 ms. Nothing waits in real time, so a longer
        // step does not slow the gallery down.
        clock.advance(250);
    });
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-spinner"), widgetsPageWindow, [](QWidget*) {
    onClock([](KTManualScheduler& clock) {
        // Shown and advanced in the same onClock call: the spinner's frame is then set by the 450
        // ms step alone and not by the speed of the machine.
        KPTipsUtil::showHUDWithMessage(QStringLiteral("正在加载"));
        clock.advance(450);
    });
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-success"), widgetsPageWindow, [](QWidget*) {
    onClock([](KTManualScheduler& clock) {
        KPTipsUtil::showSuccessWithTips(QStringLiteral("绑定成功"));
        clock.advance(250);
    });
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-reconnect-hud"), widgetsPageWindow, [](QWidget* window) {
    onClock([window](KTManualScheduler& clock) {
        // Unlike the other tips here, this one is given the window to appear on and a configure
        // function, and its own text is left null.
        KPTipsUtil::showTips(QString(), window, 3, 0, &KRVTipsReconnectHud::configure);
        clock.advance(700);
    });
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-status-card"), widgetsPageWindow, [](QWidget*) {
    onClock([](KTManualScheduler& clock) {
        KOStatusAlert::showWithImageName(QString(), QStringLiteral("烤箱门未关闭"),
                                         QStringLiteral("请关闭烤箱门后再开始烹饪。"),
                                         QStringLiteral("知道了"), nullptr);
        clock.advance(300);
    });
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-status-card-single"), widgetsPageWindow, [](QWidget*) {
    onClock([](KTManualScheduler& clock) {
        // Uses the shorter overload, which takes no button text, to show the card with a title
        // alone.
        KOStatusAlert::showWithImageName(QString(), QStringLiteral("远程控制已关闭"), QString(), nullptr);
        clock.advance(300);
    });
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-edit-bar"), [] {
    auto* bar = new KOChooseView;
    bar->chooseBtn()->setSelected(true);
    bar->commitBtn()->setEnabled(true);
    auto* plain = new KOChooseView;
    // The box is made after the bars because its height depends on theirs. With bars 50 high it is
    // 2 * 50 + 30 = 130: the bars sit at 10 and 70, with 10 above, between and below.
    auto* box = new KTBoxView;
    box->setBackgroundColor(QColor(0xF7, 0xF7, 0xF7));
    box->resize(375, 2 * plain->height() + 30);
    // The bars are given their parent while the box has not been shown yet, so they appear
    // together with it and need no show() of their own.
    plain->setParent(box);
    plain->move(0, 10);
    bar->setParent(box);
    bar->move(0, plain->height() + 20);
    return static_cast<QWidget*>(box);
});

KORVEL_GALLERY_ITEM(
    QStringLiteral("widgets-search-bar"),
    [] {
        auto* box = new KTBoxView;
        box->setBackgroundColor(QColor(0xF7, 0xF7, 0xF7));
        box->resize(375, 150);
        auto* browsing = new KOMenuSearchNavigationBar(box);
        browsing->setBackgroundColor(QColor(245, 246, 248));
        browsing->setGeometry(0, 0, 375, 64);
        auto* searching = new KOMenuSearchNavigationBar(box);
        searching->setBackgroundColor(QColor(245, 246, 248));
        searching->setGeometry(0, 80, 375, 64);
        // Only this bar is named, because the second function changes it alone. The browsing bar
        // keeps its initial look for comparison.
        searching->setObjectName(QStringLiteral("searching"));
        return static_cast<QWidget*>(box);
    },
    [](QWidget* box) {
        auto* searching = box->findChild<KOMenuSearchNavigationBar*>(QStringLiteral("searching"));
        onClock([searching](KTManualScheduler& clock) {
            searching->animateToTitleLeftOffset(-103, -60, nullptr);
            // Opacity is set directly on the button and is not part of the offset animation
            // started above, so the button is at full strength whatever the step below.
            KTView::setAlpha(searching->cancelBtn(), 1);
            searching->textField()->setText(QStringLiteral("戚风蛋糕"));
            clock.advance(300);
        });
    });

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-settings-rows"), [] {
    auto* box = new KTBoxView;
    box->setBackgroundColor(QColor(0xF7, 0xF7, 0xF7));
    box->resize(375, 330);
    const struct {
        const char* title;
        const char* value;
        const char* middle;
        unsigned corners;
    } rows[] = {{"通用设置", nullptr, nullptr, CellCornerTypeTop},
                {"固件版本", "V1.2.3", nullptr, CellCornerTypeNone},
                {"帮助与反馈", nullptr, nullptr, CellCornerTypeBottom}};
    // Rows of 70 start at 16, 86 and 156 and touch, forming one card. The loop leaves y at 226, so
    // the separate action row starts at 238 and ends at 308, inside the box height of 330.
    int y = 16;
    for (const auto& r : rows) {
        auto* row = new KOAppSetupCell(box);
        row->setGeometry(0, y, 375, 70);
        row->setLeftRightMagin(16);
        row->setLayerCornerRadius(12);
        row->setCellCornerType(r.corners);
        row->titleLabel()->setText(QString::fromUtf8(r.title));
        // A value takes the place of the accessory on the right. Rows with a null value skip this
        // and keep the accessory, and the null pointer never reaches fromUtf8.
        if (r.value) {
            row->subLabel()->setText(QString::fromUtf8(r.value));
            row->customAccessoryView()->hide();
        }
        // The line separates a row from the one below it, so the last row of the card goes
        // without.
        if (r.corners == CellCornerTypeBottom)
            row->lineView()->hide();
        y += 70;
    }
    auto* action = new KOAppSetupCell(box);
    action->setGeometry(0, y + 12, 375, 70);
    action->setLeftRightMagin(16);
    action->setLayerCornerRadius(12);
    // A card of a single row needs its four corners rounded, and has no row below it to be
    // separated from.
    action->setCellCornerType(CellCornerTypeAll);
    action->middleLabel()->setText(QStringLiteral("解除绑定"));
    action->customAccessoryView()->hide();
    action->lineView()->hide();
    return static_cast<QWidget*>(box);
});

KORVEL_GALLERY_ITEM(
    QStringLiteral("widgets-loading-button"),
    [] {
        auto* box = new KTBoxView;
        box->setBackgroundColor(Qt::white);
        box->resize(375, 180);
        const char* names[] = {"idle", "loading", "done"};
        // Three identical buttons at 14, 70 and 126, with 12 between them. They differ only in
        // object name, which the second function uses to put two of them into another state.
        for (int i = 0; i < 3; ++i) {
            auto* b = new KOLoadingButton(box);
            b->setObjectName(QString::fromLatin1(names[i]));
            b->setGeometry(24, 14 + i * 56, 327, 44);
            b->setCornerRadius(22);
            b->setBackgroundColor(QColor(0xFF, 0x7A, 0x2F));
            b->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 16));
            b->setTitle(QStringLiteral("登录"));
        }
        return static_cast<QWidget*>(box);
    },
    [](QWidget* box) {
        onClock([box](KTManualScheduler& clock) {
            // The button named "idle" is not touched. "done" goes straight to completed without
            // having been started, and one shared step then shows both changes at the same age,
            // 120 ms.
            box->findChild<KOLoadingButton*>(QStringLiteral("loading"))->startLoading();
            box->findChild<KOLoadingButton*>(QStringLiteral("done"))->loadCompleted();
            clock.advance(120);
        });
    });

KORVEL_GALLERY_ITEM(
    QStringLiteral("widgets-rolling-digits"),
    [] {
        auto* box = new KTBoxView;
        box->setBackgroundColor(QColor(0x1F, 0x1F, 0x1F));
        box->resize(375, 200);
        // Builds one number view with the shared font and colours, so the two differ only in type,
        // spacing, position and name. The box is captured as a pointer and becomes the parent,
        // which owns the view.
        auto makeView = [box](int type, double space, int y, const char* name) {
            auto* v = new RQDynamicNumberView(box);
            v->setObjectName(QString::fromLatin1(name));
            v->setGeometry(62, y, 250, 80);
            v->setNumberFont(KTFont::font(QStringLiteral("Rubik-Regular"), 48));
            v->setNumberColor(Qt::white);
            v->setNumberBackColor(Qt::transparent);
            v->setNumberType(type);
            v->setNumberSpace(space);
            v->setSpaceValue(QStringLiteral(":"));
            return v;
        };
        makeView(NumberViewTypeTwoSeparators, 12, 10, "clock");
        makeView(NumberViewTypePlain, 0, 100, "temperature");
        return static_cast<QWidget*>(box);
    },
    [](QWidget* box) {
        onClock([box](KTManualScheduler& clock) {
            auto* clockView = box->findChild<RQDynamicNumberView*>(QStringLiteral("clock"));
            auto* temp = box->findChild<RQDynamicNumberView*>(QStringLiteral("temperature"));
            // Each view is first given a starting number without animation, so the animated update
            // that follows has a known value to roll from: 12508 down to 12507, and 178 up to 179.
            // Without the first call there would be no old digit to roll away.
            clockView->updateNumbers(12508, false, 0);
            temp->updateNumbers(178, false, 0);
            clockView->updateNumbers(12507, true, 0.25);
            temp->updateNumbers(179, true, 0.25);
            // One step of 60 ms falls well inside the 0.25 duration passed above. At 250 ms or
            // more the digits would have settled and the picture would show plain numbers.
            clock.advance(60); // mid-roll
        });
    });

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-glow-shadow"), [] {
    auto* box = new KTBoxView;
    box->setBackgroundColor(QColor(0xF7, 0xF7, 0xF7));
    box->resize(375, 260);
    auto* glow = new TZShadowLayer(QRect(20, 10, 240, 240), 3, box);
    // Two ellipses around the same centre, (120, 120), form a ring: under the path's default
    // odd-even rule the inner one cuts a hole. The band is (160 - 136) / 2 = 12 wide, and 40 is
    // left on each side of the 240 square for the glow.
    QPainterPath ring;
    ring.addEllipse(QRectF(40, 40, 160, 160));
    ring.addEllipse(QRectF(52, 52, 136, 136));
    glow->setTz_shadowPath(ring);
    glow->setTz_shadowColor(QColor(255, 90, 30));
    glow->setTz_shadowOpacity(0.5);
    glow->setTz_shadowDiffuse(0);
    glow->setTz_shadowRadius(16);
    auto* inner = new KOInnerShadowLayer(box);
    inner->setGeometry(265, 80, 100, 100);
    QPainterPath card;
    // The card is inset by 5 on each side of the 100 x 100 layer, so its rounded outline is not
    // cut off at the layer's edge.
    card.addRoundedRect(QRectF(5, 5, 90, 90), 16, 16);
    inner->setKo_shadowPath(card);
    inner->setKo_shadowColor(QColor(0x1F, 0x1F, 0x1F));
    inner->setKo_shadowOpacity(0.6);
    inner->setKo_shadowRadius(8);
    inner->setKo_shadowOffset(QSizeF(3, 3));
    return static_cast<QWidget*>(box);
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-page-control"), [] {
    auto* box = new KTBoxView;
    box->setBackgroundColor(Qt::white);
    box->resize(375, 80);
    auto* pills = new KOCarouselControl(box);
    pills->setGeometry(0, 10, 375, 20);
    pills->setCurrentPageIndicatorSize(QSizeF(15, 4));
    pills->setPageIndicatorSize(QSizeF(4, 4));
    pills->setCurrentPageIndicatorTintColor(Qt::black);
    pills->setPageIndicatorTintColor(QColor(217, 217, 217));
    // The count is set before the current page, so page 2 already lies within the range when it is
    // chosen.
    pills->setNumberOfPages(5);
    pills->setCurrentPage(2);
    // The second control sets only its geometry, current colour and page count, so it shows the
    // control's own defaults for indicator sizes, the other colour and the current page.
    auto* dots = new KOCarouselControl(box);
    dots->setGeometry(0, 45, 375, 20);
    dots->setCurrentPageIndicatorTintColor(QColor(0xFF, 0x7A, 0x2F));
    dots->setNumberOfPages(4);
    return static_cast<QWidget*>(box);
});

KORVEL_GALLERY_ITEM(
    QStringLiteral("widgets-text-field"),
    [] {
        auto* box = new KTBoxView;
        box->setBackgroundColor(Qt::white);
        box->resize(375, 140);
        auto* phone = new KOMarginTextField(box);
        phone->setObjectName(QStringLiteral("phone"));
        phone->setGeometry(32, 16, 311, 44);
        phone->setFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 16));
        phone->setPlaceholderText(QStringLiteral("请输入手机号"));
        // This field gets no text and no object name; it stays as built and shows its placeholder
        // next to the filled field.
        auto* password = new KOMarginTextField(box);
        password->setGeometry(32, 76, 311, 44);
        password->setFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 16));
        password->setPlaceholderText(QStringLiteral("请输入密码"));
        return static_cast<QWidget*>(box);
    },
    [](QWidget* box) {
        onClock([box](KTManualScheduler& clock) {
            auto* phone = box->findChild<KOMarginTextField*>(QStringLiteral("phone"));
            phone->setClearButtonMode(KOMarginTextField::ClearButtonAlways);
            phone->setText(QStringLiteral("138 0013 8000"));
            // Keyboard focus takes effect only in the active window, so the box is activated
            // before the field is asked to take it.
            box->activateWindow();
            QApplication::setActiveWindow(box);
            // Editing may have begun on the real clock when the window was shown: begin again.
            phone->clearFocus();
            // Events are handled after losing focus and again after gaining it, so that editing
            // ends and begins anew while the manual clock is installed. The 200 ms step then acts
            // on the new editing session.
            QApplication::processEvents();
            phone->setFocus();
            QApplication::processEvents();
            clock.advance(200);
        });
    });

KORVEL_GALLERY_ITEM(QStringLiteral("widgets-blank-view"), [] {
    auto* box = new KTBoxView;
    box->setBackgroundColor(Qt::white);
    box->resize(375, 200);
    // The box already has its final size of 375 x 200 when the blank view is put on it, and
    // nothing resizes it here afterwards.
    KOView::showBlankWithMessage(box, QStringLiteral("没有烹饪记录，快去烹饪吧~"));
    return static_cast<QWidget*>(box);
});
