/*
 * Checks the colour, label and view helpers through values a caller can read and through pixels of
 * rendered widgets. Colour tests compare channels, label tests inspect the generated markup or
 * compare grabbed pictures, and view tests look at child widgets, masks and painted borders.
 * Pictures are compared either with fixed pixel positions or with a second label built the same
 * way. The fade test replaces the scheduler with a manual clock and has to uninstall it at its
 * end. The file-local helpers only build inputs and read pictures; the expectations stay in the
 * tests.
 */
#include <QFontMetricsF>
#include <QLabel>
#include <QPainterPath>
#include <QRegularExpression>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "KTBoxView.h"
#include "KTButton.h"
#include "KTFont.h"
#include "KTManualScheduler.h"
#include "KTView.h"
#include "widgets/KOBlankView.h"
#include "widgets/KOColor.h"
#include "widgets/KOLabel.h"
#include "widgets/KOLayerShadowView.h"
#include "widgets/KOView.h"

namespace {

// One row of the table below. The channels are compared only when valid is true, so the zeros in
// the rejected rows are mere fillers.
struct HexCase {
    const char* text;
    bool valid;
    int r, g, b, a; // 0 ... 255
};

} // namespace

// Surrounding blanks and one prefix (#, 0x or 0X) are dropped, then 3, 4, 6 or 8 characters must
// remain. Short forms double each digit: C80 becomes CC 88 00, that is 204, 136, 0, and the last 8
// of F008 becomes alpha 136. A pair is read up to its first character that is no hex digit, so 1G
// gives 1 and GG gives 0. "##AFB3C1" loses one # and is left with seven characters, hence no
// colour.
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
        // An invalid QColor also reads as black, so validity has to be checked by itself to tell a
        // rejected text from "000000".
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
    // The value is padded on the left: 0xCC80 is 0x00CC80, so red is 0, green 204 and blue 128.
    // Without an alpha argument the colour is opaque.
    const QColor rgb = KOColor::colorWithRGB(0xCC80);
    EXPECT_EQ(rgb.red(), 0);
    EXPECT_EQ(rgb.green(), 204);
    EXPECT_EQ(rgb.blue(), 128);
    EXPECT_EQ(rgb.alpha(), 255);
    // Here alpha is the lowest byte, and red starts at the top one.
    const QColor rgba = KOColor::colorWithRGBA(0x11223380);
    EXPECT_EQ(rgba.red(), 0x11);
    EXPECT_EQ(rgba.blue(), 0x33);
    EXPECT_EQ(rgba.alpha(), 0x80);
    // The tolerance leaves room for alpha rounded to 8 bits, where 0.5 becomes 128/255, about
    // 0.502.
    EXPECT_NEAR(KOColor::colorWithRGB(0xFF7A2F, 0.5).alphaF(), 0.5, 0.01);

    // The first colour is nearly transparent on purpose: a ratio of 0 returns its channels, yet
    // with alpha 255, so the mix does not carry the alpha over.
    const QColor first(200, 100, 0, 20), second(0, 100, 200);
    const QColor none = KOColor::mixColorWithFirstColor(first, second, 0);
    EXPECT_EQ(none.red(), 200);
    EXPECT_EQ(none.alpha(), 255);
    // A ratio above 1 counts as 1. Unclamped, red would come to 200 - 2 * 200 = -200 and blue to
    // 400.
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
    // With fewer than two characters there is no gap to widen. The unchanged format shows that the
    // label was not switched to rich text either.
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
    // The label's text is now markup, so the original has to be read back through plainText().
    EXPECT_EQ(KOLabel::plainText(&label), QStringLiteral("姓名"));
    // A text longer than its label is measured wrapped at the label's width: its widest line is
    // spread, the text is never squeezed by a negative spacing.
    const QRegularExpression spacing(QStringLiteral("letter-spacing:(-?[0-9.]+)px"));
    for (const int width : {200, 30}) {
        SCOPED_TRACE(width);
        QLabel longer(QStringLiteral("一二三四五六七八"));
        longer.resize(width, 20);
        KOLabel::changeAlignmentRightandLeft(&longer);
        // The pattern admits a minus sign, so a squeezed text fails on its value and not for want
        // of a match.
        const QRegularExpressionMatch match = spacing.match(longer.text());
        ASSERT_TRUE(match.hasMatch());
        EXPECT_GE(match.captured(1).toDouble(), 0.0);
    }

    QLabel empty;
    KOLabel::kp_textMiddleLine(&empty);
    EXPECT_TRUE(empty.text().isEmpty());
    // The angle brackets must be escaped before the strike-through tags are added, or rich text
    // would take <99> for a tag.
    QLabel price(QStringLiteral("<99>"));
    KOLabel::kp_textMiddleLine(&price);
    EXPECT_TRUE(price.text().contains(QStringLiteral("<s>&lt;99&gt;</s>")));
}

TEST(KOViewTest, BlankViewIsMadeOnceAndReused) {
    QWidget host;
    host.resize(375, 600);
    KOView::showBlankWithMessage(&host, QStringLiteral("没有烹饪记录，快去烹饪吧~"));
    KOView::showBlankWithMessage(&host, QStringLiteral("第二条"));
    // The pointer found here is used again after hiding and showing, which relies on the one blank
    // view being kept and not rebuilt.
    const auto blanks = host.findChildren<KOBlankView*>();
    ASSERT_EQ(blanks.size(), 1);
    EXPECT_EQ(KOView::tag(blanks[0]), 2468);
    EXPECT_EQ(blanks[0]->titleLabel()->text(), QStringLiteral("第二条"));
    EXPECT_EQ(blanks[0]->geometry(), host.rect());
    KOView::hideBlank(&host);
    // The host itself is never shown, so isVisible() would be false in either state; isHidden()
    // reports the blank view's own flag.
    EXPECT_TRUE(blanks[0]->isHidden());
    KOView::showBlankWithMessage(&host, QStringLiteral("again"));
    EXPECT_FALSE(blanks[0]->isHidden());

    // On a host without a blank view both calls do nothing; in particular they do not create one.
    QWidget bare;
    KOView::hideBlank(&bare);
    KOView::setaBlankBgColor(&bare, Qt::red);
    EXPECT_TRUE(bare.findChildren<KOBlankView*>().isEmpty());
}

TEST(KOViewTest, FadeInRunsFromTheCurrentAlpha) {
    // From here on time moves only through advance(), so the fade can be stopped exactly midway.
    // This has to precede the first animation.
    auto clock = KTManualScheduler::installNew();
    QWidget view;
    KOView::ex_prepareToShow(&view);
    EXPECT_EQ(KTView::alpha(&view), 0.0);
    KOView::ex_makeViewVisible(&view);
    clock->advance(175);
    EXPECT_GT(KTView::alpha(&view), 0.0);
    EXPECT_LT(KTView::alpha(&view), 1.0);
    // The two steps add up to 350, by which time the view must be fully opaque with no graphics
    // effect left on it.
    clock->advance(175);
    EXPECT_EQ(KTView::alpha(&view), 1.0);
    EXPECT_EQ(view.graphicsEffect(), nullptr);

    KTView::setAlpha(&view, 0.5);
    KOView::ex_makeViewVisible(&view);
    clock->advance(16);
    // A fade restarted from 0 would still be below 0.5 after such a short step.
    EXPECT_GE(KTView::alpha(&view), 0.5);
    clock->advance(400);
    EXPECT_EQ(KTView::alpha(&view), 1.0);
    // Already opaque: nothing is scheduled.
    KOView::ex_makeViewVisible(&view);
    EXPECT_EQ(clock->pendingCount(), 0);
    // The scheduler outlives this test, so the manual one is taken out again.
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
    // The path is in the card's own coordinates: a strip as wide as the card and 5 high, centred
    // on its top edge from -2.5 to 2.5.
    expected.addRect(QRectF(0, -2.5, 100, 5));
    EXPECT_EQ(KOView::shadowPath(card), expected);
    const auto shadows = host.findChildren<KOLayerShadowView*>();
    ASSERT_EQ(shadows.size(), 1);
    // The card's geometry is in host coordinates, so the shadow has to be laid out in the host's
    // coordinates too.
    EXPECT_TRUE(shadows[0]->geometry().contains(card->geometry()));
    EXPECT_EQ(shadows[0]->shadowOpacity(), 0.5);
    KOView::kp_addEdgeShadowWithColor(card, Qt::red); // the same shadow, restyled
    EXPECT_EQ(host.findChildren<KOLayerShadowView*>().size(), 1);
    EXPECT_EQ(shadows[0]->shadowRadius(), 3);
    // No helper is called after the move: the shadow has to follow the card by itself.
    card->move(80, 120);
    EXPECT_TRUE(shadows[0]->geometry().contains(card->geometry()));

    QWidget line;
    line.resize(40, 2);
    KOView::drawLineOfDash(&line, 4, 2, Qt::blue, true);
    KOView::drawLineOfDash(&line, 4, 2, Qt::blue, true);
    EXPECT_EQ(line.children().size(), 2); // each call adds a line
    const QImage img = line.grab().toImage();
    // Dash 4 and gap 2 repeat every 6 pixels: 0 to 3 are painted, 4 and 5 are left free, 6 to 9
    // are painted. The second line falls on the same dashes, so the gap at 5 stays open.
    EXPECT_EQ(QColor(img.pixel(1, 1)), QColor(Qt::blue));
    EXPECT_NE(QColor(img.pixel(5, 1)), QColor(Qt::blue));
    EXPECT_EQ(QColor(img.pixel(7, 1)), QColor(Qt::blue));
}

namespace {

// A view of each kind the pages frame: a plain view, a label, a button and a box.
struct BorderCase {
    const char* kind;
    // Creates the view as a child of the given host, which then owns and deletes it.
    std::function<QWidget*(QWidget*)> make;
};

} // namespace

TEST(KOViewTest, ABorderIsDrawnOnEveryKindOfViewAboveItsContent) {
    const QColor red(255, 24, 50);
    const BorderCase cases[] = {
        {"view", [](QWidget* host) { return new QWidget(host); }},
        {"label", [](QWidget* host) { return new QLabel(QStringLiteral("确定"), host); }},
        {"button", [](QWidget* host) { return new KTButton(host); }},
        {"box", [](QWidget* host) { return new KTBoxView(host); }},
    };
    for (const BorderCase& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget host;
        host.resize(200, 100);
        KTView::setBackgroundColor(&host, Qt::white);
        QWidget* view = c.make(&host);
        view->setGeometry(20, 20, 120, 44);
        host.show();
        KOView::setCornerRadius(view, 8, 2, red);
        EXPECT_EQ(KOView::cornerRadius(view), 8);
        // Takes a point in the view's coordinates and adds its offset of 20. Each call grabs the
        // host anew, so it sees resizes and restyling made since the last one. Widget and image
        // coordinates agree only at a device pixel ratio of 1.
        const auto pixel = [&](int x, int y) { return host.grab().toImage().pixelColor(20 + x, 20 + y); };
        // The border runs along every edge, inside the bounds.
        for (const QPoint edge : {QPoint(0, 22), QPoint(119, 22), QPoint(60, 0), QPoint(60, 43)})
            EXPECT_EQ(pixel(edge.x(), edge.y()), red) << edge.x() << "," << edge.y();
        EXPECT_NE(pixel(60, 22), red);
        // Rounded: the very corner lies outside the curve.
        EXPECT_NE(pixel(0, 0), red);

        // The view grows: the border follows its new edges.
        view->resize(160, 60);
        // At 160 by 60 the last column is 159 and the last row 59. The border is not set again
        // after the resize.
        EXPECT_EQ(pixel(159, 30), red);
        EXPECT_EQ(pixel(80, 59), red);

        // Set again: one border, restyled.
        KOView::setCornerRadius(view, 8, 2, Qt::blue);
        EXPECT_EQ(pixel(0, 30), QColor(Qt::blue));
        // The radius stays 8; only the width drops to 0, which has to remove the blue border drawn
        // just before.
        KOView::setCornerRadius(view, 8, 0, Qt::blue);
        EXPECT_NE(pixel(0, 30), QColor(Qt::blue)) << "a zero width draws no border";
    }

    // A layer's border lies over its sublayers, which are cut at its corners: children added
    // later neither cover the border nor show beyond the curve, on a box as on a plain view.
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "box" : "view");
        QWidget host;
        host.resize(200, 100);
        KTView::setBackgroundColor(&host, Qt::white);
        QWidget* view = box ? new KTBoxView(&host) : new QWidget(&host);
        view->setGeometry(0, 0, 120, 44);
        host.show();
        KOView::setCornerRadius(view, 8, 2, red);
        // The child is square, fills the whole view and arrives after the border was set, so it
        // would hide the border and the corners if it were painted plainly on top.
        auto* fill = new KTBoxView(view);
        fill->setBackgroundColor(Qt::green);
        fill->setGeometry(view->rect());
        fill->show();
        const QImage picture = host.grab().toImage();
        EXPECT_EQ(picture.pixelColor(0, 22), red);
        EXPECT_EQ(picture.pixelColor(60, 0), red);
        // Green in the middle proves that the child is really drawn; otherwise the border checks
        // above would show nothing.
        EXPECT_EQ(picture.pixelColor(60, 22), QColor(Qt::green));
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white)) << "cut at the corner";
        EXPECT_EQ(picture.pixelColor(119, 43), QColor(Qt::white)) << "cut at the corner";
    }
}

TEST(KOViewTest, RoundedClipFollowsTheSizeOfAViewThatHasChildren) {
    QWidget view;
    view.resize(100, 40);
    new QLabel(QStringLiteral("child"), &view);
    view.show();
    KOView::setCornerRadius(&view, 10);
    EXPECT_FALSE(view.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(view.mask().contains(QPoint(50, 20)));
    view.resize(300, 120);
    // This point lies outside the former 100 by 40 area, so it passes only if the mask was rebuilt
    // on resize.
    EXPECT_TRUE(view.mask().contains(QPoint(250, 100))) << "the clip grew with the view";
    EXPECT_FALSE(view.mask().contains(QPoint(299, 119)));
    KOView::setCornerRadius(&view, 0);
    // In Qt an empty mask means that none is set, so the view is no longer clipped at all.
    EXPECT_TRUE(view.mask().isEmpty());
}

namespace {

// Rows of the picture with ink (dark pixels) in them, top to bottom.
QList<int> inkedRows(const QImage& picture) {
    QList<int> rows;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 160) {
                rows << y;
                // One dark pixel is enough, so each row is listed once. The list ascends, which
                // makes last() the lowest inked row; callers must first check that it is not
                // empty.
                break;
            }
        }
    }
    return rows;
}

// A label as the alert card makes one: 16-point text, centred, wrapping, on white.
QLabel* paragraphLabel(QWidget* host, const QString& text, const QSize& size) {
    auto* label = new QLabel(text, host);
    label->setFont(KTFont::regular(16));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Labels of one host lie on top of each other at its origin. That does no harm, as each is
    // grabbed by itself.
    label->setGeometry(QRect(QPoint(0, 0), size));
    KTView::setBackgroundColor(label, Qt::white);
    return label;
}

} // namespace

TEST(KOLabelTest, LineSpacedTextEndsInAnEllipsisOnTheLastLineThatFits) {
    QWidget host;
    host.resize(375, 400);
    host.show();
    // The font and the 6 must match paragraphLabel() and the spacing passed below, or the heights
    // derived from this no longer hold whole lines.
    const double lineHeight = QFontMetricsF(KTFont::regular(16)).lineSpacing() + 6;
    // The extra 2 pixels make up for the fraction lost in int(): a line height of 24.75 gives
    // 49.5, cut to 49, then 51.
    const QSize twoLines(300, int(2 * lineHeight) + 2);

    // Text that fits is drawn as the label draws it.
    QLabel* fits = paragraphLabel(&host, QStringLiteral("预热完成"), twoLines);
    const QImage plainFit = fits->grab().toImage();
    KOLabel::setParagraphWithSpace(fits, 6);
    EXPECT_EQ(KOLabel::plainText(fits), QStringLiteral("预热完成"));
    // The reference gets the same markup but is never passed to KOLabel, so it shows what QLabel
    // alone paints.
    QLabel* fitsReference = paragraphLabel(&host, fits->text(), twoLines);
    fitsReference->setTextFormat(Qt::RichText);
    EXPECT_EQ(fits->grab().toImage(), fitsReference->grab().toImage());
    EXPECT_NE(fits->grab().toImage(), plainFit) << "spaced as asked";

    // Five lines where two fit: the second ends in "…" and nothing shows below it.
    const QString five = QStringLiteral("第一行\n第二行\n第三行\n第四行\n第五行");
    QLabel* cut = paragraphLabel(&host, five, twoLines);
    KOLabel::setParagraphWithSpace(cut, 6);
    EXPECT_EQ(KOLabel::plainText(cut), five) << "the text itself is kept whole";
    EXPECT_GT(cut->heightForWidth(twoLines.width()), twoLines.height()) << "a layout still measures it all";
    // This text already ends in the ellipsis and fits in two lines, so its picture is what the
    // shortened label must match pixel for pixel.
    QLabel* expected = paragraphLabel(&host, QStringLiteral("第一行\n第二行…"), twoLines);
    KOLabel::setParagraphWithSpace(expected, 6);
    EXPECT_EQ(cut->grab().toImage(), expected->grab().toImage());

    // Wrapped text too long for its height: no part of a third line is drawn.
    const QString longText =
        QStringLiteral("烤箱正在预热，请不要打开烤箱门，预热完成后将自动开始烹饪，请耐心等待。"
                       "预热完成后将自动开始烹饪，请耐心等待。");
    // Half a line is left over below the second, room in which a plain label would paint the top
    // of the third.
    QLabel* wrapped = paragraphLabel(&host, longText, QSize(160, int(2.5 * lineHeight)));
    QLabel* uncut = paragraphLabel(&host, QString(), wrapped->size());
    KOLabel::setParagraphWithSpace(wrapped, 6);
    uncut->setTextFormat(Qt::RichText);
    // The markup is copied after the spacing was applied, so both labels hold the same text and
    // differ only in how it is painted.
    uncut->setText(wrapped->text());
    const QList<int> drawn = inkedRows(wrapped->grab().toImage());
    const QList<int> whole = inkedRows(uncut->grab().toImage());
    ASSERT_FALSE(drawn.isEmpty());
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_LT(drawn.last(), int(2 * lineHeight));
    EXPECT_GE(whole.last(), int(2 * lineHeight)) << "the label alone shows the top of a third line";

    // Given new text, the label draws that text as it is.
    cut->setText(QStringLiteral("新的文字"));
    // This label never had a spacing, so equal pictures show that neither spacing nor shortening
    // sticks to a label once its text is replaced.
    QLabel* fresh = paragraphLabel(&host, QStringLiteral("新的文字"), twoLines);
    EXPECT_EQ(cut->grab().toImage(), fresh->grab().toImage());
}
