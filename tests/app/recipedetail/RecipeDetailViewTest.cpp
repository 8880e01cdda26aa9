// The recipe detail page's views and transitions, the recipe card's and header's like
// animations, the search page's history and opening, and the kit's animated picture view.
#include "recipedetail/KOMenuDetailCells.h"
#include "recipedetail/KOMenuDetailController.h"
#include "recipedetail/KOMenuDetailHeaderView.h"
#include "recipes/KOMenuCellBottomView.h"
#include "recipes/KOMenuTabCell.h"
#include "recipes/KORecipeSearchController.h"
#include "recipes/KORecipeSearchHistoryCell.h"
#include "session/KODateText.h"
#include "session/KONetworkStatus.h"
#include "session/KOOvenDeviceModel.h"
#include "session/KOUserInfo.h"
#include "widgets/KOCardModalTranstionAnimator.h"
#include "widgets/KOCardPresentTranstionAnimating.h"
#include "widgets/KOElidingLabel.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPTipsUtil.h"

#include <KPNetworkURLRequest.h>
#include <KTAnimatedImageView.h>
#include <KTButton.h>
#include <KTCollectionViewCell.h>
#include <KTKeyboard.h>
#include <KTLabel.h>
#include <KTLocalization.h>
#include <KTLottieView.h>
#include <KTManualScheduler.h>
#include <KTNavigationBar.h>
#include <KTNavigationController.h>
#include <KTNavigationItem.h>
#include <KTPhoneProfile.h>
#include <KTScreenEdgePanGestureRecognizer.h>
#include <KTTableView.h>
#include <KTTagCloudView.h>
#include <KTUserDefaults.h>
#include <KTView.h>
#include <KTWindow.h>
#include <TestKeyboardWalk.h>
#include <TestRequestSender.h>
#include <TestTextCheck.h>

#include <QAction>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString programmeSteps(int cookTime) {
    return QString::fromUtf8(
        QJsonDocument(
            QJsonArray{QJsonObject{
                {"position", 1},
                {"opts", QJsonObject{{"cookTime", cookTime}, {"preHeatEnable", false}, {"ovenTemp", 200}}}}})
            .toJson(QJsonDocument::Compact));
}

// Two settings (weight in g, doneness without a unit), `ingredients` ingredient lines, tools and
// four steps, the last one with a picture.
QJsonObject detailAnswer(int ingredients) {
    QJsonArray programmes;
    int n = 0;
    for (const char* w : {"300", "500"})
        for (const char* g : {"3", "5"}) {
            const QString s = programmeSteps(1200 + 600 * n++);
            programmes.append(QJsonObject{{"id", QStringLiteral("p%1").arg(n)},
                                          {"weight", w},
                                          {"fireGrade", g},
                                          {"code", s},
                                          {"control_step", s}});
        }
    QJsonArray material;
    for (int i = 0; i < ingredients; ++i)
        material.append(QJsonObject{{"note", QStringLiteral("食材%1").arg(i)}, {"title", "100g"}});
    QJsonArray steps;
    for (int i = 1; i <= 4; ++i)
        steps.append(
            QJsonObject{{"position", i},
                        {"content", QStringLiteral("第%1步，把食材放进烤盘。").arg(i)},
                        {"image", i == 4 ? QStringLiteral("file:///nonexistent/step4.gif") : QString()}});
    return QJsonObject{
        {"code", 0},
        {"data",
         QJsonObject{
             {"id", "10001"},
             {"name", "蜜汁烤鸡翅"},
             {"cook_time", "5400"},
             {"prepare_time", "900"},
             {"food_weight", "2"},
             {"favorite", "0"},
             {"setings",
              QJsonArray{QJsonObject{{"fieldName", "weight"},
                                     {"paramName", "食材重量"},
                                     {"value", QJsonArray{QJsonObject{{"value", "300"}, {"unit", "g"}},
                                                          QJsonObject{{"value", "500"}, {"unit", "g"}}}}},
                         QJsonObject{{"fieldName", "fireGrade"},
                                     {"paramName", "熟度"},
                                     {"value", QJsonArray{QJsonObject{{"value", "3"}},
                                                          QJsonObject{{"value", "5"}}}}}}},
             {"control_steps", programmes},
             {"food_material", material},
             {"container_info", QJsonArray{QJsonObject{{"name", "烤盘"}}}},
             {"cook_step", steps}}}};
}

KPNetworkResponse response(const QJsonObject& body) {
    return KPNetworkResponse(1, KPNetworkURLRequest(), QJsonDocument(body).toJson(QJsonDocument::Compact),
                             200, QString());
}

// An animated GIF of 2 x 2 solid frames, 100 ms each, looping for ever. Each pixel is written
// after a clear code, so the codes stay 3 bits wide and need no dictionary.
QByteArray solidGif(const QList<int>& colourIndexes) {
    QByteArray gif("GIF89a");
    gif += QByteArray::fromHex("0200020091"
                               "0000"); // 2 x 2, 4-colour table
    gif += QByteArray::fromHex("ff0000"
                               "00ff00"
                               "0000ff"
                               "000000"); // red, green, blue, black
    gif += QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" +
           QByteArray::fromHex("03010000"
                               "00");
    for (int index : colourIndexes) {
        gif += QByteArray::fromHex("21f904"
                                   "000a00"
                                   "00"
                                   "00"); // 10 cs delay
        gif += QByteArray::fromHex("2c"
                                   "00000000"
                                   "02000200"
                                   "00");
        gif += char(2); // LZW minimum code size
        QList<int> codes;
        for (int i = 0; i < 4; ++i)
            codes << 4 << index;
        codes << 5;
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        for (int code : codes) {
            acc |= quint32(code) << bits;
            bits += 3;
            while (bits >= 8) {
                data += char(acc & 0xff);
                acc >>= 8;
                bits -= 8;
            }
        }
        if (bits > 0)
            data += char(acc & 0xff);
        gif += char(data.size()) + data + char(0);
    }
    gif += char(0x3b);
    return gif;
}

QColor centre(KTAnimatedImageView& view) {
    return view.grab().toImage().pixelColor(view.width() / 2, view.height() / 2);
}

class RecipeDetailView : public ::testing::Test {
protected:
    void SetUp() override {
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
        clock = KTManualScheduler::installNew();
    }
    void TearDown() override {
        KPTipsUtil::hideHUD();
        KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
        KTScheduler::install(nullptr);
    }

    std::unique_ptr<KOMenuDetailController> loadedPage(int ingredients = 3) {
        return loadedPage(detailAnswer(ingredients));
    }
    std::unique_ptr<KOMenuDetailController> loadedPage(const QJsonObject& answer) {
        auto page = std::make_unique<KOMenuDetailController>(&sender);
        page->setTitleStr(QStringLiteral("蜜汁烤鸡翅"));
        page->setCookId(QStringLiteral("10001"));
        page->view()->resize(375, 812);
        EXPECT_TRUE(sender.answer(response(answer)));
        page->view()->show();
        page->tableView()->reloadData();
        QApplication::processEvents();
        return page;
    }

    std::shared_ptr<KTManualScheduler> clock;
    // Answers the pages' loads; outlives every page a test builds.
    TestRequestSender sender;
};

} // namespace

TEST_F(RecipeDetailView, ScrollingSetsTheStatusBarStyleAndHidesTheHeartView) {
    auto page = loadedPage();
    ASSERT_GE(page->tableView()->maximumContentOffset().y(), 240);
    // 375-point screen, 44-point status bar: the picture has scrolled away after 222 points.
    const struct {
        double offset;
        KOMenuDetailController::StatusBarStyle style;
        bool heartVisible;
    } cases[] = {
        {0, KOMenuDetailController::StatusBarStyleBlack, true},
        {110, KOMenuDetailController::StatusBarStyleBlack, true},
        {112, KOMenuDetailController::StatusBarStyleDefault, true},
        {221, KOMenuDetailController::StatusBarStyleDefault, true},
        {222, KOMenuDetailController::StatusBarStyleDefault, false},
        {240, KOMenuDetailController::StatusBarStyleDefault, false},
        {0, KOMenuDetailController::StatusBarStyleBlack, true},
    };
    for (const auto& c : cases) {
        page->tableView()->setContentOffset(QPointF(0, c.offset));
        EXPECT_EQ(page->statusBarStyle(), c.style) << c.offset;
        EXPECT_EQ(page->headerView()->heartView()->isVisibleTo(page->headerView()), c.heartVisible)
            << c.offset;
    }
    // A pushed page (no card delegate) keeps the style itself.
    EXPECT_EQ(page->statusBarStyleOwner(), page.get());
}

// A pushed page (the favourites' way in) has the navigation bar with its back button: tapping it
// returns to the page below, whose bar, title and items are as they were.
TEST_F(RecipeDetailView, APushedPageHasABackButtonInItsBar) {
    KTWindow window;
    auto* below = new KTViewController;
    below->navigationItem()->setTitle(QStringLiteral("我的收藏"));
    auto* edit = new QLabel(QStringLiteral("编辑"));
    below->navigationItem()->setRightBarWidget(edit);
    auto* nav = new KONavigationController(below);
    window.setRootViewController(nav);
    window.resize(375, 812);
    window.show();
    const auto settle = [&] {
        clock->advance(1000);
        QApplication::processEvents();
    };
    settle();
    ASSERT_FALSE(nav->navigationBar()->isHidden());

    auto* detail = new KOMenuDetailController;
    detail->setTitleStr(QStringLiteral("蜜汁烤鸡翅"));
    detail->setCookId(QStringLiteral("10001"));
    nav->pushViewController(detail, false);
    settle();
    ASSERT_TRUE(detail->isViewLoaded());
    EXPECT_TRUE(nav->navigationBar()->isVisible());
    auto* back = nav->navigationBar()->findChild<QAbstractButton*>(QStringLiteral("backButton"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isVisible());
    // The page lies below the bar, its start button whole on the screen.
    const QRect start(detail->commitBtn()->mapTo(&window, QPoint(0, 0)), detail->commitBtn()->size());
    EXPECT_GE(detail->view()->mapTo(&window, QPoint(0, 0)).y(), nav->navigationBar()->geometry().bottom());
    EXPECT_TRUE(window.rect().contains(start)) << start.y();

    QTest::mouseClick(back, Qt::LeftButton);
    settle();
    EXPECT_EQ(nav->topViewController(), below);
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    EXPECT_EQ(nav->navigationBar()->titleText(), QStringLiteral("我的收藏"));
    EXPECT_TRUE(edit->isVisibleTo(nav->navigationBar()));
}

TEST_F(RecipeDetailView, CardFollowsTheFingerAndLeavesAtFortyPoints) {
    auto page = loadedPage();
    // Pushed (no animator): the pan is ignored.
    page->panRecognizedWith(100, KTGestureRecognizer::StateChanged);
    EXPECT_EQ(page->progress(), 1.0);
    EXPECT_TRUE(KTView::transform(page->view()).isIdentity());

    auto animator = std::make_shared<KOCardModalTranstionAnimator>();
    page->setPresentAnimator(animator);
    page->panRecognizedWith(0, KTGestureRecognizer::StateBegan);
    page->panRecognizedWith(39, KTGestureRecognizer::StateChanged);
    EXPECT_DOUBLE_EQ(page->progress(), 336.0 / 375.0);
    EXPECT_DOUBLE_EQ(KTView::transform(page->view()).m11(), 336.0 / 375.0);
    EXPECT_FALSE(page->view()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Let go above the smallest size: back to full size at once.
    page->panRecognizedWith(39, KTGestureRecognizer::StateEnded);
    EXPECT_EQ(page->progress(), 1.0);
    EXPECT_TRUE(KTView::transform(page->view()).isIdentity());
    // Reaching 40 points sends the card away before the finger lifts.
    page->panRecognizedWith(40, KTGestureRecognizer::StateChanged);
    EXPECT_DOUBLE_EQ(KTView::transform(page->view()).m11(), 335.0 / 375.0);
    EXPECT_TRUE(page->view()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// The card drawn smaller mid-pan: what lies under it shows in the margins all the way down, also
// beside the white rows and the bottom bar (the places the page's opaque parts would take unscaled).
TEST_F(RecipeDetailView, ACardDrawnSmallerLeavesWhatLiesUnderItVisible) {
    QWidget host;
    host.resize(375, 812);
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(60, 60, 60));
    host.setPalette(palette);
    auto page = std::make_unique<KOMenuDetailController>(&sender);
    page->setTitleStr(QStringLiteral("蜜汁烤鸡翅"));
    page->setCookId(QStringLiteral("10001"));
    page->view()->setParent(&host);
    page->view()->setGeometry(0, 0, 375, 812);
    ASSERT_TRUE(sender.answer(response(detailAnswer(3))));
    host.show();
    QApplication::processEvents();
    auto animator = std::make_shared<KOCardModalTranstionAnimator>();
    page->setPresentAnimator(animator);
    page->panRecognizedWith(0, KTGestureRecognizer::StateBegan);
    page->panRecognizedWith(25, KTGestureRecognizer::StateChanged);
    QApplication::processEvents();
    QImage shot = host.grab().toImage();
    for (int y : {20, 300, 500, 700, 790}) {
        EXPECT_EQ(shot.pixelColor(3, y), QColor(60, 60, 60)) << y;
        EXPECT_EQ(shot.pixelColor(371, y), QColor(60, 60, 60)) << y;
    }
    // The card itself still shows its bottom bar's start button, drawn smaller.
    EXPECT_EQ(shot.pixelColor(60, 712), QColor(255, 63, 0));
    // Back at full size the page covers the host again and draws unmasked.
    page->panRecognizedWith(25, KTGestureRecognizer::StateEnded);
    QApplication::processEvents();
    EXPECT_TRUE(page->view()->mask().isEmpty());
    shot = host.grab().toImage();
    EXPECT_NE(shot.pixelColor(3, 700), QColor(60, 60, 60));
    page->view()->setParent(nullptr);
}

TEST_F(RecipeDetailView, PresentAnimatorSwapsThePicturesAndKeepsOneEdgePan) {
    auto page = loadedPage();
    EXPECT_EQ(KTView::alpha(page->headerImgView()), 0.0);
    EXPECT_EQ(KTView::alpha(page->headerView()->headerImageView()), 1.0);
    auto animator = std::make_shared<KOCardModalTranstionAnimator>();
    page->setPresentAnimator(animator);
    page->setPresentAnimator(animator);
    EXPECT_EQ(page->view()->findChildren<KTScreenEdgePanGestureRecognizer*>().size(), 1);
    EXPECT_EQ(KTView::alpha(page->headerImgView()), 1.0);
    EXPECT_EQ(KTView::alpha(page->headerView()->headerImageView()), 0.0);
    page->setPresentAnimator(nullptr);
    EXPECT_EQ(page->view()->findChildren<KTScreenEdgePanGestureRecognizer*>().size(), 0);
    EXPECT_EQ(page->panGestureRecognizer(), nullptr);
    EXPECT_EQ(KTView::alpha(page->headerImgView()), 0.0);
    EXPECT_EQ(KTView::alpha(page->headerView()->headerImageView()), 1.0);
}

TEST_F(RecipeDetailView, PresentingSlidesTheContentUpAndDismissingSlidesItAway) {
    auto page = loadedPage();
    auto animator = std::make_shared<KOCardModalTranstionAnimator>();
    page->setPresentAnimator(animator);
    QWidget* heart = page->headerView()->heartView();

    page->unHideSelectedCell();
    EXPECT_EQ(KTView::transform(page->tableView()).dy(), 200.0);
    EXPECT_EQ(KTView::transform(heart).m11(), 0.0);
    clock->advance(600);
    EXPECT_TRUE(KTView::transform(page->tableView()).isIdentity());
    EXPECT_TRUE(KTView::transform(heart).isIdentity());
    EXPECT_EQ(KTView::alpha(page->bottomV()), 0.0);
    EXPECT_EQ(KTView::transform(page->bottomV()).dy(), 200.0);

    page->tableView()->setContentOffset(QPointF(0, 150));
    page->hideSelectedCell();
    EXPECT_EQ(page->tableView()->contentOffset().y(), 0.0);
    clock->advance(600);
    EXPECT_DOUBLE_EQ(KTView::alpha(page->bottomV()), 0.8);
    EXPECT_TRUE(KTView::transform(page->bottomV()).isIdentity());
    EXPECT_NEAR(KTView::transform(heart).m11(), 0.01, 1e-9);
    EXPECT_EQ(KTView::transform(page->tableView()).dy(), 200.0);
}

TEST_F(RecipeDetailView, DismissingMidPanLeavesTheStripWhereItIs) {
    auto page = loadedPage();
    auto animator = std::make_shared<KOCardModalTranstionAnimator>();
    page->setPresentAnimator(animator);
    page->panRecognizedWith(20, KTGestureRecognizer::StateChanged);
    ASSERT_LT(page->progress(), 1.0);
    page->unHideSelectedCell();
    clock->advance(600);
    // Only a card at rest moves its strip down.
    EXPECT_TRUE(KTView::transform(page->bottomV()).isIdentity());
    EXPECT_DOUBLE_EQ(KTView::transform(page->tableView()).dy(), 0.0);
}

TEST_F(RecipeDetailView, TableHasASpacerSectionAndSizedHeaders) {
    auto page = loadedPage();
    KTTableView* table = page->tableView();
    const int real = int(page->viewModel()->sections().size());
    ASSERT_GT(real, 0);
    EXPECT_EQ(page->numberOfSections(table), real + 1);
    EXPECT_EQ(page->numberOfRows(table, real), 0);
    EXPECT_EQ(page->heightForHeader(table, 0), 49.0);

    const struct {
        KTPhoneProfile phone;
        double spacer;
    } phones[] = {{[] {
                       KTPhoneProfile p = KTPhoneProfile::phone375();
                       p.height = 667;
                       return p;
                   }(),
                   163},
                  {KTPhoneProfile::phone375(), 197},
                  {KTPhoneProfile::phone414(), 91.0 * 414 / 375 + 72 + 34}};
    for (const auto& c : phones) {
        KTPhoneProfile::setCurrent(c.phone);
        EXPECT_NEAR(page->heightForHeader(table, real), c.spacer, 0.01)
            << c.phone.width << "x" << c.phone.height;
    }
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());

    // The weight section shows its unit as a subtitle; doneness has none.
    auto* weight = qobject_cast<KOMenuDetailSectionHeader*>(page->viewForHeader(table, 0));
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->subTitleLabel()->text(), QStringLiteral("(g)"));
    auto* doneness = qobject_cast<KOMenuDetailSectionHeader*>(page->viewForHeader(table, 1));
    ASSERT_NE(doneness, nullptr);
    EXPECT_TRUE(doneness->subTitleLabel()->text().isEmpty());
    auto* spacer = qobject_cast<KOMenuDetailSectionHeader*>(page->viewForHeader(table, real));
    EXPECT_TRUE(spacer->titleLb()->text().isEmpty());
    delete weight;
    delete doneness;
    delete spacer;
}

TEST_F(RecipeDetailView, IngredientRowsTakeTheirMarginsFromTheirPlace) {
    for (const auto& [count, expected] :
         {std::pair{1, QList<QPair<int, int>>{{28, 28}}},
          std::pair{3, QList<QPair<int, int>>{{28, 12}, {12, 12}, {12, 28}}}}) {
        auto page = loadedPage(count);
        int section = -1;
        for (int s = 0; s < page->viewModel()->sections().size(); ++s)
            if (page->viewModel()->sections().at(s).items.value(0).cellType == MenuDetailCellTypeIngredient)
                section = s;
        ASSERT_GE(section, 0);
        QList<QPair<int, int>> margins;
        for (int row = 0; row < count; ++row) {
            auto* cell = qobject_cast<KOMenuDetailMajorCell*>(
                page->cellForRow(page->tableView(), KTIndexPath(section, row)));
            ASSERT_NE(cell, nullptr);
            margins << qMakePair(cell->topMargin(), cell->bottomMargin());
            EXPECT_EQ(cell->leftLabel()->text(), QStringLiteral("食材%1").arg(row));
            EXPECT_EQ(cell->heightForWidth(375),
                      cell->topMargin() +
                          qMax(cell->leftLabel()->heightForWidth(80),
                               cell->rightLabel()->heightForWidth(375 - 140 - 16)) +
                          cell->bottomMargin());
        }
        EXPECT_EQ(margins, expected) << count;
    }
}

TEST_F(RecipeDetailView, PickingASettingTagMovesTheChoiceOnce) {
    auto page = loadedPage();
    auto* cell =
        qobject_cast<KOMenuDetailSettingCell*>(page->cellForRow(page->tableView(), KTIndexPath(0, 0)));
    ASSERT_NE(cell, nullptr);
    KTTagCloudView* cloud = cell->hotTagCollectionView();
    ASSERT_EQ(cloud->allTags(), (QStringList{QStringLiteral("300"), QStringLiteral("500")}));
    const int chosen = page->viewModel()->sections().at(0).items.at(0).selectSettingsIndex;
    QList<int> picks;
    auto forward = cell->clickSettingIndex;
    cell->clickSettingIndex = [&](int index) {
        picks << index;
        forward(index);
    };
    cloud->tapTag(chosen);
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_EQ(cloud->selectedIndexes(), QList<int>{chosen});
    const int other = 1 - chosen;
    cloud->tapTag(other);
    EXPECT_EQ(picks, QList<int>{other});
    EXPECT_EQ(cloud->selectedIndexes(), QList<int>{other});
    EXPECT_EQ(page->viewModel()->sections().at(0).items.at(0).selectSettingsIndex, other);
    EXPECT_TRUE(
        page->selectedSettingLabel()->text().startsWith(cloud->allTags().at(other) + QStringLiteral(" g")));
    // The row asked for again keeps the choice it shows.
    page->cellForRow(page->tableView(), KTIndexPath(0, 0));
    EXPECT_EQ(cloud->selectedIndexes(), QList<int>{other});
}

TEST_F(RecipeDetailView, StepAndTextRowsSizeAndColourThemselves) {
    KOMenuDetailCookStepCell step;
    KOMenuDetailItemViewModel item;
    item.cellType = MenuDetailCellTypeCookStep;
    item.title = QStringLiteral("第1步");
    item.content = QStringLiteral("把鸡翅放进烤盘。");
    step.setViewModel(item);
    EXPECT_EQ(step.topImageViewHeight(), 0);
    EXPECT_EQ(step.contentLbTop(), 0);
    const int plain = step.heightForWidth(375);
    step.updateBottomConstraint(true);
    EXPECT_EQ(step.heightForWidth(375), plain + 24);
    item.image = QStringLiteral("file:///nonexistent/step.gif");
    step.setViewModel(item);
    EXPECT_EQ(step.heightForWidth(375), plain + 24 + 20 + 190);

    KOMenuDetailBlankCell blank;
    KOMenuDetailItemViewModel tools;
    tools.cellType = MenuDetailCellTypeTools;
    tools.title = QStringLiteral("烤盘");
    blank.setViewModel(tools);
    EXPECT_EQ(blank.contentLb()->text(), QStringLiteral("烤盘"));
    EXPECT_EQ(blank.contentLb()->textColor(), QColor(0, 0, 0));
    KOMenuDetailItemViewModel none;
    none.cellType = MenuDetailCellTypeNoData;
    none.content = QStringLiteral("暂无数据");
    blank.setViewModel(none);
    EXPECT_EQ(blank.contentLb()->text(), QStringLiteral("暂无数据"));
    EXPECT_EQ(blank.contentLb()->textColor(), QColor(175, 179, 193));
}

// Times read as the recipe card reads them: the number the text starts with, so "5400.0" is
// 1小时30分钟 in the header and the strip as on the card.
TEST_F(RecipeDetailView, HeaderInfoRowShowsTheRecipesTimesAndServings) {
    for (const auto& [cook, prepare] : {std::pair{"5400", "900"}, std::pair{"5400.0", "900.0"}}) {
        SCOPED_TRACE(cook);
        QJsonObject answer = detailAnswer(3);
        QJsonObject data = answer.value("data").toObject();
        data.insert("cook_time", cook);
        data.insert("prepare_time", prepare);
        answer.insert("data", data);
        auto page = loadedPage(answer);
        KOMenuDetailHeaderView* header = page->headerView();
        EXPECT_EQ(header->height(), 520);
        EXPECT_EQ(header->headerImageView()->height(), 350);
        QStringList captions, values;
        for (int i = 0; i < 3; ++i) {
            auto* cell = qobject_cast<KORecipeHeaderCollectionViewCell*>(
                header->cellForItem(header->collectionView(), KTIndexPath::forItem(i, 0)));
            ASSERT_NE(cell, nullptr);
            captions << cell->topLabel()->text();
            values << cell->topValueLabel()->text();
        }
        EXPECT_EQ(captions,
                  (QStringList{QStringLiteral("准备"), QStringLiteral("烹饪"), QStringLiteral("份量")}));
        EXPECT_EQ(values, (QStringList{QStringLiteral("15分钟"), QStringLiteral("1小时30分钟"),
                                       QStringLiteral("2人份")}));
        EXPECT_EQ(header->nameLb()->text(), QStringLiteral("蜜汁烤鸡翅"));
        EXPECT_EQ(page->headTLabel()->text(), QStringLiteral("蜜汁烤鸡翅"));
        EXPECT_EQ(page->subTLabel()->text(), QStringLiteral("烹饪时长：1小时30分钟"));
        EXPECT_EQ(page->subTLabel()->text(), KOMenuTabCell::timeLine(QString::fromLatin1(cook)));
    }
}

// The header's cooking time follows a picked weight and doneness to the time of the programme
// that "开始烹饪" then starts: the row never reads a time the oven will not keep.
TEST_F(RecipeDetailView, HeaderCookingTimeFollowsThePickedProgramme) {
    auto page = loadedPage();
    KOMenuDetailHeaderView* header = page->headerView();
    auto shownCookingTime = [&]() -> QString {
        auto* cell = qobject_cast<KORecipeHeaderCollectionViewCell*>(
            header->collectionView()->cellForItem(KTIndexPath::forItem(1, 0)));
        if (!cell || !cell->isVisible() || cell->topLabel()->text() != QStringLiteral("烹饪"))
            return QStringLiteral("(no cooking cell shown)");
        return cell->topValueLabel()->isVisible() ? cell->topValueLabel()->text() : QString();
    };
    auto pick = [&](int section, const QString& tag) {
        auto* cell =
            qobject_cast<KOMenuDetailSettingCell*>(page->tableView()->cellForRow(KTIndexPath(section, 0)));
        ASSERT_NE(cell, nullptr) << "no setting row shown in section " << section;
        KTTagCloudView* cloud = cell->hotTagCollectionView();
        const int index = int(cloud->allTags().indexOf(tag));
        ASSERT_GE(index, 0) << tag.toStdString();
        cloud->tapTag(index);
        QApplication::processEvents();
    };
    // As it opens: the recipe's own time, as the card in the list gave it.
    EXPECT_EQ(shownCookingTime(), QStringLiteral("1小时30分钟"));
    struct Step {
        int section;
        const char* tag;
        const char* shown; // the programme of that weight and doneness
    };
    const Step steps[] = {{0, "500", "40分钟"}, {1, "5", "50分钟"}, {0, "300", "30分钟"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tag);
        pick(s.section, QString::fromLatin1(s.tag));
        EXPECT_EQ(shownCookingTime(), QString::fromUtf8(s.shown));
        const auto opts = page->viewModel()->optsModel();
        ASSERT_TRUE(opts);
        EXPECT_EQ(KODateText::showTimeFromSecond(opts->cookTime), QString::fromUtf8(s.shown))
            << "the programme a start sends";
    }
}

TEST_F(RecipeDetailView, LikeAnimationsPlayOnceAndHide) {
    KOMenuDetailHeaderView header;
    header.resize(375, 520);
    int calls = 0;
    header.favoritesCallBack = [&](KTButton*) { ++calls; };
    ASSERT_TRUE(header.likeLotView()->isLoaded());
    header.hearBtnClick();
    EXPECT_TRUE(header.heartBtn()->isSelected());
    EXPECT_FALSE(header.likeLotView()->isHidden());
    EXPECT_TRUE(header.dislikeLotView()->isHidden());
    EXPECT_EQ(calls, 1);
    clock->advance(2000);
    EXPECT_TRUE(header.likeLotView()->isHidden());
    header.hearBtnClick();
    EXPECT_FALSE(header.heartBtn()->isSelected());
    EXPECT_FALSE(header.dislikeLotView()->isHidden());
    clock->advance(2000);
    EXPECT_TRUE(header.dislikeLotView()->isHidden());

    // The card's heart plays the animation but its state follows only the recipe.
    KOMenuTabCell cell;
    cell.resize(375, 290);
    KTButton* handed = nullptr;
    cell.favoritesCallBack = [&](KTButton* b) { handed = b; };
    cell.hearBtnClick();
    EXPECT_EQ(handed, cell.heartBtn());
    EXPECT_FALSE(cell.heartBtn()->isSelected());
    EXPECT_FALSE(cell.likeLotView()->isHidden());
    clock->advance(2000);
    EXPECT_TRUE(cell.likeLotView()->isHidden());
}

TEST_F(RecipeDetailView, RecipeCardCropsThePictureAndKeepsItsHighlightThroughAFavouriteChange) {
    KOMenuTabCell cell;
    cell.resize(375, 290);
    cell.show();
    QApplication::processEvents();
    EXPECT_EQ(cell.bgView()->geometry(), QRect(16, 10, 343, 270));
    EXPECT_EQ(cell.iconView()->geometry(), QRect(0, 0, 375, 350));
    EXPECT_EQ(cell.bottomView()->geometry(), QRect(0, 270 - 78, 343, 78));
    EXPECT_EQ(cell.heartBtn()->geometry(), QRect(343 - 46, 78 - 46, 30, 30));
    auto model = std::make_shared<KOMenuModel>();
    model->name = QStringLiteral("<b>烤&鸡</b>");
    cell.setModel(model);
    EXPECT_EQ(cell.headTLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell.headTLabel()->text(), QStringLiteral("<b>烤&鸡</b>"));

    // The highlight colours the keyword and shows the rest of the name as text; a favourite
    // change keeps it, a new name or a new model shows the plain name again.
    const QString highlighted =
        QStringLiteral("&lt;b&gt;<span style=\"color:#FF3F00\">烤</span>&amp;鸡&lt;/b&gt;");
    cell.refreshTLabelForString(QStringLiteral("烤"));
    EXPECT_EQ(cell.headTLabel()->textFormat(), Qt::RichText);
    EXPECT_EQ(cell.headTLabel()->text(), highlighted);
    model->setFavorite(true);
    EXPECT_TRUE(cell.heartBtn()->isSelected());
    EXPECT_EQ(cell.headTLabel()->textFormat(), Qt::RichText);
    EXPECT_EQ(cell.headTLabel()->text(), highlighted);
    model->name = QStringLiteral("烤鸭");
    model->setFavorite(false);
    EXPECT_EQ(cell.headTLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell.headTLabel()->text(), QStringLiteral("烤鸭"));
    cell.refreshTLabelForString(QStringLiteral("鸭"));
    cell.setModel(model);
    EXPECT_EQ(cell.headTLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell.headTLabel()->text(), QStringLiteral("烤鸭"));
}

namespace {

// What a one-line label shows: an eliding label its cut text, a highlighted name the text of its
// markup.
QString shownOnLabel(const QLabel* label) {
    if (const auto* eliding = qobject_cast<const KOElidingLabel*>(label))
        return eliding->shownText();
    if (label->textFormat() == Qt::RichText)
        return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    return label->text();
}

} // namespace

// Recipe names come from the cloud and can be any length: on the card, on a search result with
// its keyword marked and on the recipe's strip, a long one ends in "…" inside its place.
TEST_F(RecipeDetailView, ALongRecipeNameEndsInAnEllipsisWhereverItIsShown) {
    const QString name = QStringLiteral("蜜汁烤鸡翅配秘制酱料与时令蔬菜拼盘加香草黄油烤土豆");
    auto expectElided = [&](const QLabel* label, const char* where) {
        SCOPED_TRACE(where);
        const QString shown = shownOnLabel(label);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(name.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->contentsRect().width());
        EXPECT_GT(label->width(), 0);
        EXPECT_LE(label->geometry().right(), label->parentWidget()->width());
    };

    KOMenuTabCell cell;
    cell.resize(375, 290);
    cell.show();
    QApplication::processEvents();
    auto model = std::make_shared<KOMenuModel>();
    model->name = name;
    cell.setModel(model);
    expectElided(cell.headTLabel(), "card");
    // A keyword in the shown part stays marked; one cut off leaves the shown part plain.
    cell.refreshTLabelForString(QStringLiteral("鸡翅"));
    EXPECT_EQ(cell.headTLabel()->textFormat(), Qt::RichText);
    EXPECT_TRUE(
        cell.headTLabel()->text().contains(QStringLiteral("<span style=\"color:#FF3F00\">鸡翅</span>")));
    expectElided(cell.headTLabel(), "search result");
    cell.refreshTLabelForString(QStringLiteral("土豆"));
    expectElided(cell.headTLabel(), "search result, keyword cut off");
    EXPECT_FALSE(cell.headTLabel()->text().contains(QStringLiteral("<span")));

    QJsonObject answer = detailAnswer(3);
    QJsonObject data = answer.value("data").toObject();
    data.insert("name", name);
    answer.insert("data", data);
    auto page = loadedPage(answer);
    EXPECT_EQ(page->headTLabel()->text(), name);
    expectElided(page->headTLabel(), "recipe strip");
}

// The book's longest name in each language on a recipe card, plain in the list and with a word of
// it marked among the search results: what is drawn is whole inside the card's strip or ends in
// "…", never a letter cut at the edge.
TEST_F(RecipeDetailView, TheLongestNameOnACardIsDrawnWholeOrEndsInAnEllipsis) {
    struct Case {
        const char* language;
        const char* name;
        const char* keyword;
    };
    const Case cases[] = {{"zh_CN", "蜜汁烤鸡翅", "烤"},
                          {"zh_TW", "蜜汁烤雞翅", "烤"},
                          {"en_US", "Honey Glazed Chicken Wings", "Chicken"},
                          {"es_US", "Alitas de pollo glaseadas con miel", "pollo"},
                          {"es_US", "Alitas de pollo glaseadas con miel", "miel"},
                          // Longer than any card: shortened, the mark on what is still shown.
                          {"zh_CN", "蜜汁烤鸡翅配秘制酱料与时令蔬菜拼盘加香草黄油烤土豆", "烤"},
                          {"en_US", "Honey Glazed Chicken Wings with Roasted Garlic Potatoes", "Garlic"},
                          {"es_US", "Alitas de pollo glaseadas con miel y papas asadas al ajo", "asadas"},
                          {"es_US", "Alitas de pollo glaseadas con miel y papas asadas al ajo", "ajo"}};
    for (const Case& c : cases) {
        for (const bool searched : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.language, c.keyword).arg(searched).toStdString());
            KTLocalization::setLanguage(QString::fromLatin1(c.language));
            KTWindow window;
            auto* host = new QWidget;
            host->setParent(&window);
            auto* cell = new KOMenuTabCell(host);
            // The card means to shorten a name that does not fit.
            cell->setProperty(KTTestSupport::kElidesOnPurpose, true);
            cell->setGeometry(0, 100, 375, 290);
            host->setGeometry(window.rect());
            window.show();
            auto model = std::make_shared<KOMenuModel>();
            model->name = QString::fromUtf8(c.name);
            cell->setModel(model);
            if (searched)
                cell->refreshTLabelForString(QString::fromUtf8(c.keyword));
            QApplication::processEvents();
            EXPECT_EQ(KTTestSupport::cutOf(cell->headTLabel()), std::string());

            const QList<QRectF> inks = KTTestSupport::lineInks(cell->headTLabel());
            ASSERT_FALSE(inks.isEmpty());
            for (const QRectF& ink : inks)
                EXPECT_LE(ink.right(), cell->headTLabel()->contentsRect().right() + 1.0);
        }
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

TEST_F(RecipeDetailView, AnimatedPictureAdvancesOnTheAppClock) {
    KTAnimatedImageView view;
    view.resize(20, 20);
    view.setContentMode(KTImageView::ScaleToFill);
    view.setAnimatedData(solidGif({0, 1, 2}));
    ASSERT_EQ(view.frameCount(), 3);
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.currentFrameNumber(), 0);
    EXPECT_EQ(centre(view), QColor(255, 0, 0));
    clock->advance(100);
    EXPECT_EQ(view.currentFrameNumber(), 1);
    EXPECT_EQ(centre(view), QColor(0, 255, 0));
    clock->advance(100);
    EXPECT_EQ(centre(view), QColor(0, 0, 255));
    clock->advance(100);
    EXPECT_EQ(view.currentFrameNumber(), 0);
    view.stopAnimating();
    clock->advance(500);
    EXPECT_EQ(view.currentFrameNumber(), 0);

    // A still picture shows without a clock; data that is no picture leaves the view as it was.
    KTAnimatedImageView still;
    still.resize(20, 20);
    still.setAnimatedData(solidGif({1}));
    EXPECT_FALSE(still.isAnimating());
    EXPECT_EQ(centre(still), QColor(0, 255, 0));
    still.setAnimatedData("not a picture");
    EXPECT_EQ(still.frameCount(), 0);
    EXPECT_FALSE(still.isAnimating());
}

class RecipeSearchView : public RecipeDetailView {
protected:
    void SetUp() override {
        RecipeDetailView::SetUp();
        KTUserDefaults::standard().setObject(KORecipeSearchController::historyKey(),
                                             QStringList{QStringLiteral("鸡翅"), QStringLiteral("蛋挞")});
        page = std::make_unique<KORecipeSearchController>(&sender);
        page->view()->resize(375, 812);
        page->view()->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        page.reset();
        KTUserDefaults::standard().removeObject(KORecipeSearchController::historyKey());
        RecipeDetailView::TearDown();
    }
    void answerWith(int count) {
        QJsonArray data;
        for (int i = 0; i < count; ++i)
            data.append(QJsonObject{{"id", QString::number(i)}, {"name", QStringLiteral("烤鸡%1").arg(i)}});
        // The search the test started is the one load waiting.
        ASSERT_EQ(sender.waitingCount(), 1);
        ASSERT_TRUE(sender.answer(response(QJsonObject{{"code", 0}, {"data", data}, {"total", count}})));
    }
    std::unique_ptr<KORecipeSearchController> page;
};

TEST_F(RecipeSearchView, HistoryShowsItsHeaderAndClearingKeepsTheRow) {
    KTTableView* history = page->historyTB();
    EXPECT_EQ(page->heightForHeader(history, 0), 75.0);
    history->reloadData();
    QApplication::processEvents();
    ASSERT_NE(page->hotSearchCell(), nullptr);
    EXPECT_EQ(page->hotSearchCell()->tags(), (QStringList{QStringLiteral("鸡翅"), QStringLiteral("蛋挞")}));
    EXPECT_EQ(page->hotSearchCell()->hotTagCollectionView()->width(), 329);
    const double oneLine = page->hotSearchCell()->height();
    EXPECT_EQ(oneLine, 30 + 10);
    page->clearHistory();
    EXPECT_TRUE(page->historySearchs().isEmpty());
    EXPECT_TRUE(KTUserDefaults::standard().array(KORecipeSearchController::historyKey()).isEmpty());
    EXPECT_EQ(page->heightForHeader(history, 0), 0.0);
    EXPECT_EQ(page->numberOfSections(history), 1);
    ASSERT_NE(page->hotSearchCell(), nullptr);
    EXPECT_EQ(page->hotSearchCell()->height(), 10.0);
}

TEST_F(RecipeSearchView, ATappedHistoryTagIsSearched) {
    page->historyTB()->reloadData();
    QApplication::processEvents();
    ASSERT_NE(page->hotSearchCell(), nullptr);
    page->hotSearchCell()->hotTagCollectionView()->tapTag(1);
    EXPECT_EQ(page->searchBar()->textField()->text(), QStringLiteral("蛋挞"));
    EXPECT_EQ(page->searchKey(), QStringLiteral("蛋挞"));
    EXPECT_EQ(page->historySearchs().first(), QStringLiteral("蛋挞"));
    EXPECT_TRUE(page->historyTB()->isHidden());
}

// Return and the end of editing both search the typed text with its spaces at either end and its
// repeated spaces taken out (a name of several words keeps one space between them); the result
// rows are clear on the page's background.
TEST_F(RecipeSearchView, EndingEditingSearchesTheTextWithoutStraySpaces) {
    QLineEdit* field = page->searchBar()->textField();
    QTest::keyClicks(field, QStringLiteral(" ab  c "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(page->searchKey(), QStringLiteral("ab c"));
    EXPECT_EQ(page->historySearchs().count(QStringLiteral("ab c")), 1);
    EXPECT_TRUE(page->historyTB()->isHidden());
    EXPECT_FALSE(field->hasFocus());

    page->viewModel()->menuCommand().cancel();
    QTest::keyClicks(field, QStringLiteral("d"));
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(field, &out);
    EXPECT_EQ(page->searchKey(), QStringLiteral("ab c d"));
    EXPECT_EQ(page->historySearchs().first(), QStringLiteral("ab c d"));

    answerWith(2);
    page->resultsTable()->reloadData();
    QApplication::processEvents();
    const auto cells = page->resultsTable()->findChildren<KOMenuTabCell*>();
    ASSERT_FALSE(cells.isEmpty());
    for (KOMenuTabCell* cell : cells)
        EXPECT_EQ(cell->backgroundColor(), QColor(Qt::transparent));
}

TEST_F(RecipeSearchView, TheClearButtonShowsTheHistoryAndKeepsTheResults) {
    page->searchBar()->textField()->setText(QStringLiteral("烤鸡"));
    page->queryAssociativeKeywordsWithKeyword(QStringLiteral("烤鸡"));
    answerWith(3);
    ASSERT_EQ(page->viewModel()->dataSourceArray().size(), 3);
    ASSERT_FALSE(page->resultsTable()->isHidden());

    QToolButton* clear = nullptr;
    for (QToolButton* b : page->searchBar()->textField()->findChildren<QToolButton*>())
        if (b->isVisible())
            clear = b;
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(page->searchBar()->textField()->text().isEmpty());
    EXPECT_TRUE(page->resultsTable()->isHidden());
    EXPECT_FALSE(page->historyTB()->isHidden());
    EXPECT_EQ(page->viewModel()->dataSourceArray().size(), 3);

    EXPECT_FALSE(clear->isVisible()) << "an empty field has nothing to clear";

    // Typing the text away is different: it empties the list, also right after a press on the
    // clear button that was released outside it (no clear).
    page->searchBar()->textField()->setText(QStringLiteral("烤"));
    ASSERT_TRUE(clear->isVisible());
    QTest::mousePress(clear, Qt::LeftButton);
    QTest::mouseRelease(clear, Qt::LeftButton, {}, QPoint(-40, clear->height() / 2));
    EXPECT_EQ(page->searchBar()->textField()->text(), QStringLiteral("烤"));
    QTest::keyClick(page->searchBar()->textField(), Qt::Key_Backspace);
    EXPECT_TRUE(page->viewModel()->dataSourceArray().isEmpty());
    EXPECT_FALSE(page->historyTB()->isHidden());
}

// The clear button keeps the search bar's rule: it shows only while the field is edited and
// holds text, also when the text comes while the field is not edited (a tapped tag).
TEST_F(RecipeSearchView, TheClearButtonShowsOnlyWhileTheFieldIsEdited) {
    QLineEdit* field = page->searchBar()->textField();
    QToolButton* clear = nullptr;
    for (QToolButton* b : field->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QStringLiteral("recipeSearchClearText"))
            clear = b;
    ASSERT_NE(clear, nullptr);
    field->window()->activateWindow();
    field->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());

    field->setText(QStringLiteral("烤"));
    EXPECT_TRUE(clear->isVisible());
    field->clearFocus();
    EXPECT_FALSE(clear->isVisible()) << "not edited";
    field->clear();
    // A tapped tag puts its text into the field while it is not edited.
    page->historyTB()->reloadData();
    QApplication::processEvents();
    ASSERT_NE(page->hotSearchCell(), nullptr);
    const QString tag = page->historySearchs().value(1);
    page->hotSearchCell()->hotTagCollectionView()->tapTag(1);
    ASSERT_EQ(field->text(), tag);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(clear->isVisible()) << "text set while not edited";
    field->setFocus();
    EXPECT_TRUE(clear->isVisible());
    field->clear();
    EXPECT_FALSE(clear->isVisible()) << "nothing to clear";
}

TEST_F(RecipeSearchView, OpeningSlidesThePictureAwayAndTheHistoryIn) {
    QImage tab(375, 812, QImage::Format_RGB32);
    tab.fill(Qt::darkGray);
    // The search background turns from the bar's white to grey as the page opens.
    QWidget* searchBg = page->searchBar()->bgView();
    const QColor grey(245, 246, 248);
    EXPECT_EQ(KTView::backgroundColor(searchBg), QColor(Qt::white));
    page->startAnimateWithImage(tab);
    EXPECT_EQ(KTView::backgroundColor(searchBg), QColor(Qt::white));
    QWidget* snap = page->snapImgBgView();
    const int barH = KTPhoneProfile::current().statusBarHeight + 55;
    const int snapH = snap->height();
    EXPECT_EQ(snapH, 812 - barH);
    EXPECT_EQ(snap->y(), barH - snapH);
    EXPECT_EQ(page->historyTB()->y(), barH + qRound(0.3 * snapH));
    clock->advance(150);
    EXPECT_GT(snap->y(), barH - snapH);
    EXPECT_LT(snap->y(), barH);
    const QColor midway = KTView::backgroundColor(searchBg);
    EXPECT_LT(midway.red(), 255);
    EXPECT_GT(midway.red(), 245);
    EXPECT_LT(midway.blue(), 255);
    EXPECT_GT(midway.blue(), 248);
    clock->advance(200);
    EXPECT_EQ(KTView::backgroundColor(searchBg), grey);
    EXPECT_EQ(snap->y(), barH);
    EXPECT_EQ(page->historyTB()->y(), barH);
    EXPECT_EQ(KTView::alpha(page->searchBar()->cancelBtn()), 1.0);
    EXPECT_TRUE(page->searchBar()->isSearching());

    page->back();
    clock->advance(400);
    EXPECT_EQ(snap->y(), barH - snapH);
    EXPECT_EQ(page->historyTB()->y(), barH + qRound(0.3 * snapH));
    EXPECT_EQ(KTView::alpha(page->resultsTable()), 0.0);
    EXPECT_FALSE(page->searchBar()->isSearching());
}

namespace {

// A list whose tapped card stands where a recipe card stands on the recipes tab.
class CardList : public KTViewController, public KOCardPresentTranstionAnimating {
public:
    CardList() {
        animator = std::make_shared<KOCardModalTranstionAnimator>();
        animator->setPresentSource(this);
    }
    QRect selectedCellFrameInWindow() override { return QRect(16, 200, 343, 270); }
    void hideSelectedCell() override {}
    void unHideSelectedCell() override {}
    std::shared_ptr<KTAnimatedTransitioning> animationControllerForPresented(KTViewController* presented,
                                                                             KTViewController*) override {
        animator->setDismissSource(dynamic_cast<KOCardPresentTranstionAnimating*>(presented));
        return animator;
    }
    std::shared_ptr<KOCardModalTranstionAnimator> animator;
};

int readyPixels(const QImage& shot) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += shot.pixelColor(x, y) == QColor(255, 63, 0);
    return n;
}

} // namespace

// Every frame of the card's growth, as the window shows it (what was painted into it piece by
// piece, not a fresh picture of the widgets), shows each part once and in its place: the same as
// a whole repaint of that moment. The start button comes into view with the card's bottom edge.
TEST_F(RecipeDetailView, EveryFrameOfTheGrowingCardShowsEachPartOnceInItsPlace) {
    KTWindow window;
    window.makeKeyAndVisible();
    KOWindowCate::setMainWindow(&window);
    auto* list = new CardList;
    window.setRootViewController(list);
    clock->advance(0);
    QApplication::processEvents();
    auto* page = new KOMenuDetailController(&sender);
    page->setTitleStr(QStringLiteral("蜜汁烤鸡翅"));
    page->setCookId(QStringLiteral("10001"));
    page->setTransitioningDelegate(list);
    page->view();
    page->setModalPresentationStyle(KTModalPresentationCustom);
    page->setPresentAnimator(list->animator);
    ASSERT_TRUE(sender.answer(response(detailAnswer(3))));
    list->presentViewController(page, true);

    for (int frame = 0; frame * 16 <= 700; ++frame) {
        QApplication::processEvents();
        const QImage shown =
            window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0) << "frame " << frame;
        if (frame == 0) { // the small card shows the top of the page, not its bottom bar
            EXPECT_EQ(readyPixels(shown), 0);
        }
        clock->advance(16);
    }
    // At rest the bar stands at the foot of the window with its button.
    QApplication::processEvents();
    const QImage rest = window.grab().toImage();
    EXPECT_EQ(rest.pixelColor(60, 730), QColor(255, 63, 0));
    QWidget* under = window.childAt(QPoint(187, 730));
    EXPECT_TRUE(under == page->commitBtn() || page->commitBtn()->isAncestorOf(under));
    KOWindowCate::setMainWindow(nullptr);
}

// A search result marks the part of its name the search found, in any case and with or without
// accents, in each of the four languages; a keyword the name does not hold marks nothing.
TEST_F(RecipeDetailView, ASearchResultMarksWhatTheSearchFoundInAnyCaseAndAccent) {
    KOMenuTabCell cell;
    cell.resize(375, 290);
    cell.show();
    auto model = std::make_shared<KOMenuModel>();
    cell.setModel(model);
    const struct {
        const char* name;
        const char* keyword;
        const char* marked; // empty: nothing marked
    } cases[] = {
        {"Honey Glazed Wings", "wings", "Wings"},
        {"Honey Glazed Wings", "GLAZED", "Glazed"},
        {"Salmón al horno", "salmon", "Salmón"},
        {"Salmón al horno", "SALMÓN", "Salmón"},
        {"Pan de maíz", "MAIZ", "maíz"},
        {"Crème brûlée", "creme brulee", "Crème brûlée"},
        {"Salmo\u0301n al horno", "salmon", "Salmo\u0301n"}, // the accent written as a mark of its own
        {"蜜汁烤鸡翅", "鸡翅", "鸡翅"},
        {"蜜汁烤雞翅", "雞翅", "雞翅"},
        {"Steak", "steaks", ""},
        {"Salmón al horno", "pollo", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        model->name = QString::fromUtf8(c.name);
        cell.setModel(nullptr);
        cell.setModel(model);
        cell.refreshTLabelForString(QString::fromUtf8(c.keyword));
        const QString text = cell.headTLabel()->text();
        if (*c.marked == 0) {
            EXPECT_EQ(cell.headTLabel()->textFormat(), Qt::PlainText);
            EXPECT_EQ(text, QString::fromUtf8(c.name));
            continue;
        }
        ASSERT_EQ(cell.headTLabel()->textFormat(), Qt::RichText);
        const QString open = QStringLiteral("<span style=\"color:#FF3F00\">");
        const qsizetype at = text.indexOf(open);
        ASSERT_GE(at, 0);
        const qsizetype end = text.indexOf(QStringLiteral("</span>"), at);
        EXPECT_EQ(text.mid(at + open.size(), end - at - open.size()), QString::fromUtf8(c.marked));
        EXPECT_EQ(shownOnLabel(cell.headTLabel()), QString::fromUtf8(c.name)); // the name itself, whole
    }
}

namespace {

// The recipe's page pushed on a shown window, its detail answered, the keyboard in use.
class RecipeDetailKeys : public RecipeDetailView {
protected:
    void SetUp() override {
        RecipeDetailView::SetUp();
        auto* nav = new KONavigationController(new KTViewController);
        window.setRootViewController(nav);
        window.resize(375, 812);
        // The app's window: the one its tips show on.
        window.makeKeyAndVisible();
        QApplication::setActiveWindow(&window);
        page = new KOMenuDetailController(&sender);
        page->setTitleStr(QStringLiteral("蜜汁烤鸡翅"));
        page->setCookId(QStringLiteral("10001"));
        nav->pushViewController(page, false);
        ASSERT_TRUE(sender.answer(response(detailAnswer(3))));
        settle();
    }
    void settle() {
        clock->advance(1000);
        QApplication::processEvents();
    }
    KOMenuDetailSettingCell* settingRow(int section) const {
        return qobject_cast<KOMenuDetailSettingCell*>(page->tableView()->cellForRow(KTIndexPath(section, 0)));
    }
    // Tabs until w has the focus (at most a cycle's worth of presses).
    bool tabTo(QWidget* w) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != w; ++i)
            KTTestSupport::pressKey(&window, Qt::Key_Tab);
        return QApplication::focusWidget() == w;
    }
    // Whether the ring is shown around the tag at index of the row, and no wider than the row.
    bool ringMarks(KOMenuDetailSettingCell* row, int index) const {
        QWidget* ring = KTKeyboard::of(&window)->focusRing();
        KTTagCloudView* cloud = row->hotTagCollectionView();
        const QRect tag(cloud->widget()->mapTo(&window, cloud->tagRect(index).topLeft()),
                        cloud->tagRect(index).size());
        return ring->isVisible() && ring->geometry().contains(tag.center()) &&
               ring->geometry().width() < tag.width() + 24;
    }

    KTWindow window;
    QPointer<KOMenuDetailController> page;
};

} // namespace

TEST_F(RecipeDetailKeys, TheWeightAndDonenessAreOneStopEachWhoseArrowsPickTheValue) {
    KOMenuDetailSettingCell* weight = settingRow(0);
    KOMenuDetailSettingCell* doneness = settingRow(1);
    ASSERT_TRUE(weight && doneness);
    KTTagCloudView* weights = weight->hotTagCollectionView();
    ASSERT_GE(weights->tagCount(), 2);
    ASSERT_TRUE(tabTo(weight));
    const int first = weights->selectedIndexes().value(0, -1);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(ringMarks(weight, first)) << "the ring marks the chosen weight";

    // From the first value on, Left and Up go back, Right and Down go on, and at either end the
    // choice stays; Space and Return on the chosen value change nothing.
    for (int i = 0; i < weights->tagCount(); ++i)
        KTTestSupport::pressKey(&window, Qt::Key_Left);
    EXPECT_EQ(weights->selectedIndexes(), QList<int>{0});
    const int last = weights->tagCount() - 1;
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Left, 0},   {Qt::Key_Right, 1}, {Qt::Key_Right, last},
                                             {Qt::Key_Up, 0},     {Qt::Key_Down, 1},  {Qt::Key_Space, 1},
                                             {Qt::Key_Return, 1}, {Qt::Key_Left, 0},  {Qt::Key_Return, 0}};
    std::optional<qint64> lastCookTime;
    int chosen = 0;
    for (const auto& [key, want] : steps) {
        SCOPED_TRACE(testing::Message() << "key " << key << " wants " << want);
        KTTestSupport::pressKey(&window, key);
        EXPECT_EQ(weights->selectedIndexes(), QList<int>{want});
        EXPECT_EQ(QApplication::focusWidget(), weight) << "the focus stays on the row";
        EXPECT_TRUE(ringMarks(weight, want));
        // The programme a start sends is the chosen weight's, as after a tap on it.
        const auto opts = page->viewModel()->optsModel();
        ASSERT_TRUE(opts);
        if (want != std::exchange(chosen, want)) {
            EXPECT_NE(std::optional<qint64>(opts->cookTime), lastCookTime);
        }
        lastCookTime = opts->cookTime;
    }
    // The values are no stops of their own: Tab goes on to the next group.
    KTTestSupport::pressKey(&window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), doneness);
    const int grade = doneness->hotTagCollectionView()->selectedIndexes().value(0, -1);
    EXPECT_TRUE(ringMarks(doneness, grade));
    KTTestSupport::pressKey(&window, grade == 0 ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_EQ(doneness->hotTagCollectionView()->selectedIndexes(), QList<int>{grade == 0 ? 1 : 0});
    EXPECT_EQ(weights->selectedIndexes(), QList<int>{0}) << "the other group keeps its choice";
}

TEST_F(RecipeDetailKeys, TabStopsOnlyOnWhatAPressActsOn) {
    // One round of Tab from the back arrow, each stop named as the user meets it: the rows by
    // the row they show (the list hands its cells to other rows as it scrolls).
    KTTestSupport::pressKey(&window, Qt::Key_Tab);
    QStringList stops;
    for (int i = 0; i < 12; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QString name = KTTestSupport::describe(focus);
        if (auto* row = qobject_cast<KOMenuDetailSettingCell*>(focus))
            name = QStringLiteral("setting row %1").arg(row->indexPath().section);
        if (!stops.isEmpty() && name == stops.first())
            break;
        stops << name;
        EXPECT_TRUE(KTTestSupport::isOnTop(focus)) << name.toStdString();
        EXPECT_TRUE(KTKeyboard::of(&window)->focusRing()->isVisible()) << name.toStdString();
        KTTestSupport::pressKey(&window, Qt::Key_Tab);
    }
    // The ingredient, step and text rows and the recipe's time tiles show something and take no
    // press; the start button takes one (while the oven cooks it says so).
    const QString start = KTTestSupport::describe(page->commitBtn());
    QAbstractButton* back = page->navigationController()->navigationBar()->findChild<QAbstractButton*>(
        QStringLiteral("backButton"));
    const QStringList want{KTTestSupport::describe(back), QStringLiteral("setting row 0"),
                           QStringLiteral("setting row 1"), start};
    EXPECT_EQ(stops.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
    // The walker's own checks (ring, cover, order) hold over the whole cycle.
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(&window);
    QStringList faults;
    for (const QString& fault : walk.faults)
        // A row's cell may show another row after the list scrolled: the rows are counted above.
        if (!fault.startsWith(QStringLiteral("Tab never reached KOMenuDetailSettingCell")))
            faults << fault;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    for (const auto& w : walk.visited)
        EXPECT_FALSE(qobject_cast<KOMenuDetailMajorCell*>(w) || qobject_cast<KOMenuDetailCookStepCell*>(w) ||
                     qobject_cast<KOMenuDetailBlankCell*>(w) || qobject_cast<KTCollectionViewCell*>(w))
            << KTTestSupport::describe(w).toStdString();
}

// While the oven cooks, the start button keeps its light busy colour and says what the oven does;
// a press still answers with the tip that the oven is working, so it stays a stop and is ringed
// round its rounded body as in its ready colour. The recipe has no settings and long ingredient
// names that wrap; wherever the list is scrolled, its rows that run on under the bar at the page's
// foot are hidden there, and their letters do not squeeze the ring into the button's title.
TEST_F(RecipeDetailKeys, TheBusyStartButtonIsRingedRoundItsBodyInEveryLanguage) {
    // A bound oven the device list gave as online, on a network: a press reaches the oven's state.
    auto oven = std::make_shared<KOOvenDeviceModel>();
    oven->setDid(QStringLiteral("KRV-D1"));
    oven->setDevice_status(1);
    KOUserInfo::userInfo()->setCurrDeviceModel(oven);
    const int network = KONetworkStatus::value();
    KONetworkStatus::set(2);
    const auto restore = qScopeGuard([network] {
        KONetworkStatus::set(network);
        KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    });
    struct State {
        int cookingStatus;
        const char* zh;
        const char* es;
    };
    const State states[] = {{1, "预热中", "Precalentando"},
                            {2, "请放入食物", "Coloque la comida"},
                            {3, "烹饪中", "Cocinando"},
                            {5, "烹饪完成", "Cocción terminada"}};
    struct Language {
        const char* code;
        QStringList ingredients;
        const char* tip;
    };
    const Language languages[] = {
        {"zh_CN",
         {QStringLiteral("披萨饼底"), QStringLiteral("马苏里拉芝士"), QStringLiteral("番茄酱")},
         "烤箱工作中"},
        {"es_US",
         {QStringLiteral("Base de pizza"), QStringLiteral("Queso mozzarella"),
          QStringLiteral("Salsa de tomate")},
         "El horno está funcionando"}};
    const QColor busy(252, 194, 175);
    QWidget* ring = KTKeyboard::of(&window)->focusRing();
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        KTLocalization::setLanguage(QString::fromUtf8(language.code));
        QJsonObject answer = detailAnswer(0);
        QJsonObject data = answer[QStringLiteral("data")].toObject();
        data.remove(QStringLiteral("setings"));
        QJsonArray material;
        for (const QString& name : language.ingredients)
            material.append(QJsonObject{{"note", name}, {"title", "150g"}});
        data[QStringLiteral("food_material")] = material;
        answer[QStringLiteral("data")] = data;
        auto* pizza = new KOMenuDetailController(&sender);
        pizza->setTitleStr(QStringLiteral("Pizza"));
        pizza->setCookId(QStringLiteral("10002"));
        page->navigationController()->pushViewController(pizza, false);
        ASSERT_TRUE(sender.answer(response(answer)));
        settle();
        KTButton* start = pizza->commitBtn();
        KTTableView* list = pizza->tableView();
        const int end = list->contentSize().height() - list->viewport()->height();
        ASSERT_GT(end, 200) << "the list scrolls";
        // Every place the rows can stand under the bar, one busy state after another.
        int step = 0;
        for (int y = 0; y <= end; y += 11, ++step) {
            const State& state = states[step % std::size(states)];
            const QString title =
                QString::fromUtf8(language.code == QLatin1String("es_US") ? state.es : state.zh);
            SCOPED_TRACE(testing::Message() << title.toStdString() << " scrolled " << y);
            list->setContentOffset(QPointF(0, y));
            pizza->updateSmartShadow(QJsonObject{
                {"device_status", 1},
                {"device",
                 QJsonObject{{"ovenStatus", 1}, {"cookingStatus", state.cookingStatus}, {"loadedFood", 1}}},
                {"control", QJsonObject{{"recipeMenu", 10}}}});
            settle();
            ASSERT_TRUE(tabTo(start));
            ASSERT_EQ(list->contentOffset().y(), y) << "the Tabs left the list where it was";
            EXPECT_EQ(start->currentTitle(), title);
            EXPECT_EQ(start->currentBackgroundColor(), busy);
            EXPECT_EQ(start->currentTitleColor(), QColor(Qt::white));
            const QRect body(start->mapTo(&window, QPoint(0, 0)), start->size());
            EXPECT_EQ(window.childAt(body.center()), start);
            // The ring goes round the rounded body whole: along its edge, off none of it, clear of
            // every letter, the title's included.
            ASSERT_TRUE(ring->isVisible());
            const QRect at = ring->geometry();
            const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
            EXPECT_TRUE(near(at.left(), body.left()) && near(at.top(), body.top()) &&
                        near(at.right(), body.right()) && near(at.bottom(), body.bottom()))
                << "ring " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
            EXPECT_TRUE(KTTestSupport::ringMarks(ring, start));
            EXPECT_EQ(KTTestSupport::ringOffBody(start, ring), QPoint(-1, -1));
            const QWidget* crossed = KTTestSupport::textUnderRing(start, &window, at);
            EXPECT_FALSE(crossed) << KTTestSupport::describe(crossed).toStdString();
            // Return acts as a press: the oven is working, and the tip says so.
            clock->advance(600); // past the button's half second between presses
            KTTestSupport::pressKey(&window, Qt::Key_Return);
            KOProgressHUD* hud = KOProgressHUD::HUDForView(&window);
            ASSERT_TRUE(hud);
            EXPECT_TRUE(hud->isVisible());
            EXPECT_EQ(hud->label()->text(), QString::fromUtf8(language.tip));
            // The tip goes by itself, and the focus and its ring are back on the button.
            clock->advance(3000);
            QApplication::processEvents();
            EXPECT_FALSE(KOProgressHUD::HUDForView(&window));
            EXPECT_EQ(QApplication::focusWidget(), start);
            EXPECT_TRUE(ring->isVisible());
            EXPECT_EQ(ring->geometry(), at);
        }
        EXPECT_GE(step, int(std::size(states))) << "every busy state was met";
        pizza->navigationController()->popViewController(false);
        settle();
    }
}

#include <TestBackKeys.h>

// A recipe pushed while the cloud does not answer its detail: its spinner holds the window, yet
// each of the back keys (Escape, the mouse's back button, Alt+Left) leaves the recipe, as its back
// arrow would, and takes the spinner and the waiting request with it.
TEST_F(RecipeDetailView, ARecipeStillLoadingLeavesOnEveryBackKey) {
    for (KTTestSupport::BackKey key : KTTestSupport::AllBackKeys) {
        SCOPED_TRACE(KTTestSupport::backKeyName(key));
        KTWindow window;
        auto* under = new KTViewController;
        auto* nav = new KONavigationController(under);
        window.setRootViewController(nav);
        window.resize(375, 812);
        window.makeKeyAndVisible();
        QApplication::setActiveWindow(&window);
        QPointer<KOMenuDetailController> page = new KOMenuDetailController(&sender);
        page->setTitleStr(QStringLiteral("蜜汁烤鸡翅"));
        page->setCookId(QStringLiteral("10001"));
        nav->pushViewController(page, false);
        clock->advance(1000);
        QApplication::processEvents();
        ASSERT_EQ(sender.waitingCount(), 1);
        ASSERT_TRUE(window.modalLayer()) << "no spinner while the recipe loads";
        KTTestSupport::pressBackKey(&window, key, QPoint(187, 400));
        clock->advance(1000);
        QApplication::processEvents();
        EXPECT_EQ(nav->topViewController(), under) << "the recipe stayed";
        EXPECT_EQ(window.modalLayer(), nullptr) << "the spinner stayed";
        EXPECT_EQ(sender.waitingCount(), 0) << "the request still waits";
        KPTipsUtil::hideHUD();
        QApplication::processEvents();
    }
}
