#include <QLabel>
#include <QPainterPath>
#include <QWidget>
#include <gtest/gtest.h>

#include "KTBoxView.h"
#include "KTManualScheduler.h"
#include "KTView.h"
#include "widgets/KOBlankView.h"
#include "widgets/KOColor.h"
#include "widgets/KOLabel.h"
#include "widgets/KOLayerShadowView.h"
#include "widgets/KOView.h"

namespace {

struct HexCase {
    const char* text;
    bool valid;
    int r, g, b, a; // 0 ... 255
};

} // namespace

TEST(KOColorTest, HexTextsReadByTheirOwnRules) {
    const HexCase cases[] = {
        {"#AFB3C1", true, 175, 179, 193, 255},
        {"AFB3C1", true, 175, 179, 193, 255},
        {"0xafb3c1", true, 175, 179, 193, 255},
        {"0XAFB3C1", true, 175, 179, 193, 255},
        {"  #AFB3C1\n", true, 175, 179, 193, 255},
        {"#CC336680", true, 204, 51, 102, 128},
        {"#F00", true, 255, 0, 0, 255},
        {"#F008", true, 255, 0, 0, 136},
        {"C80", true, 204, 136, 0, 255},
        {"#GG0000", true, 0, 0, 0, 255},
        {"#1G0000", true, 1, 0, 0, 255},
        {"000000", true, 0, 0, 0, 255},
        {"#ABCDE", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"#", false, 0, 0, 0, 0},
        {"0x", false, 0, 0, 0, 0},
        {"#AFB3C1FF00", false, 0, 0, 0, 0},
        {"##AFB3C1", false, 0, 0, 0, 0},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QColor color = KOColor::colorWithHexString(QString::fromUtf8(c.text));
        ASSERT_EQ(color.isValid(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(color.red(), c.r);
        EXPECT_EQ(color.green(), c.g);
        EXPECT_EQ(color.blue(), c.b);
        EXPECT_EQ(color.alpha(), c.a);
    }
}

TEST(KOColorTest, PackedIntegersAndBlend) {
    const QColor rgb = KOColor::colorWithRGB(0xCC80);
    EXPECT_EQ(rgb.red(), 0);
    EXPECT_EQ(rgb.green(), 204);
    EXPECT_EQ(rgb.blue(), 128);
    EXPECT_EQ(rgb.alpha(), 255);
    const QColor rgba = KOColor::colorWithRGBA(0x11223380);
    EXPECT_EQ(rgba.red(), 0x11);
    EXPECT_EQ(rgba.blue(), 0x33);
    EXPECT_EQ(rgba.alpha(), 0x80);
    EXPECT_NEAR(KOColor::colorWithRGB(0xFF7A2F, 0.5).alphaF(), 0.5, 0.01);

    const QColor first(200, 100, 0, 20), second(0, 100, 200);
    const QColor none = KOColor::mixColorWithFirstColor(first, second, 0);
    EXPECT_EQ(none.red(), 200);
    EXPECT_EQ(none.alpha(), 255);
    const QColor all = KOColor::mixColorWithFirstColor(first, second, 2);
    EXPECT_EQ(all.red(), 0);
    EXPECT_EQ(all.blue(), 200);
    const QColor half = KOColor::mixColorWithFirstColor(first, second, 0.5);
    EXPECT_EQ(half.red(), 100);
    EXPECT_EQ(half.green(), 100);
    EXPECT_EQ(half.blue(), 100);
    // A grey colour is read through its RGB form rather than failing.
    EXPECT_TRUE(KOColor::mixColorWithFirstColor(QColor(Qt::gray), second, 0.5).isValid());
}

TEST(KOLabelTest, LetterSpacingLeavesShortTextsAlone) {
    for (const QString& text : {QString(), QStringLiteral("A")}) {
        QLabel label(text);
        label.resize(200, 20);
        KOLabel::changeAlignmentRightandLeft(&label);
        EXPECT_EQ(label.text(), text);
        EXPECT_EQ(label.textFormat(), Qt::AutoText);
    }
    QLabel label(QStringLiteral("姓名"));
    label.resize(200, 20);
    KOLabel::changeAlignmentRightandLeft(&label);
    EXPECT_TRUE(label.text().contains(QStringLiteral("letter-spacing")));
    EXPECT_EQ(KOLabel::plainText(&label), QStringLiteral("姓名"));

    QLabel empty;
    KOLabel::kp_textMiddleLine(&empty);
    EXPECT_TRUE(empty.text().isEmpty());
    QLabel price(QStringLiteral("<99>"));
    KOLabel::kp_textMiddleLine(&price);
    EXPECT_TRUE(price.text().contains(QStringLiteral("<s>&lt;99&gt;</s>")));
}

TEST(KOViewTest, BlankViewIsMadeOnceAndReused) {
    QWidget host;
    host.resize(375, 600);
    KOView::showBlankWithMessage(&host, QStringLiteral("没有烹饪记录，快去烹饪吧~"));
    KOView::showBlankWithMessage(&host, QStringLiteral("第二条"));
    const auto blanks = host.findChildren<KOBlankView*>();
    ASSERT_EQ(blanks.size(), 1);
    EXPECT_EQ(KOView::tag(blanks[0]), 2468);
    EXPECT_EQ(blanks[0]->titleLabel()->text(), QStringLiteral("第二条"));
    EXPECT_EQ(blanks[0]->geometry(), host.rect());
    KOView::hideBlank(&host);
    EXPECT_TRUE(blanks[0]->isHidden());
    KOView::showBlankWithMessage(&host, QStringLiteral("again"));
    EXPECT_FALSE(blanks[0]->isHidden());

    QWidget bare;
    KOView::hideBlank(&bare);
    KOView::setaBlankBgColor(&bare, Qt::red);
    EXPECT_TRUE(bare.findChildren<KOBlankView*>().isEmpty());
}

TEST(KOViewTest, FadeInRunsFromTheCurrentAlpha) {
    auto clock = KTManualScheduler::installNew();
    QWidget view;
    KOView::ex_prepareToShow(&view);
    EXPECT_EQ(KTView::alpha(&view), 0.0);
    KOView::ex_makeViewVisible(&view);
    clock->advance(175);
    EXPECT_GT(KTView::alpha(&view), 0.0);
    EXPECT_LT(KTView::alpha(&view), 1.0);
    clock->advance(175);
    EXPECT_EQ(KTView::alpha(&view), 1.0);
    EXPECT_EQ(view.graphicsEffect(), nullptr);

    KTView::setAlpha(&view, 0.5);
    KOView::ex_makeViewVisible(&view);
    clock->advance(16);
    EXPECT_GE(KTView::alpha(&view), 0.5);
    clock->advance(400);
    EXPECT_EQ(KTView::alpha(&view), 1.0);
    // Already opaque: nothing is scheduled.
    KOView::ex_makeViewVisible(&view);
    EXPECT_EQ(clock->pendingCount(), 0);
    KTScheduler::install(nullptr);
}

TEST(KOViewTest, LayerShadowsAndDashedLines) {
    QWidget host;
    host.resize(375, 300);
    auto* card = new KTBoxView(&host);
    card->setGeometry(50, 100, 100, 60);
    host.show();
    KOView::kp_addSideShadowWithColor(card, Qt::black);
    QPainterPath expected;
    expected.addRect(QRectF(0, -2.5, 100, 5));
    EXPECT_EQ(KOView::shadowPath(card), expected);
    const auto shadows = host.findChildren<KOLayerShadowView*>();
    ASSERT_EQ(shadows.size(), 1);
    EXPECT_TRUE(shadows[0]->geometry().contains(card->geometry()));
    EXPECT_EQ(shadows[0]->shadowOpacity(), 0.5);
    KOView::kp_addEdgeShadowWithColor(card, Qt::red); // the same shadow, restyled
    EXPECT_EQ(host.findChildren<KOLayerShadowView*>().size(), 1);
    EXPECT_EQ(shadows[0]->shadowRadius(), 3);
    card->move(80, 120);
    EXPECT_TRUE(shadows[0]->geometry().contains(card->geometry()));

    QWidget line;
    line.resize(40, 2);
    KOView::drawLineOfDash(&line, 4, 2, Qt::blue, true);
    KOView::drawLineOfDash(&line, 4, 2, Qt::blue, true);
    EXPECT_EQ(line.children().size(), 2); // each call adds a line
    const QImage img = line.grab().toImage();
    EXPECT_EQ(QColor(img.pixel(1, 1)), QColor(Qt::blue));
    EXPECT_NE(QColor(img.pixel(5, 1)), QColor(Qt::blue));
    EXPECT_EQ(QColor(img.pixel(7, 1)), QColor(Qt::blue));
}
