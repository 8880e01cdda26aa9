/*
 * Drives a label whose links come either from text patterns or from message models with their web
 * addresses replaced by short words. A typical test sets the text, probes the label for a point on
 * a drawn link, sends mouse events there and compares what the callbacks recorded. Time comes from
 * a manual scheduler, so the pause after a tap and the wait for a long press pass only when the
 * test advances the clock. The other tests check the link ranges and the colour formats directly.
 */
#include <QTest>
#include <QTextLine>
#include <gtest/gtest.h>

#include "KTManualScheduler.h"
#include "widgets/LinkLabel.h"

class LinkLabelTest : public ::testing::Test {
protected:
    // The manual clock is installed before a test builds its label, so the label's timers run on
    // it. TearDown uninstalls it so that the next test starts with its own.
    void SetUp() override { clock = KTManualScheduler::installNew(); }
    void TearDown() override { KTScheduler::install(nullptr); }

    // The centre of the drawn character at index, in label coordinates.
    static QPoint pointOf(LinkLabel& label, int index) {
        // Probe the whole label: only the drawn link answers, on whichever line it is drawn.
        for (int y = 0; y < label.height(); y += 2)
            for (int x = 0; x < label.width(); x += 2) {
                // The label answers with the range of the whole link, so the first grid point that
                // hits the link is returned, even when it lies over another character than the one
                // at index.
                const KORange r = label.linkRangeAtLocation(QPointF(x, y));
                if (!r.isNone() && r.contains(index))
                    return {x, y};
            }
        // No link holding index was found. Callers compare x with -1 before they click, as a click
        // there would prove nothing.
        return {-1, -1};
    }
    std::shared_ptr<KTManualScheduler> clock;
};

TEST_F(LinkLabelTest, PatternsBuildLinkRangesInPatternOrder) {
    LinkLabel label;
    label.resize(360, 80);
    label.setText(
        QStringLiteral("阅读《用户协议》和《隐私政策》@小明_1 #话题# 见 https://korvel.example.com/a?b"));
    label.setRegularType(LinkLabel::RegularTypeTitle | LinkLabel::RegularTypeMention);
    ASSERT_EQ(label.linkRangeStrings().size(), 3);
    // Ranges are location and length. The mention starts at 15 and runs for 5 characters up to the
    // space, yet it is listed before the titles at 2 and 9: the list follows the patterns, not the
    // text.
    EXPECT_EQ(label.linkRangeStrings().at(0), (KORange{15, 5})); // mention first: bit 0 before bit 2
    EXPECT_EQ(label.linkRangeStrings().at(1), (KORange{2, 6}));
    EXPECT_EQ(label.linkRangeStrings().at(2), (KORange{9, 6}));

    label.addRegularString(QStringLiteral("用户协议"));
    label.addRegularString(QStringLiteral("用户协议"));
    // Both added patterns match at 3, inside the title link that starts at 2. Overlapping ranges
    // are kept side by side, so 3 + 2 gives 5.
    EXPECT_EQ(label.linkRangeStrings().size(), 5);   // added twice, listed twice
    label.setRegularType(LinkLabel::RegularTypeUrl); // drops the added patterns
    ASSERT_EQ(label.linkRangeStrings().size(), 1);
    EXPECT_TRUE(
        label.text().mid(label.linkRangeStrings().at(0).location).startsWith("https://korvel.example.com/a"));
    label.addRegularString(QStringLiteral("(unclosed"));
    EXPECT_EQ(label.linkRangeStrings().size(), 1); // a broken pattern adds nothing
    label.setRegularType(LinkLabel::RegularTypeMention);
    // Only the text changes here, so setText has to rebuild the links with the type already set.
    label.setText(QStringLiteral("@"));
    EXPECT_EQ(label.linkRangeStrings().size(), 1); // a lone "@" is a mention
}

TEST_F(LinkLabelTest, TapOnAPatternReportsItsTextAndTapOutsideReportsExtend) {
    LinkLabel label;
    label.resize(300, 120);
    label.setText(QStringLiteral("登录即同意《用户协议》与《隐私政策》"));
    label.setRegularType(LinkLabel::RegularTypeTitle);
    label.setExtend(QStringLiteral("extra"));
    QStringList clicked;
    QVariantList outside;
    label.regularLinkClickBlock = [&](const QString& s) { clicked << s; };
    label.labelClickedBlock = [&](const QVariant& v) { outside << v; };
    label.show();

    // Five characters stand before the first title, so index 6 is the one after its opening
    // bracket.
    const QPoint onLink = pointOf(label, 6);
    ASSERT_NE(onLink.x(), -1) << "the link is drawn somewhere in the label";
    QTest::mouseClick(&label, Qt::LeftButton, {}, onLink);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("《用户协议》")});
    QTest::mouseClick(&label, Qt::LeftButton, {}, onLink); // within 50 ms: not seen
    EXPECT_EQ(clicked.size(), 1);
    // The clock has stood still since the first click. Advancing it by 50 ms ends the pause, and
    // the next click is seen again.
    clock->advance(50);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(outside.size(), 1);
    EXPECT_EQ(outside.at(0).toString(), "extra");
}

TEST_F(LinkLabelTest, SlidingOffALinkTurnsTheTapIntoAnOutsideTap) {
    LinkLabel label;
    label.resize(300, 60);
    label.setText(QStringLiteral("请阅读《用户协议》"));
    label.setRegularType(LinkLabel::RegularTypeTitle);
    int linkTaps = 0, outsideTaps = 0;
    label.regularLinkClickBlock = [&](const QString&) { ++linkTaps; };
    label.labelClickedBlock = [&](const QVariant&) { ++outsideTaps; };
    label.show();
    const QPoint onLink = pointOf(label, 5);
    ASSERT_NE(onLink.x(), -1);
    QTest::mousePress(&label, Qt::LeftButton, {}, onLink);
    EXPECT_EQ(label.selectedRange(), (KORange{3, 6}));
    // The move is built by hand so that it carries the held left button, which makes it a drag and
    // not a plain hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), label.mapToGlobal(QPointF(1, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &move);
    EXPECT_TRUE(label.selectedRange().isNone());
    // The selection was dropped by the move, so this release counts as a tap outside the links and
    // the link block stays silent.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(linkTaps, 0);
    EXPECT_EQ(outsideTaps, 1);
}

TEST_F(LinkLabelTest, SegmentsReplaceAddressesAndAnswerTapsAndLongPresses) {
    auto model = std::make_shared<LinkLabelModel>();
    model->message = QStringLiteral("说明 https://a.example.com/x 与 http://10.0.0.1:80/y 结束");
    model->replaceUrlWithString(QStringLiteral("网页链接"));
    EXPECT_EQ(model->message, QStringLiteral("说明 网页链接 与 网页链接 结束"));
    ASSERT_EQ(model->inRangeStrings.size(), 2);
    // The first range starts after two characters and a space, at 3. The second starts at 10, and
    // since both links now show the same words, its address is looked up by its range and not by
    // its text.
    EXPECT_EQ(model->inRangeStrings.at(0), (KORange{3, 4}));
    EXPECT_EQ(model->inRangeLinkUrls.value(model->inRangeStrings.at(1).toString()), "http://10.0.0.1:80/y");
    EXPECT_EQ(KORange::fromString(KORange{12, 34}.toString()), (KORange{12, 34}));

    auto plain = std::make_shared<LinkLabelModel>();
    plain->message = QStringLiteral("前言：");
    LinkLabel label;
    label.resize(360, 60);
    label.setMessageModels({plain, model});
    ASSERT_EQ(model->outRangeStrings.size(), 2);
    // The plain model in front adds 3 characters, so the range {3, 4} within the message becomes
    // {6, 4} within the label.
    EXPECT_EQ(model->outRangeStrings.at(0), (KORange{6, 4}));
    EXPECT_EQ(label.linkRangeStrings().size(), 2);

    QStringList taps, longPresses;
    label.linkClickBlock = [&](const LinkLabelModelPtr&, const QString& url) { taps << url; };
    label.linkLongPressBlock = [&](const LinkLabelModelPtr&, const QString& url) { longPresses << url; };
    int outside = 0;
    label.labelClickedBlock = [&](const QVariant&) { ++outside; };
    label.show();
    const QPoint onFirst = pointOf(label, 7);
    ASSERT_NE(onFirst.x(), -1);
    QTest::mouseClick(&label, Qt::LeftButton, {}, onFirst);
    EXPECT_EQ(taps, QStringList{"https://a.example.com/x"});

    // Without this step the press would fall into the 50 ms pause after the click and be ignored.
    clock->advance(100);
    QTest::mousePress(&label, Qt::LeftButton, {}, onFirst);
    clock->advance(700);
    EXPECT_TRUE(longPresses.isEmpty()); // 0.7 s: not yet
    clock->advance(100);
    EXPECT_EQ(longPresses, QStringList{"https://a.example.com/x"});
    QTest::mouseRelease(&label, Qt::LeftButton, {}, onFirst);
    EXPECT_EQ(taps.size(), 1);
    EXPECT_EQ(outside, 1); // the release after a long press counts as a tap outside the links
}

TEST_F(LinkLabelTest, LongPressOnAPatternReportsNothingUntilRelease) {
    LinkLabel label;
    label.resize(300, 60);
    label.setText(QStringLiteral("《隐私政策》"));
    label.setRegularType(LinkLabel::RegularTypeTitle);
    int longPresses = 0;
    QStringList taps;
    label.linkLongPressBlock = [&](const LinkLabelModelPtr&, const QString&) { ++longPresses; };
    label.regularLinkClickBlock = [&](const QString& s) { taps << s; };
    label.show();
    const QPoint p = pointOf(label, 2);
    QTest::mousePress(&label, Qt::LeftButton, {}, p);
    // This is well past the 0.8 s at which a segment link has reported its long press. A pattern
    // link reports none, and its release still counts as a tap on the link.
    clock->advance(2000);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, p);
    EXPECT_EQ(longPresses, 0);
    EXPECT_EQ(taps, QStringList{QStringLiteral("《隐私政策》")});
}

TEST_F(LinkLabelTest, LinkColourChangeShowsOnlyAtTheNextUpdate) {
    LinkLabel label;
    label.resize(300, 60);
    label.setText(QStringLiteral("看《标题》"));
    label.setRegularType(LinkLabel::RegularTypeTitle);
    auto colourAt = [&](int index) {
        QColor c;
        // Formats may overlap, and the last one covering the index wins. An index that no format
        // covers gives an invalid colour.
        for (const auto& f : label.storageFormats())
            if (f.start <= index && index < f.start + f.length)
                c = f.format.foreground().color();
        return c;
    };
    EXPECT_EQ(colourAt(2), QColor(0, 0, 255));
    EXPECT_EQ(colourAt(0), QColor(Qt::black));
    label.setLinkTextColor(QColor(255, 63, 0));
    EXPECT_EQ(colourAt(2), QColor(0, 0, 255));
    // Setting the font rebuilds the formats, and only then does the stored link colour reach the
    // text.
    label.setFont(QFont(label.font().family(), 13));
    EXPECT_EQ(colourAt(2), QColor(255, 63, 0));
}
