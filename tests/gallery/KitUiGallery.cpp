/*
 * Builds pictures of the KT interface pieces: pages in a navigation stack, a tab bar host, a
 * swiped table, a tile grid, a blurred overlay, animation stills and styled text. The small
 * classes at the top supply sample pages, drawings and data, which the items below put together.
 * An item's first function makes the widget; where there is a second, it takes that same widget
 * and brings it into the state to show. Cells and headers are found by string identifiers, so an
 * item and its data source must use the same ones.
 */
#include "Gallery.h"

#include <QPainter>

#include "KTBlurView.h"
#include "KTButton.h"
#include "KTCollectionView.h"
#include "KTCollectionViewFlowLayout.h"
#include "KTDrawing.h"
#include "KTFont.h"
#include "KTImageView.h"
#include "KTLabel.h"
#include "KTLocalization.h"
#include "KTLottieView.h"
#include "KTNavigationController.h"
#include "KTNavigationItem.h"
#include "KTPhoneProfile.h"
#include "KTTabBarController.h"
#include "KTTableView.h"
#include "KTTextField.h"
#include "KTWindow.h"

namespace {

const QColor kAccent(0xFF, 0x7A, 0x2F);
const QColor kText(0x1F, 0x1F, 0x1F);
const QColor kGrey(0x8A, 0x8A, 0x8A);
const QColor kLight(0xF7, 0xF7, 0xF7);

// A plain page with a title, a line of text and an image in the middle.
class DemoPage : public KTViewController {
public:
    // The title is set at once, but the body is just kept: its label needs view() as a parent and
    // is made in viewDidLoad.
    DemoPage(const QString& title, const QString& body) : m_body(body) { setTitle(title); }

protected:
    void viewDidLoad() override {
        view()->setAutoFillBackground(true);
        QPalette p = view()->palette();
        p.setColor(QPalette::Window, kLight);
        view()->setPalette(p);
        auto* image = new KTImageView(QStringLiteral("kit_demo_oven"), view());
        // Positions are fixed numbers for a page 375 wide: the image leaves 137 on its left and
        // 138 on its right, and the label below, 40 + 295 = 335, leaves 40 on both sides.
        image->setGeometry(137, 120, 100, 100);
        auto* label = new KTLabel(m_body, kGrey, KTFont::regular(15), view());
        label->setAlignment(Qt::AlignCenter);
        label->setNumberOfLines(0);
        label->setGeometry(40, 240, 295, 60);
    }

private:
    QString m_body;
};

// The app draws its own tab bar; this stands in for it.
class DemoTabBar : public QWidget {
public:
    // Index of the tab drawn in the accent colour. The bar does not ask the controller, so this 2
    // has to agree with the setSelectedIndex(2) of the tab bar picture.
    int selected = 2;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        p.fillRect(QRectF(0, 0, width(), 0.5), QColor(245, 246, 248));
        const QStringList titles = {KOLocalized(QStringLiteral("菜谱")), KOLocalized(QStringLiteral("模式")),
                                    KOLocalized(QStringLiteral("烤箱")), KOLocalized(QStringLiteral("我的"))};
        // Dividing by 4.0 keeps the fraction, so the four tabs fill the bar exactly. At a width of
        // 375 a tab is 93.75 wide, and the icon of tab 2 starts at 187.5 + 46.875 - 12 = 222.375,
        // centred in its share.
        const double w = width() / 4.0;
        p.setFont(KTFont::medium(11));
        for (int i = 0; i < 4; ++i) {
            const QColor c = i == selected ? kAccent : QColor(0xAF, 0xB3, 0xC1);
            const QRectF icon(i * w + w / 2 - 12, 8, 24, 24);
            KTDrawing::fillRounded(p, icon, 7, c);
            p.setPen(c);
            p.drawText(QRectF(i * w, 34, w, 16), Qt::AlignCenter, titles[i]);
        }
    }
};

// A white card with round corners.
class RoundedCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The corners outside the rounded shape are not painted, so whatever lies behind the card
        // shows there.
        KTDrawing::fillRounded(p, rect(), 12, Qt::white);
    }
};

// Data source and delegate in one object for the grouped table. Rows come from sections, indexed
// by section and then row; the header text is chosen by section number, so a third section added
// to the list would get the heading 通用 as well.
class GroupedRows : public KTTableViewDataSource, public KTTableViewDelegate {
public:
    QList<QStringList> sections{{KOLocalized(QStringLiteral("设备信息")),
                                 KOLocalized(QStringLiteral("固件升级")),
                                 KOLocalized(QStringLiteral("使用说明"))},
                                {KOLocalized(QStringLiteral("消息通知")), KOLocalized(QStringLiteral("语言")),
                                 KOLocalized(QStringLiteral("关于"))}};
    int numberOfSections(KTTableView*) override { return int(sections.size()); }
    int numberOfRows(KTTableView*, int s) override { return int(sections[s].size()); }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& ip) override {
        KTTableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        // This is the label that the registered "row" factory put into the cell; findChild gives
        // null if a factory leaves it out. A dequeued cell may have served another row, so the
        // text is set on each call.
        auto* label = cell->contentView()->findChild<KTLabel*>();
        label->setText(sections[ip.section][ip.row]);
        return cell;
    }
    bool canEditRow(KTTableView*, const KTIndexPath&) override { return true; }
    double heightForHeader(KTTableView*, int) override { return 40; }
    QWidget* viewForHeader(KTTableView*, int s) override {
        auto* label =
            new KTLabel(s == 0 ? KOLocalized(QStringLiteral("烤箱")) : KOLocalized(QStringLiteral("通用")),
                        kGrey, KTFont::regular(13));
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        label->setContentsMargins(0, 0, 0, 0);
        // The label sits in a box so that its offset stays its own, whatever geometry the returned
        // view is given. In the 40-high header it runs from 16 to 36, leaving 4 below the text.
        auto* box = new QWidget;
        label->setParent(box);
        label->setGeometry(32, 16, 200, 20);
        return box;
    }
};

// Data source and delegate for the tile grid, with five items in section 0 and four in section 1.
// Numbers start again in each section, so the tiles read 1 to 5 and then 1 to 4.
class FlowItems : public KTCollectionViewDataSource, public KTCollectionViewDelegate {
public:
    int numberOfSections(KTCollectionView*) override { return 2; }
    int numberOfItems(KTCollectionView*, int s) override { return s == 0 ? 5 : 4; }
    KTCollectionViewCell* cellForItem(KTCollectionView* cv, const KTIndexPath& ip) override {
        KTCollectionViewCell* cell = cv->dequeueReusableCell(QStringLiteral("item"));
        cell->findChild<KTLabel*>()->setText(QString::number(ip.item() + 1));
        return cell;
    }
    KTCollectionReusableView* viewForSupplementaryElement(KTCollectionView* cv, const QString& kind,
                                                          const KTIndexPath& ip) override {
        // The kind is passed on as received, while "header" must be the identifier the picture
        // registers; the label found next is the one made by that registration.
        KTCollectionReusableView* v = cv->dequeueReusableSupplementaryView(kind, QStringLiteral("header"));
        v->findChild<KTLabel*>()->setText(ip.section == 0 ? KOLocalized(QStringLiteral("空气炸"))
                                                          : KOLocalized(QStringLiteral("烘焙")));
        return v;
    }
};

// A rounded orange tile with a number.
class Tile : public KTCollectionViewCell {
public:
    Tile() {
        auto* label = new KTLabel(QString(), Qt::white, KTFont::font(QStringLiteral("Rubik-Medium"), 28),
                                  contentView());
        label->setAlignment(Qt::AlignCenter);
        // The label's size is fixed and does not follow the cell, so it must equal the layout's
        // item size of 105 by 105 for the number to stay in the middle.
        label->setGeometry(0, 0, 105, 105);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The shadow goes first so that the tile covers its inner part. Its shape is inset by 6
        // and the tile by 4: in a 105 cell that is 93 under 97. The bare margin of 4 gives the
        // shadow room, as painting is clipped to the widget.
        KTDrawing::drawShadow(p, KTDrawing::roundedPath(QRectF(rect()).adjusted(6, 6, -6, -6), 14), {0, 3}, 4,
                              QColor(0, 0, 0, 60));
        KTDrawing::fillRounded(
            p, QRectF(rect()).adjusted(4, 4, -4, -4), 14,
            KTDrawing::linearGradient(rect(), {0, 0}, {1, 1}, {kAccent, QColor(0xFF, 0xA8, 0x6B)}));
    }
};

KORVEL_GALLERY_ITEM(QStringLiteral("kit-ui-pushed-page"), [] {
    auto* window = new KTWindow;
    auto* nav = new KTNavigationController(
        new DemoPage(KOLocalized(QStringLiteral("我的")), KOLocalized(QStringLiteral("烤箱"))));
    window->setRootViewController(nav);
    auto* detail = new DemoPage(KOLocalized(QStringLiteral("设备信息")), QStringLiteral("Korvel · 25L"));
    auto* more = new KTButton(KOLocalized(QStringLiteral("编辑")));
    more->setTitleColor(kAccent);
    more->setTitleFont(KTFont::medium(16));
    // The button is set on the detail page's own navigation item, so it belongs to the pushed page
    // and not to the root below it.
    detail->navigationItem()->setRightBarWidget(more);
    nav->pushViewController(detail, false);
    return static_cast<QWidget*>(window);
});

KORVEL_GALLERY_ITEM(QStringLiteral("kit-ui-tab-bar-host"), [] {
    auto* window = new KTWindow;
    auto* tabs = new KTTabBarController;
    QList<KTViewController*> navs;
    // One navigation controller for each tab, so each tab has a stack of its own. The order must
    // match the titles in DemoTabBar, which draws its own list, and index 2 below means 烤箱 in
    // both.
    for (const char* t : {"菜谱", "模式", "烤箱", "我的"})
        navs.append(new KTNavigationController(
            new DemoPage(KOLocalized(QString::fromUtf8(t)), KOLocalized(QStringLiteral("烤箱")))));
    tabs->setViewControllers(navs);
    tabs->setTabBar(new DemoTabBar);
    tabs->setSelectedIndex(2);
    window->setRootViewController(tabs);
    return static_cast<QWidget*>(window);
});

KORVEL_GALLERY_ITEM(
    QStringLiteral("kit-ui-grouped-table"),
    [] {
        // The table is handed a bare pointer to this object, which must outlive this function;
        // being static it does, and tables made by later calls share it.
        static GroupedRows rows;
        auto* table = new KTTableView(KTTableView::StyleInsetGrouped);
        // The factory fixes what cellForRow relies on: one KTLabel inside contentView. Its height
        // of 52 equals the row height set below, so a change to one needs the other.
        table->registerCell(QStringLiteral("row"), [] {
            auto* cell = new KTTableViewCell;
            auto* label = new KTLabel(QString(), kText, KTFont::regular(16), cell->contentView());
            label->setGeometry(16, 0, 260, 52);
            return cell;
        });
        table->setRowHeight(52);
        table->resize(KTPhoneProfile::current().width, 420);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        return static_cast<QWidget*>(table);
    },
    [](QWidget* w) {
        // The cast holds because the first function returns the table itself. The path {1, 1} is
        // the second row of the second section, 语言, for which canEditRow answers true.
        static_cast<KTTableView*>(w)->openSwipe({1, 1}, false);
    });

KORVEL_GALLERY_ITEM(QStringLiteral("kit-ui-flow-collection"), [] {
    // Static for the same reason as the table's rows: the collection view keeps using the address
    // after this function has returned.
    static FlowItems items;
    auto* layout = new KTCollectionViewFlowLayout;
    // At a width of 375 three tiles fit in a row: 3 * 105 + 2 * 10 = 335, while a fourth would
    // need 450. The sections therefore fill rows of 3 and 2, and of 3 and 1.
    layout->setItemSize({105, 105});
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    layout->setSectionInset({15, 0, 15, 10});
    layout->setHeaderReferenceSize({375, 44});
    auto* cv = new KTCollectionView(layout);
    cv->setBackgroundColor(kLight);
    cv->registerCell(QStringLiteral("item"), [] { return new Tile; });
    cv->registerSupplementaryView(KTCollectionView::ElementKindSectionHeader, QStringLiteral("header"), [] {
        auto* v = new KTCollectionReusableView;
        auto* label = new KTLabel(QString(), kText, KTFont::semibold(18), v);
        label->setGeometry(15, 10, 300, 30);
        return v;
    });
    cv->resize(KTPhoneProfile::current().width, 560);
    cv->setDataSource(&items);
    cv->setDelegate(&items);
    return static_cast<QWidget*>(cv);
});

KORVEL_GALLERY_ITEM(
    QStringLiteral("kit-ui-blurred-overlay"),
    [] {
        auto* window = new KTWindow;
        window->setRootViewController(new KTNavigationController(
            new DemoPage(KOLocalized(QStringLiteral("烤箱")), KOLocalized(QStringLiteral("预热中")))));
        return static_cast<QWidget*>(window);
    },
    [](QWidget* w) {
        auto* window = static_cast<KTWindow*>(w);
        auto* mask = new QWidget;
        window->addOverlay(mask);
        auto* blur = new KTBlurView(KTBlurView::StyleLight, mask);
        // The mask's rectangle is copied once, after the mask has been added to the window;
        // resizing the mask later would not resize the blur.
        blur->setGeometry(mask->rect());
        // Qt keeps a child added to a visible parent hidden until it is shown, hence this call and
        // the one for the card at the end.
        blur->show();
        // Made after the blur, the card is stacked above it. The title, message and button are
        // added before card->show(), so that one call shows them too.
        auto* card = new RoundedCard(mask);
        card->setGeometry(37, 300, 300, 170);
        auto* title = new KTLabel(KOLocalized(QStringLiteral("提示")), kText, KTFont::semibold(17), card);
        title->setAlignment(Qt::AlignCenter);
        title->setGeometry(0, 20, 300, 24);
        auto* message = new KTLabel(KOLocalized(QStringLiteral("预热中")), kGrey, KTFont::regular(15), card);
        message->setAlignment(Qt::AlignCenter);
        message->setGeometry(0, 56, 300, 24);
        auto* ok = new KTButton(KOLocalized(QStringLiteral("知道了")), card);
        ok->setTitleColor(Qt::white);
        ok->setBackgroundColor(kAccent);
        // Half the button's height of 40, which makes its ends full half circles.
        ok->setCornerRadius(20);
        ok->setGeometry(40, 105, 220, 40);
        card->show();
    });

KORVEL_GALLERY_ITEM(
    QStringLiteral("kit-ui-vector-animation"),
    [] {
        auto* host = new QWidget;
        host->resize(KTPhoneProfile::current().width, 200);
        host->setAutoFillBackground(true);
        QPalette p = host->palette();
        p.setColor(QPalette::Window, Qt::white);
        host->setPalette(p);
        for (int i = 0; i < 3; ++i) {
            auto* lottie = new KTLottieView(host);
            // The name is how the second function finds each view again, so both loops must build
            // it alike. The views start at 25, 140 and 255, and the last one ends at 375.
            lottie->setObjectName(QStringLiteral("frame%1").arg(i));
            lottie->setGeometry(25 + i * 115, 40, 120, 120);
            lottie->setAnimationNamed(QStringLiteral("kit_pulse"));
        }
        return host;
    },
    [](QWidget* w) {
        // Holds the three views at progress 0.1, 0.45 and 0.8, so one picture shows the same
        // animation at three fixed moments instead of wherever playback happens to be.
        for (int i = 0; i < 3; ++i)
            w->findChild<KTLottieView*>(QStringLiteral("frame%1").arg(i))->setCurrentProgress(0.1 + i * 0.35);
    });

KORVEL_GALLERY_ITEM(QStringLiteral("kit-ui-text"), [] {
    auto* host = new QWidget;
    host->resize(KTPhoneProfile::current().width, 260);
    host->setAutoFillBackground(true);
    QPalette p = host->palette();
    p.setColor(QPalette::Window, Qt::white);
    host->setPalette(p);
    KTAttributedString price(KOLocalized(QStringLiteral("原价")) + QStringLiteral(" ¥99  "),
                             {.color = kGrey});
    // Matching ¥99 alone keeps the strike off the word before it and the two spaces after it. The
    // new price is appended afterwards with its own font and colour.
    price.addAttributesToOccurrences(QStringLiteral("¥99"), {.strikethrough = true});
    price.append(QStringLiteral("¥59"),
                 {.font = KTFont::font(QStringLiteral("Rubik-Medium"), 24), .color = kAccent});
    auto* label = new KTLabel(host);
    label->setAttributedText(price);
    label->setGeometry(20, 16, 335, 36);
    auto* clock = new KTLabel(QStringLiteral("12:45"), kText,
                              KTFont::font(QStringLiteral("DINNextLTPro-MediumCond"), 40), host);
    clock->setGeometry(20, 56, 335, 50);
    auto* field = new KTTextField(host);
    field->setPlaceholder(KOLocalized(QStringLiteral("请输入手机号")));
    field->setGeometry(20, 120, 335, 44);
    auto* button = new KTButton(KOLocalized(QStringLiteral("获取验证码")), host);
    button->setTitleColor(Qt::white);
    button->setTitleFont(KTFont::medium(16));
    button->setBackgroundColor(kAccent);
    // Sets the colour for the disabled state alone; the button is left enabled here, so the
    // picture shows the accent colour.
    button->setBackgroundColor(QColor(229, 229, 229), KTButton::StateDisabled);
    button->setCornerRadius(22);
    button->setGeometry(20, 190, 335, 44);
    return host;
});

} // namespace
