/*
 * Registers named sample pictures, each with a function that builds and returns the widget to be
 * drawn. Static widgets are set up directly, on a box or by themselves. Alerts, sheets and banners
 * go through windowWith, and the settings list through settingsList. These helpers and the refresh
 * header item install a manual clock before building, advance it by fixed steps where something is
 * animated, and put real time back before returning. Keep that order: an animation started on the
 * real clock would make the picture depend on how long the run took.
 */
#include "Gallery.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <QApplication>

#include "KTFont.h"
#include "KTLocalization.h"
#include "KTLottieView.h"
#include "KTManualScheduler.h"
#include "KTPhoneProfile.h"
#include "KTTableView.h"
#include "KTUserDefaults.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTWindow.h"
#include "widgets/KOImageCategory.h"
#include "widgets/KOInsetGroupedCell.h"
#include "widgets/KONoteAlert.h"
#include "widgets/KOPickerView.h"
#include "widgets/KOPickerWheel.h"
#include "widgets/KORefreshNormalHeader.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KrvOptionAlert.h"
#include "widgets/LinkLabel.h"

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-link-label"), [] {
    auto* box = new QWidget;
    box->setStyleSheet(QStringLiteral("background:#F7F7F7;"));
    box->resize(KTPhoneProfile::current().width, 160);
    auto* label = new LinkLabel(box);
    label->setGeometry(20, 10, 335, 60);
    label->setFont(QFont(label->font().family(), 12));
    label->setTextColor(QColor(0x8A, 0x8A, 0x8A));
    label->setLinkTextColor(QColor(255, 63, 0));
    label->setText(QStringLiteral("登录即代表您已阅读并同意《用户协议》和《隐私政策》"));
    label->addRegularString(QStringLiteral("《用户协议》"));
    label->addRegularString(QStringLiteral("《隐私政策》"));
    auto* segments = new LinkLabel(box);
    segments->setGeometry(20, 80, 335, 60);
    auto model = std::make_shared<LinkLabelModel>();
    model->message = QStringLiteral("固件说明见 https://korvel.example.com/fw ，请在联网时升级。");
    // The message is assigned first, so the URL is already in the model when its replacement text
    // is given. The label receives the model only after that.
    model->replaceUrlWithString(QStringLiteral("网页链接"));
    segments->setLinkTextColor(QColor(255, 63, 0));
    segments->setMessageModels({model});
    return box;
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-inset-grouped-cells"), [] {
    auto* box = new QWidget;
    // A palette, not a style sheet: a sheet would cascade onto the cells' content views and
    // cover the cards.
    KTView::setBackgroundColor(box, QColor(0xF7, 0xF7, 0xF7));
    box->resize(KTPhoneProfile::current().width, 260);
    const unsigned types[] = {CellCornerTypeTop, CellCornerTypeNone, CellCornerTypeBottom, CellCornerTypeAll};
    const char* titles[] = {"语言", "主题", "清除缓存", "关于"};
    // Tops come out at 16, 68, 120 and 188. The first three rows touch and read as one card with
    // top, middle and bottom corners; the extra 16 after index 2 separates the fourth, which is a
    // card of its own.
    int y = 16;
    for (int i = 0; i < 4; ++i) {
        auto* cell = new KOInsetGroupedCell(QString(), box);
        cell->setGeometry(0, y, box->width(), 52);
        cell->setLeftRightMagin(16);
        cell->setLayerCornerRadius(12);
        cell->setCellCornerType(types[i]);
        auto* title = new QLabel(QString::fromUtf8(titles[i]), cell);
        title->move(32, 16);
        y += i == 2 ? 52 + 16 : 52;
    }
    return box;
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-image-helpers"), [] {
    auto* label = new QLabel;
    // A QImage of this kind starts with undefined pixels, so the opaque gradient below has to
    // cover the whole rectangle.
    QImage src(120, 80, QImage::Format_ARGB32_Premultiplied);
    {
        QLinearGradient g(0, 0, 120, 80);
        g.setColorAt(0, QColor(0xFF, 0x7A, 0x2F));
        g.setColorAt(1, QColor(0xFF, 0x3F, 0x00));
        // The inner block ends this painter before src is read by the helpers further down, and
        // frees the name p for the canvas painter.
        QPainter p(&src);
        p.fillRect(src.rect(), g);
    }
    QImage canvas(KTPhoneProfile::current().width, 140, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(0xF7, 0xF7, 0xF7));
    QPainter p(&canvas);
    // Columns start at 10, 140 and 270, which leaves gaps of 10 between pictures 120 wide. An
    // aspect fit of 120 x 80 into 80 x 80 is limited by the width: the scale is 2/3, giving about
    // 80 x 53.
    p.drawImage(10, 10, KOImageCategory::imageByRoundCornerRadius(src, 16));
    p.drawImage(140, 10, KOImageCategory::imageByRoundCornerRadius(src, 16, 4, QColor(0x1F, 0x1F, 0x1F)));
    p.drawImage(
        270, 10,
        KOImageCategory::imageByResizeToSize(src, {80, 80}, KOImageCategory::ContentModeScaleAspectFit));
    // This painter would otherwise stay active on canvas until the lambda returns, so it is ended
    // by hand before the image is converted to a pixmap.
    p.end();
    label->setPixmap(QPixmap::fromImage(canvas));
    label->resize(canvas.size());
    // The cast makes the lambda's deduced return type QWidget*, the same as in the items that
    // return a plain box.
    return static_cast<QWidget*>(label);
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-picker-wheel"), [] {
    auto* wheel = new KOPickerWheel;
    wheel->setStyleSheet(QStringLiteral("background:white;"));
    QStringList rows;
    for (int i = 1; i <= 12; ++i)
        rows << QString::number(i * 10);
    wheel->setRows(rows);
    // The rows must be set before one is selected. They run from "10" to "120", and index 3 of the
    // list is "40".
    wheel->selectRow(3, false);
    // The selection is read on each call, not captured, so the heavier weight follows the wheel
    // when the selected row changes. The raw pointer is fine to hold because the function is
    // stored in the wheel it points to.
    wheel->rowFont = [wheel](int row) {
        QFont f(wheel->font().family(), 18);
        f.setWeight(row == wheel->selectedRow() ? QFont::Medium : QFont::Normal);
        return f;
    };
    wheel->resize(KTPhoneProfile::current().width, 216);
    return static_cast<QWidget*>(wheel);
});

// The modal widgets live on a key window: each picture is the whole window after the widget's
// appearance animation has run on the manual clock.
namespace {

// Runs show on a visible key window under a manual clock and returns the window with the result in
// place. The clock goes in first so that whatever show starts is timed by it, and the window is
// made key first so that show can find it through keyWindow().
QWidget* windowWith(const std::function<void()>& show) {
    auto clock = KTManualScheduler::installNew();
    auto* window = new KTWindow;
    window->makeKeyAndVisible();
    auto* page = new QLabel(window);
    page->setGeometry(window->rect());
    page->setStyleSheet(QStringLiteral("background:#F7F7F7;"));
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    page->show();
    show();
    clock->advance(400);
    QApplication::processEvents();
    // processEvents() alone does not deliver deferred deletions here, so they are sent explicitly.
    // Objects that called deleteLater() during the animation are then gone before the picture is
    // taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KTScheduler::install(nullptr);
    return window;
}

} // namespace

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-notice-alert"), [] {
    return windowWith([] {
        KONoteAlert::showMessage(
            KOLocalized(QStringLiteral("开启预热功能后请不要插入探针，\n否则会直接跳过预热")), nullptr,
            nullptr);
    });
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-option-alert"), [] {
    return windowWith([] {
        KrvOptionAlert::showAlertTitle(QStringLiteral("发现新版本 1.2.0"),
                                       QStringLiteral("1. 烹饪曲线更流畅\n2. 修复了已知问题"),
                                       {{QStringLiteral("暂不更新"), Qt::black, KTFont::regular(16)},
                                        {QStringLiteral("立即更新"), QColor(255, 63, 0), KTFont::medium(16)}},
                                       nullptr);
    });
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-picker-sheet"), [] {
    return windowWith([] {
        // The list holds 27 entries from 100 to 230 in steps of 5, so index 16 is 100 + 16 * 5 =
        // 180.
        QStringList temps;
        for (int t = 100; t <= 230; t += 5)
            temps << QString::number(t);
        auto* picker =
            KOPickerView::showPickerViewtWithTitle(QStringLiteral("设置温度"), QStringLiteral("℃"), temps,
                                                   nullptr, KOLocalized(QStringLiteral("确定")), nullptr);
        // The selection is made after the sheet is created but before windowWith advances the
        // clock, since that happens only when this lambda returns.
        picker->setSelectIndex(16);
    });
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-status-banner"), [] {
    return windowWith([] {
        KTWindow* window = KTWindow::keyWindow();
        // This finds the page label made by windowWith. The lookup comes before the banner is
        // shown, so a label inside the banner cannot be matched instead.
        auto* page = window->findChild<QLabel*>();
        KOStatusHud::showWithImageName(QStringLiteral("common_icon_fault"),
                                       KOLocalized(QStringLiteral("烤箱故障")),
                                       KTPhoneProfile::current().statusBarHeight + 20, page, nullptr);
    });
});

// The refresh header and a settings list: a manual clock runs the animation to a frame in the
// middle of its loop and the list's refresh into place.
namespace {

const QColor kListBackground(0xF7, 0xF7, 0xF7);

// A settings row that the table reuses. The constructor creates the child widgets once,
// configure() refills them for each use, and layoutRow() places them from the current size and
// margin.
class GallerySettingsRow : public KOInsetGroupedCell {
public:
    GallerySettingsRow() : KOInsetGroupedCell(QStringLiteral("row")) {
        m_title = new QLabel(contentView());
        m_title->setFont(KTFont::regular(15));
        m_detail = new QLabel(contentView());
        m_detail->setFont(KTFont::regular(14));
        m_detail->setStyleSheet(QStringLiteral("color:#8A8A8A;"));
        m_detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_line = new QWidget(contentView());
        m_line->setStyleSheet(QStringLiteral("background:#EEEEEE;"));
    }
    // Sets again whatever differs between rows, so nothing is left over from an earlier use. The
    // bottom line is shown only when another row follows in the same card. Layout is redone here
    // because a reused row of unchanged size gets no resize event.
    void configure(const QString& title, const QString& detail, unsigned corners) {
        setLeftRightMagin(16);
        setLayerCornerRadius(12);
        setCellCornerType(corners);
        m_title->setText(title);
        m_detail->setText(detail);
        m_line->setVisible(corners != CellCornerTypeBottom && corners != CellCornerTypeAll);
        layoutRow();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        KOInsetGroupedCell::resizeEvent(event);
        layoutRow();
    }

private:
    void layoutRow() {
        // Text starts 16 inside the card edge: with a margin of 16, left is 32. At a width of 375
        // the line is 375 - 64 + 16 = 327 wide and ends at 359, which is exactly the card's right
        // edge.
        const int left = int(leftRightMagin()) + 16;
        m_title->setGeometry(left, 0, width() / 2, height());
        m_detail->setGeometry(width() / 2, 0, width() / 2 - left, height());
        m_line->setGeometry(left, height() - 1, width() - 2 * left + 16, 1);
    }
    QLabel* m_title;
    QLabel* m_detail;
    QWidget* m_line;
};

class GallerySettings : public KTTableViewDataSource {
public:
    struct Row {
        const char* title;
        const char* detail;
    };
    // Sections of three, two and one rows bring out each corner type: top, none and bottom, then
    // top and bottom, then all.
    QList<QList<Row>> sections = {
        {{"语言", "简体中文"}, {"温度单位", "℃"}, {"消息通知", ""}},
        {{"帮助与反馈", ""}, {"清除缓存", "12.4 MB"}},
        {{"关于", "1.2.0"}},
    };
    int numberOfSections(KTTableView*) override { return int(sections.size()); }
    int numberOfRows(KTTableView*, int section) override { return int(sections[section].size()); }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& ip) override {
        // The cast holds only while the identifier "row" is registered with a factory that makes
        // GallerySettingsRow, as settingsList does. The cell is used without a null check, so
        // registration has to come before the table asks for rows.
        auto* cell = static_cast<GallerySettingsRow*>(table->dequeueReusableCell(QStringLiteral("row")));
        const int rows = int(sections[ip.section].size());
        // The single-row test must come first, because such a row is both first and last and would
        // otherwise get only top corners.
        const unsigned corners = rows == 1            ? CellCornerTypeAll
                                 : ip.row == 0        ? CellCornerTypeTop
                                 : ip.row == rows - 1 ? CellCornerTypeBottom
                                                      : CellCornerTypeNone;
        const Row& row = sections[ip.section][ip.row];
        cell->configure(KOLocalized(QString::fromUtf8(row.title)), QString::fromUtf8(row.detail), corners);
        return cell;
    }
};

// Builds the list with a refresh header attached, and freezes the header in mid-animation when
// refreshing is true. Otherwise the clock is never advanced and the header is left as attached.
QWidget* settingsList(bool refreshing) {
    auto clock = KTManualScheduler::installNew();
    // Wall time is pinned 29 minutes after the stored refresh time, so text derived from the two
    // does not change from run to run.
    clock->setWallNow(QDateTime(QDate(2026, 12, 14), QTime(9, 41)).toMSecsSinceEpoch());
    KTUserDefaults::standard().setObject(KORefreshStateHeader::defaultLastUpdatedTimeKey(),
                                         QDateTime(QDate(2026, 12, 14), QTime(9, 12)));
    auto* box = new QWidget;
    box->resize(KTPhoneProfile::current().width, 420);
    auto* table = new KTTableView(KTTableView::StylePlain, box);
    table->setGeometry(box->rect());
    table->setBackgroundColor(kListBackground);
    table->setRowHeight(52);
    table->setSectionHeaderHeight(16);
    table->setSeparatorHidden(true);
    // Static because the table is given a bare pointer and outlives this function. Both list items
    // share this one instance, which is only read.
    static GallerySettings rows;
    table->registerCell(QStringLiteral("row"), [] { return new GallerySettingsRow; });
    table->setDataSource(&rows);
    auto* header = KORefreshNormalHeader::headerWithRefreshingBlock({});
    header->attachToScrollView(table);
    if (refreshing) {
        header->beginRefreshing();
        // The first part lets the list slide into its refreshing position; the extra 180 ms moves
        // the header's loop on to a later frame. Pausing then holds that frame once real time is
        // back.
        clock->advance(KORefreshStateHeader::FastAnimationMs + 180);
        header->animationView()->pause();
    }
    // The defaults are shared by the whole process, so the key is removed to keep this time out of
    // other items.
    KTUserDefaults::standard().removeObject(KORefreshStateHeader::defaultLastUpdatedTimeKey());
    KTScheduler::install(nullptr);
    return box;
}

} // namespace

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-refresh-header-states"), [] {
    auto clock = KTManualScheduler::installNew();
    clock->setWallNow(QDateTime(QDate(2026, 12, 14), QTime(9, 41)).toMSecsSinceEpoch());
    const QString key = KORefreshStateHeader::defaultLastUpdatedTimeKey();
    KTUserDefaults::standard().removeObject(key);
    auto* box = new QWidget;
    box->setStyleSheet(QStringLiteral("background:#F7F7F7;"));
    const int h = KORefreshStateHeader::HeaderHeight;
    // There is a gap of 12 above each header and one below the last. With a height of 50, the tops
    // are 12, 74, 136 and 198, and the box is 260 high.
    box->resize(KTPhoneProfile::current().width, 4 * (h + 12) + 12);
    const int states[] = {KORefreshStateHeader::RefreshStateIdle, KORefreshStateHeader::RefreshStatePulling,
                          KORefreshStateHeader::RefreshStateRefreshing,
                          KORefreshStateHeader::RefreshStateIdle};
    // Paired by index with states: no stored time, then one from the same day, one from an earlier
    // month of the same year and one from an earlier year.
    const QDateTime stored[] = {QDateTime(), QDateTime(QDate(2026, 12, 14), QTime(9, 12)),
                                QDateTime(QDate(2026, 11, 14), QTime(20, 5)),
                                QDateTime(QDate(2025, 3, 2), QTime(7, 30))};
    for (int i = 0; i < 4; ++i) {
        // One key serves the four headers, so each value is written just before its header is
        // built and given its state.
        KTUserDefaults::standard().setObject(key, stored[i]);
        auto* header = new KORefreshNormalHeader(box);
        header->setStyleSheet(QStringLiteral("background:white;"));
        header->setGeometry(0, 12 + i * (h + 12), box->width(), h);
        header->setState(states[i]);
        // Steps of 300, 450, 600 and 750 ms give each header a different frame. Pausing inside the
        // loop keeps the later steps from moving headers that are already done.
        clock->advance(300 + 150 * i);
        header->animationView()->pause();
    }
    KTUserDefaults::standard().removeObject(key);
    KTScheduler::install(nullptr);
    return box;
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-grouped-table"), [] { return settingsList(false); });

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-refresh-list-refreshing"), [] { return settingsList(true); });
