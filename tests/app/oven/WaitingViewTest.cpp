// The waiting card: its creation dress, the dress of each waiting state, the picture chosen by
// language, its layout at 375 points and the preheat button.
#include "oven/KOWaitingView.h"
#include "shadow/KOControlViewModel.h"

#include <KTButton.h>
#include <KTImageView.h>
#include <KTLabel.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>

#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// These tests drive one waiting card through waiting states, languages and phone sizes, and read
// the result back from its picture, labels and button. A state number or a ready-made dress goes
// in, and the card's visibility, picture name, texts and geometry come out. Language, text table
// and phone profile are process-wide, so the fixture sets the language and profile before each
// test and puts the language and table back afterwards. Where a picture depends on the language,
// the language is set first and the state applied after it.
const QString kWaitingViewTestConnected = QStringLiteral("common_img_device_connected_zh_CN");
const QString kWaitingViewTestUnconnected = QStringLiteral("common_img_device_unconnected");
// The oven without a word on its display.
const QString kWaitingViewTestConnectedPlain = QStringLiteral("common_img_device_connected");

// The card is a member, so it is constructed before SetUp runs: whatever it picks up at
// construction comes from the language in force before zh_CN is set.
class WaitingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the switch to zh_CN, since TearDown needs the earlier language to restore
        // it for tests that run later in the same process.
        m_language = KTLocalization::currentLanguage();
        KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        // The layout test counts from this size: with a height of 812, the button's top comes to
        // 812 - 99 - 55 = 658.
        card.resize(375, 812);
        card.show();
    }
    void TearDown() override {
        KTLocalization::setLanguage(m_language);
        KTLocalization::clearOverrides();
    }
    KOWaitingDress shown() const { return card.dress(); }
    KOWaitingView card;

private:
    QString m_language;
};

TEST_F(WaitingViewTest, StartsWithTheCreationDress) {
    // The creation picture is the plain one even though the language is zh_CN; the zh_CN picture
    // is expected only once the ready state is applied.
    EXPECT_EQ(card.imageView()->imageName(), QStringLiteral("common_img_device_connected"));
    EXPECT_EQ(card.topLabel()->text(), QStringLiteral("准备烹饪！"));
    EXPECT_EQ(card.bottomLabel()->text(), QStringLiteral("已经连接您的烤箱"));
    EXPECT_FALSE(card.ovenPreheatBtn()->isHidden());
    EXPECT_EQ(card.ovenPreheatBtn()->title(), QStringLiteral("烤箱预热"));
    EXPECT_FALSE(card.isHidden());
}

TEST_F(WaitingViewTest, EachWaitingStateHasItsDress) {
    const QString remote =
        QStringLiteral("您无法对烤箱进行任何远程操作。可在烤箱的\"设置-远程控制\"中修改。");
    struct Case {
        qint64 type;
        KOWaitingDress dress;
    };
    const Case cases[] = {
        {ShowWaitingTypeReady, {kWaitingViewTestConnected, "准备烹饪！", "已经连接您的烤箱", true}},
        {ShowWaitingTypeOffline,
         {kWaitingViewTestUnconnected, "烤箱已断开", "请检查烤箱的网络连接是否正常。", false}},
        {ShowWaitingTypeRemoteDisabled,
         {kWaitingViewTestConnectedPlain, "烤箱已禁止远程控制", remote, false}},
        {ShowWaitingTypeFault,
         {kWaitingViewTestConnectedPlain, "烤箱故障", "无法启动烤箱，请点击顶部提示查看详情", false}},
        {ShowWaitingTypeUpgrading,
         {kWaitingViewTestConnectedPlain, "烤箱正在升级中", "烤箱升级中，无法启动烹饪", false}},
        {ShowWaitingTypeFirstBootSetup,
         {kWaitingViewTestConnectedPlain, "烤箱正在准备", "请先在烤箱上完成首次开机设置后再启动烹饪", false}},
        {ShowWaitingTypeUnavailable, {kWaitingViewTestUnconnected, "烤箱已断开", "", false}},
        {ShowWaitingTypeCleaning,
         {kWaitingViewTestConnectedPlain, "烤箱正在清洁中", "烤箱清洁中时无法使用烹饪功能", false}},
    };
    // Hiding the card before each state makes the visibility check mean something: without it, a
    // state that failed to show the card would pass because the previous one had left it visible.
    for (const Case& c : cases) {
        card.applyWaitingType(ShowWaitingTypeHidden);
        ASSERT_TRUE(card.isHidden());
        card.applyWaitingType(c.type);
        EXPECT_FALSE(card.isHidden()) << c.type;
        EXPECT_EQ(shown(), c.dress) << c.type;
    }
}

TEST_F(WaitingViewTest, HiddenKeepsTheDressAndUnknownStatesChangeNothing) {
    card.applyWaitingType(ShowWaitingTypeOffline);
    const KOWaitingDress offline = shown();
    card.applyWaitingType(ShowWaitingTypeHidden);
    EXPECT_TRUE(card.isHidden());
    EXPECT_EQ(shown(), offline);
    // Neither 9 nor -1 is a known state. They are sent while the card is hidden and dressed for
    // offline, so both an unwanted show and a changed dress would be noticed.
    card.applyWaitingType(9);
    card.applyWaitingType(-1);
    EXPECT_TRUE(card.isHidden());
    EXPECT_EQ(shown(), offline);

    // Hidden, then a fault: the card comes back dressed for the fault, without the button.
    card.applyWaitingType(ShowWaitingTypeFault);
    EXPECT_FALSE(card.isHidden());
    EXPECT_EQ(card.topLabel()->text(), QStringLiteral("烤箱故障"));
    EXPECT_TRUE(card.ovenPreheatBtn()->isHidden());

    // Unavailable after offline: same picture and title, no explanation.
    card.applyWaitingType(ShowWaitingTypeOffline);
    card.applyWaitingType(ShowWaitingTypeUnavailable);
    EXPECT_EQ(card.imageView()->imageName(), kWaitingViewTestUnconnected);
    EXPECT_EQ(card.topLabel()->text(), QStringLiteral("烤箱已断开"));
    EXPECT_TRUE(card.bottomLabel()->text().isEmpty());
    // An empty text must also give up its height, not just draw nothing.
    EXPECT_EQ(card.bottomLabel()->height(), 0);
}

TEST_F(WaitingViewTest, LostNetworkAndDeviceRecordDresses) {
    EXPECT_EQ(KOWaitingView::networkLostDress(),
              (KOWaitingDress{kWaitingViewTestUnconnected, "网络未连接",
                              "请检查当前设备的移动数据网络或Wi-Fi是否已开启。", false}));
    // Device statuses are numbered separately from waiting types: 0 and 2 share the dress of
    // waiting type 1, while 1 and 3 share that of type 0.
    for (qint64 status : {0, 2})
        EXPECT_EQ(KOWaitingView::dressForDeviceStatus(status), *KOWaitingView::dressForWaitingType(1))
            << status;
    for (qint64 status : {1, 3})
        EXPECT_EQ(KOWaitingView::dressForDeviceStatus(status), *KOWaitingView::dressForWaitingType(0))
            << status;
    // A dress set directly, without a waiting type, must still reach the label and hide the button
    // through its last field, false.
    card.setDress(KOWaitingView::networkLostDress());
    EXPECT_EQ(card.topLabel()->text(), QStringLiteral("网络未连接"));
    EXPECT_TRUE(card.ovenPreheatBtn()->isHidden());
}

TEST_F(WaitingViewTest, ConnectedPictureFollowsTheLanguageWithEnglishAsFallback) {
    const struct {
        const char* language;
        const char* image;
    } cases[] = {
        {"zh_CN", "common_img_device_connected_zh_CN"}, {"zh_TW", "common_img_device_connected_zh_TW"},
        {"en_US", "common_img_device_connected_en_US"}, {"es_US", "common_img_device_connected_es_US"},
        {"fr_FR", "common_img_device_connected_en_US"},
    };
    for (const auto& c : cases) {
        KTLocalization::setLanguage(QString::fromLatin1(c.language));
        card.applyWaitingType(ShowWaitingTypeReady);
        EXPECT_EQ(card.imageView()->imageName(), QString::fromLatin1(c.image)) << c.language;
        // The name alone would match even if no picture had been found under it, so the loaded
        // image is checked too.
        EXPECT_TRUE(card.imageView()->hasImage());
    }
}

// The oven's display in the picture, where the ready picture writes its word: light pixels there
// are the word. Only the ready card may show it; every other card says something else.
TEST_F(WaitingViewTest, OnlyTheReadyCardsOvenDisplaysAWord) {
    // Counts pixels with a grey value of 129 or more in a 40 x 22 patch, x 248 to 287 and y 80 to
    // 101, of the picture view as drawn. The coordinates belong to the view, so they hold only at
    // the size asserted below.
    const auto wordPixels = [this] {
        const QImage picture = card.imageView()->grab().toImage();
        int light = 0;
        for (int y = 80; y < 102; ++y)
            for (int x = 248; x < 288; ++x)
                if (qGray(picture.pixel(x, y)) > 128)
                    ++light;
        return light;
    };
    // Only states that show the connected oven are listed; offline and unavailable use the
    // unconnected picture.
    const qint64 otherCards[] = {ShowWaitingTypeRemoteDisabled, ShowWaitingTypeFault,
                                 ShowWaitingTypeUpgrading, ShowWaitingTypeFirstBootSetup,
                                 ShowWaitingTypeCleaning};
    for (const char* language : {"zh_CN", "zh_TW", "en_US", "es_US"}) {
        SCOPED_TRACE(language);
        KTLocalization::setLanguage(QString::fromLatin1(language));
        card.applyWaitingType(ShowWaitingTypeReady);
        ASSERT_EQ(card.imageView()->geometry().size(), QSize(343, 250));
        // This also proves that the patch lies over the word; otherwise the zero counts below
        // would pass on a misplaced patch.
        EXPECT_GT(wordPixels(), 20) << "the ready card's word";
        for (qint64 type : otherCards) {
            card.applyWaitingType(type);
            EXPECT_NE(card.topLabel()->text(), KOLocalized(QStringLiteral("准备烹饪！"))) << type;
            EXPECT_TRUE(card.imageView()->hasImage()) << type;
            EXPECT_EQ(wordPixels(), 0) << type;
        }
    }
}

TEST_F(WaitingViewTest, TextsGoThroughTheLanguageTable) {
    KTLocalization::setTableOverride(QStringLiteral("en_US"),
                                     {{QStringLiteral("烤箱故障"), QStringLiteral("Oven fault")},
                                      {QStringLiteral("烤箱预热"), QStringLiteral("Preheat")}});
    KTLocalization::setLanguage(QStringLiteral("en_US"));
    // A second card is built after the table and language are set, so texts looked up at
    // construction come from this table as well; the fixture's card predates both.
    KOWaitingView english;
    english.applyWaitingType(ShowWaitingTypeFault);
    EXPECT_EQ(english.topLabel()->text(), QStringLiteral("Oven fault"));
    EXPECT_EQ(english.ovenPreheatBtn()->title(), QStringLiteral("Preheat"));
    // A key the table lacks shows as itself.
    EXPECT_EQ(english.bottomLabel()->text(), QStringLiteral("无法启动烤箱，请点击顶部提示查看详情"));
}

TEST_F(WaitingViewTest, LaysOutItsPartsAt375Points) {
    card.applyWaitingType(ShowWaitingTypeReady);
    // Picture 343 x 250, centred, 44 + 116 from the top on a phone with a safe area.
    EXPECT_EQ(card.imageView()->geometry(), QRect(16, 160, 343, 250));
    const QRect title = card.topLabel()->geometry();
    EXPECT_EQ(title.top(), 160 + 250 + 40);
    // Twice the left edge plus the width equals 375 when exactly centred. An even width leaves an
    // odd remainder: 100 wide at left 137 gives 374, hence the tolerance of 1.
    EXPECT_LE(std::abs(2 * title.left() + title.width() - 375), 1);
    const QRect text = card.bottomLabel()->geometry();
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge from
    // which the gap of 16 is measured.
    EXPECT_EQ(text.top(), title.bottom() + 1 + 16);
    EXPECT_EQ(text.width(), 375 - 56);
    EXPECT_EQ(text.left(), 28);
    EXPECT_EQ(card.ovenPreheatBtn()->geometry(), QRect(16, 812 - 99 - 55, 343, 55));

    // A phone without a safe area (status bar 20): picture 20 + 116 down, button 65 up.
    KTPhoneProfile small = KTPhoneProfile::phone375();
    small.statusBarHeight = 20;
    small.safeArea = QMargins();
    // The profile changes before the resize, so the layout for the new size already sees the new
    // margins.
    KTPhoneProfile::setCurrent(small);
    card.resize(375, 667);
    EXPECT_EQ(card.imageView()->geometry().top(), 136);
    EXPECT_EQ(card.ovenPreheatBtn()->geometry(), QRect(16, 667 - 65 - 55, 343, 55));
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());

    // The 414-point phone scales the design lengths, rounded up.
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone414());
    card.resize(414, 896);
    EXPECT_EQ(card.imageView()->geometry().width(), 379);    // 343 * 414 / 375 = 378.7
    EXPECT_EQ(card.imageView()->geometry().top(), 44 + 129); // 116 * 1.104 = 128.06
    // TearDown does not restore the profile, so the test puts it back itself.
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
}

TEST_F(WaitingViewTest, PreheatButtonReportsTheTapOnlyWhenSomeoneListens) {
    // With no handler set, the click must simply pass without a crash; the second click then shows
    // that the handler receives the button itself.
    QTest::mouseClick(card.ovenPreheatBtn(), Qt::LeftButton);
    KTButton* tapped = nullptr;
    card.clickWaitingViewBtn = [&](KTButton* b) { tapped = b; };
    QTest::mouseClick(card.ovenPreheatBtn(), Qt::LeftButton);
    EXPECT_EQ(tapped, card.ovenPreheatBtn());
}

} // namespace
