#include "oven/KOStatusView.h"

#include "charts/KOBezierPathConfig.h"
#include "charts/KOStatusBezierPathView.h"
#include "charts/KOTemperatureBezierPathView.h"
#include "cooking/KOCookingView.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "session/KOUserInfo.h"

#include "KTAttributedString.h"
#include "KTButton.h"
#include "KTFont.h"
#include "KTImageView.h"
#include "KTJson.h"
#include "KTLabel.h"
#include "KTLocalization.h"
#include "KTLog.h"
#include "KTLottieView.h"
#include "KTPhoneProfile.h"
#include "KTScheduler.h"
#include "KTScrollView.h"
#include "KTView.h"

#include <QJsonArray>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace {
const QColor kStatusViewPanelGrey(25, 26, 30);
const QColor kStatusViewCaptionGrey(118, 121, 131);
const QColor kStatusViewButtonOrange(255, 63, 0);
constexpr int kStatusViewBottomStrip = 87;
constexpr int kStatusViewPanelHeight = 130;
const QString kStatusViewLog = QStringLiteral("status");
// The fan's animation keeps its frames once drawn, within a few MB: at the picture's size on a
// 375-point phone that is every third of its 60 frames, 12 a second at its speed of 1.2.
constexpr qint64 kStatusViewPictureFrameCache = 5 * 1024 * 1024;

// The card behind the page's content: rounded top corners; a filler squares the lower ones.
class KOStatusViewCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kStatusViewPanelGrey);
        p.drawRoundedRect(QRectF(rect()), 24, 24);
    }
};

QWidget* statusViewPlain(QWidget* parent, const QColor& colour) {
    auto* w = new QWidget(parent);
    if (colour.isValid())
        KTView::setBackgroundColor(w, colour);
    return w;
}

KTLabel* statusViewLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& colour) {
    auto* label = new KTLabel(parent);
    label->setText(text);
    label->setTextFont(font);
    label->setTextColor(colour);
    label->setNumberOfLines(1);
    return label;
}

// The whole seconds of a millisecond reading, as the chart's time base counts them.
qint64 statusViewSeconds(const QJsonValue& timestamp) {
    return KTJson::integer(timestamp, 0) / 1000;
}

// A list's items with their reading time, oldest first (equal times keep their order), from the
// start of cooking on.
QList<QPair<qint64, QJsonObject>> statusViewSortedItems(const QJsonValue& list, qint64 startSeconds) {
    QList<QPair<qint64, QJsonObject>> items;
    const QJsonArray array = list.toArray();
    items.reserve(array.size());
    for (const QJsonValue& v : array) {
        const QJsonObject item = v.toObject();
        const qint64 t = statusViewSeconds(item.value(QLatin1String("timestamp")));
        if (t >= startSeconds)
            items.append({t - startSeconds, item});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return items;
}

KOTemperaturePoints statusViewConvertPoints(const KOTemperaturePoints& points, qint64 fromUnit,
                                            qint64 toUnit) {
    // The chart reads any unit but 1 as Celsius.
    const uint from = fromUnit == 1 ? 1 : 0;
    const uint to = toUnit == 1 ? 1 : 0;
    KOTemperaturePoints out;
    out.reserve(points.size());
    for (QVariantMap p : points) {
        const qint64 temp = KTJson::integer(p.value(QStringLiteral("temp"))).value_or(0);
        p.insert(QStringLiteral("temp"), KOQuilOvenFunViewModel::converTemp(temp, from, to));
        out.append(p);
    }
    return out;
}
} // namespace

KOStatusView::KOStatusView(QWidget* parent) : KOStatusView(nullptr, parent) {}

KOStatusView::KOStatusView(KOStatusViewModel* viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel ? viewModel : new KOStatusViewModel(this)) {
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    resize(phone.width, phone.height - phone.topBarsHeight() - phone.tabBarTotalHeight());
    // Black like the cooking card beside it; the card and the bottom strip are the panel grey.
    KTView::setBackgroundColor(this, Qt::black);
    buildViews();
    bindViewModel();
    layoutPage();
}

KOStatusView::~KOStatusView() {
    m_bag.disposeAll();
}

KOTemperatureBezierPathView* KOStatusView::chart() const {
    return m_statuBezierPathView->bezierPathView();
}

// ---- View tree ----

void KOStatusView::buildViews() {
    const double W = KTPhoneProfile::current().width;

    m_scrollerView = new KTScrollView(this);
    m_scrollerView->setBounces(false);
    m_scrollerView->setFrameShape(QFrame::NoFrame);
    m_scrollerView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollerView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_scrollerView->setWidget(m_content);
    // Clear over the page's black: the scroll area's viewport and content paint that black
    // themselves, as a scroll area is not drawn through.
    KTView::setBackgroundColor(m_scrollerView->viewport(), Qt::black);
    KTView::setBackgroundColor(m_content, Qt::black);

    m_bottomStrip = statusViewPlain(this, kStatusViewPanelGrey);

    // The card goes in first so it lies behind the picture, the labels and the curves.
    m_card = new KOStatusViewCard(m_content);
    m_cardFiller = statusViewPlain(m_card, kStatusViewPanelGrey);

    m_ovenImageView = new KTImageView(m_content);
    m_ovenImageView->setContentMode(KTImageView::ScaleAspectFit);
    m_animationView = new KTLottieView(m_content);
    m_animationView->setFrameCacheLimit(kStatusViewPictureFrameCache);
    // It stands on the content's black: its frames are kept over that black, and showing one is
    // a copy of the picture's own rectangle, with nothing beneath it painted again.
    m_animationView->setBackdropColor(Qt::black);
    // Its clock runs only while the page is on screen (showStatusView).
    m_animationView->setClockHeld(true);
    m_animationView->hide();

    m_tempLabel = statusViewLabel(m_content, KOLocalized(QStringLiteral("烹饪参数")), KTFont::regular(18),
                                  kStatusViewCaptionGrey);

    m_tempPanel = statusViewPlain(m_content, QColor());
    m_leftView = statusViewPlain(m_tempPanel, QColor());
    m_ovenTempLabel =
        statusViewLabel(m_leftView, QString(), KTFont::font(QStringLiteral("Rubik-Regular"), 36), Qt::white);
    m_ovenTempLabel->setAlignment(Qt::AlignCenter);
    m_ovenNameLabel = statusViewLabel(m_leftView, KOLocalized(QStringLiteral("烤箱温度")),
                                      KTFont::regular(14), kStatusViewCaptionGrey);
    m_ovenNameLabel->setAlignment(Qt::AlignCenter);
    m_rightView = statusViewPlain(m_tempPanel, QColor());
    m_probeTempLabel = statusViewLabel(m_rightView, QString(),
                                       KTFont::font(QStringLiteral("DINNextLTPro-Condensed"), 45), Qt::white);
    m_probeTempLabel->setAlignment(Qt::AlignCenter);
    m_probeNameLabel = statusViewLabel(m_rightView, KOLocalized(QStringLiteral("探针温度")),
                                       KTFont::regular(14), kStatusViewCaptionGrey);
    m_probeNameLabel->setAlignment(Qt::AlignCenter);
    m_separator = statusViewPlain(m_tempPanel, QColor::fromRgbF(1, 1, 1, 0.1f));

    m_bezierPathLabel = statusViewLabel(m_content, KOLocalized(QStringLiteral("实时温度曲线")),
                                        KTFont::regular(18), kStatusViewCaptionGrey);
    m_bezierPathLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    const auto config = KOBezierPathConfig::statusPageConfig(m_viewModel->tempUnitValue.value().value_or(0));
    m_statuBezierPathView = new KOStatusBezierPathView(config, m_content);
    m_statuBezierPathView->setHiddenTempLable(true);
    m_statuBezierPathView->resize(qRound(W), m_statuBezierPathView->sizeHint().height());

    m_cookSettingBtn = new KTButton(this);
    m_cookSettingBtn->setProperty("tag", int(CookingViewButtonTagCookSettings));
    m_cookSettingBtn->setTitle(KOLocalized(QStringLiteral("烹饪设置")));
    m_cookSettingBtn->setTitleFont(KTFont::medium(18));
    m_cookSettingBtn->setTitleColor(Qt::white);
    m_cookSettingBtn->setBackgroundColor(kStatusViewButtonOrange);
    m_cookSettingBtn->setCornerRadius(12);
    connect(m_cookSettingBtn, &QAbstractButton::clicked, this,
            [this] { clickCookingViewBtnAction(CookingViewButtonTagCookSettings); });
}

void KOStatusView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPage();
}

void KOStatusView::layoutPage() {
    const int W = width();
    const int H = height();
    const double S = KTPhoneProfile::current().width;

    m_scrollerView->setGeometry(0, 0, W, qMax(0, H - kStatusViewBottomStrip));
    m_bottomStrip->setGeometry(0, H - kStatusViewBottomStrip, W, kStatusViewBottomStrip);
    m_cookSettingBtn->setGeometry(16, H - 16 - 55, W - 32, 55);

    const int pictureW = qRound(296 * S / 375.0);
    const int pictureH = qRound(197 * S / 375.0);
    const QRect picture((W - pictureW) / 2, 16, pictureW, pictureH);
    m_ovenImageView->setGeometry(picture);
    m_animationView->setGeometry(picture);

    const int pictureBottom = picture.y() + picture.height();
    // The two captions' design rows hold the Chinese glyphs; their boxes grow about the middle to
    // the font's line so "Cooking parameters" keeps its descenders, and what follows keeps its place.
    const QRect tempRow(16, pictureBottom + 72, W - 32, 20);
    m_tempLabel->setGeometry(KTFont::singleLineRect(m_tempLabel->textFont(), tempRow));
    m_tempPanel->setGeometry(0, tempRow.y() + 20, W, kStatusViewPanelHeight);
    layoutPanel();

    const int panelBottom = m_tempPanel->y() + kStatusViewPanelHeight;
    const QRect curvesRow(16, panelBottom + 40, W, 18);
    m_bezierPathLabel->setGeometry(KTFont::singleLineRect(m_bezierPathLabel->textFont(), curvesRow));
    const int curveTop = curvesRow.y() + 18 + 16;
    const int curveHeight = m_statuBezierPathView->sizeHint().height();
    m_statuBezierPathView->setGeometry(0, curveTop, W, curveHeight);

    const int contentHeight = curveTop + curveHeight + 96;
    m_content->resize(W, contentHeight);
    const int cardTop = pictureBottom + 32;
    m_card->setGeometry(0, cardTop, W, contentHeight - cardTop);
    m_cardFiller->setGeometry(0, m_card->height() - 100, W, 100);
}

void KOStatusView::setCurveLegendHidden(bool hidden) {
    const int before = m_statuBezierPathView->sizeHint().height();
    m_statuBezierPathView->setHiddenTempLable(hidden);
    // The legend takes 24 points above the chart: the panel and the page below it grow or shrink
    // with it, so the time axis under the chart stays within reach of the scroll.
    if (m_statuBezierPathView->sizeHint().height() != before)
        layoutPage();
}

void KOStatusView::layoutPanel() {
    const int W = m_tempPanel->width();
    const int H = kStatusViewPanelHeight;
    if (m_probeHalfShown)
        m_leftView->setGeometry(0, 0, W / 2, H);
    else
        m_leftView->setGeometry(0, 0, W, H);
    m_rightView->setGeometry(W / 2, 0, W - W / 2, H);
    m_separator->setGeometry(16, H - 1, W - 32, 1);

    auto place = [H](KTLabel* value, KTLabel* caption, QWidget* half) {
        const int hw = half->width();
        const QSize v = value->sizeHint();
        value->setGeometry((hw - v.width()) / 2, 32, v.width(), v.height());
        const QSize c = caption->sizeHint();
        caption->setGeometry(value->x() + (v.width() - c.width()) / 2, H - 32 - c.height(), c.width(),
                             c.height());
    };
    place(m_ovenTempLabel, m_ovenNameLabel, m_leftView);
    place(m_probeTempLabel, m_probeNameLabel, m_rightView);
}

// ---- Interface for the oven tab ----

void KOStatusView::showStatusView(bool shown) {
    m_isShowStatusView = shown;
    m_viewModel->setIsShowStatusView(shown);
    m_animationView->setClockHeld(!shown);
    if (shown)
        queryTempListLater(1000);
}

void KOStatusView::scrollToTop() {
    m_scrollerView->setContentOffset(QPointF(0, 0), false);
}

void KOStatusView::clickCookingViewBtnAction(int tag) {
    if (clickCookingViewBtn)
        clickCookingViewBtn(tag);
}

void KOStatusView::queryTempListLater(qint64 ms) {
    QPointer<KOStatusView> self(this);
    KTScheduler::shared().after(
        ms,
        [self] {
            if (!self)
                return;
            const KOOvenDeviceModelPtr device = KOUserInfo::userInfo()->currDeviceModel();
            if (device && !device->did().isEmpty())
                self->m_viewModel->queryTempListCommand().execute(QVariant());
        },
        this);
}

// ---- Bindings ----

void KOStatusView::bindViewModel() {
    KOStatusViewModel* vm = m_viewModel;
    // A probe put in or pulled out: changes only, so a run of equal reports asks for no lists.
    m_bag += vm->probeInsertValue.signal().distinct().ignoreNil().subscribe(
        [this](const qint64& v) {
            if (m_isShowStatusView)
                applyProbeInsert(v);
        },
        this);
    m_bag += vm->ovenTemperatureValue.signal().ignoreNil().subscribe(
        [this](const qint64& v) {
            if (m_isShowStatusView)
                applyOvenTemperature(v);
        },
        this);
    m_bag += vm->probeTemperatureValue.signal().ignoreNil().subscribe(
        [this](const qint64& v) {
            if (m_isShowStatusView)
                applyProbeTemperature(v);
        },
        this);
    m_bag += vm->stausFileName.signal().distinct().subscribe(
        [this](const std::optional<QString>& name) { applyPicture(name); }, this);
    m_bag += vm->recipeCookingStatusValue.signal().ignoreNil().subscribe(
        [this](const qint64& v) { applyCookingStatus(v); }, this);
    m_bag += vm->tempUnitValue.signal().ignoreNil().subscribe(
        [this](const qint64& unit) {
            KOTemperatureBezierPathView* c = chart();
            // The points on the chart are in the unit they were read in: a switch on the oven
            // carries them over, so the curve goes on without a jump.
            const qint64 held = c->config()->tempUnit;
            if ((held == 1) != (unit == 1)) {
                if (!c->ovenTempsArray().isEmpty())
                    c->setOvenTempsArray(statusViewConvertPoints(c->ovenTempsArray(), held, unit));
                if (!c->probeTempsArray().isEmpty())
                    c->setProbeTempsArray(statusViewConvertPoints(c->probeTempsArray(), held, unit));
            }
            c->updateTempUnit(unit);
        },
        this);
    m_bag += vm->timeNow.signal().ignoreNil().subscribe([this](const qint64& t) { applyTimeNow(t); }, this);
    // The cook settings are the running programme's: an oven that stopped (an overheat leaves the
    // page in view as it cools) is offered none, rather than a button that opens nothing to set.
    m_bag += vm->runInProgress.signal().ignoreNil().distinct().subscribe(
        [this](const bool& running) { m_cookSettingBtn->setVisible(running); }, this);
    m_bag += vm->tempList.signal().ignoreNil().subscribe(
        [this](const QJsonObject& list) {
            if (m_isShowStatusView)
                applyTempList(list);
        },
        this);
}

void KOStatusView::applyProbeInsert(qint64 probeInsert) {
    if (probeInsert == OvenProbeStateOut) {
        m_probeHalfShown = false;
        m_rightView->hide();
        layoutPanel();
        return;
    }
    m_probeHalfShown = true;
    m_rightView->show();
    layoutPanel();
    setCurveLegendHidden(true);
    if (chart()->probeTempsArray().isEmpty())
        queryTempListLater(3000);
}

namespace {
KTAttributedString statusViewTemperatureText(qint64 value, const std::optional<qint64>& unit) {
    KTTextAttributes number;
    number.font = KTFont::font(QStringLiteral("Rubik-Regular"), 36);
    number.color = Qt::white;
    KTTextAttributes suffix;
    suffix.font = KTFont::font(QStringLiteral("Rubik-Light"), 14);
    suffix.color = kStatusViewCaptionGrey;
    KTAttributedString text(QString::number(value), number);
    text.append(unit.value_or(0) == 0 ? QStringLiteral(" °C") : QStringLiteral(" °F"), suffix);
    return text;
}
} // namespace

void KOStatusView::applyOvenTemperature(qint64 value) {
    const KTAttributedString text = statusViewTemperatureText(value, m_viewModel->tempUnitValue.value());
    // The oven reports every second, mostly the same reading: an unchanged text is not set and
    // laid out again.
    if (m_ovenTempShown == text.text())
        return;
    m_ovenTempShown = text.text();
    m_ovenTempLabel->setAttributedText(text);
    layoutPanel();
}

void KOStatusView::applyProbeTemperature(qint64 value) {
    const KTAttributedString text =
        m_rightView->isHidden() ? KTAttributedString()
                                : statusViewTemperatureText(value, m_viewModel->tempUnitValue.value());
    if (m_probeTempShown == text.text())
        return;
    m_probeTempShown = text.text();
    m_probeTempLabel->setAttributedText(text);
    layoutPanel();
}

void KOStatusView::applyPicture(const std::optional<QString>& name) {
    if (!name || !name->contains(QLatin1String("json"))) {
        if (m_animationView->isPlaying())
            m_animationView->stop();
        m_animationView->hide();
        m_shownPictureName = name.value_or(QStringLiteral("control_device_pic_none"));
        m_ovenImageView->setImageName(m_shownPictureName);
        m_ovenImageView->show();
        return;
    }
    m_ovenImageView->hide();
    m_animationView->show();
    m_shownPictureName = *name;
    m_animationView->setAnimationNamed(*name);
    m_animationView->setLoops(true);
    m_animationView->setSpeed(1.2);
    m_animationView->play();
}

void KOStatusView::applyCookingStatus(qint64 status) {
    if (!KOStatusViewModel::isIdleCookingStatus(status))
        return;
    chart()->updateTimeNow(0, false);
    chart()->stopAnimation();
}

void KOStatusView::applyTempList(const QJsonObject& list) {
    KOStatusViewModel* vm = m_viewModel;
    const qint64 now = vm->timeNow.value().value_or(-1);
    // Without a run there is no time base: the chart stays empty until one starts.
    if (now < 0)
        return;
    const qint64 start = vm->startCookingTimeValue.value().value_or(0) / 1000;
    const auto ovenItems = statusViewSortedItems(list.value(QLatin1String("ovenTempList")), start);
    if (ovenItems.isEmpty()) {
        KTLog::info(
            kStatusViewLog,
            QStringLiteral("<---------------------  温度列表错误， 时间不对  --------------------->"));
        return;
    }

    QList<KOTemperatureModel> oven;
    oven.reserve(ovenItems.size() + 2);
    for (const auto& [t, item] : ovenItems) {
        KOTemperatureModel model = KOTemperatureModel::fromListItem(item);
        model.timeNow = t;
        oven.append(model);
    }
    if (oven.first().timeNow != 0)
        oven.prepend(KOTemperatureModel{0, oven.first().temp, 0});
    if (oven.last().timeNow < now)
        oven.append(KOTemperatureModel{0, vm->ovenTemperatureValue.value().value_or(oven.last().temp), now});
    KOTemperaturePoints ovenPoints;
    ovenPoints.reserve(oven.size());
    for (const KOTemperatureModel& m : oven)
        ovenPoints.append(m.toDictionary());
    KOTemperatureBezierPathView* c = chart();
    c->setOvenTempsArray(ovenPoints);

    const bool probeIn = vm->probeInsertValue.value().value_or(0) == OvenProbeStateInserted;
    const QJsonArray probeList = list.value(QLatin1String("probeTempList")).toArray();
    if (probeList.isEmpty()) {
        if (probeIn)
            queryTempListLater(5000);
    } else {
        KOTemperaturePoints probePoints;
        for (const auto& [t, item] : statusViewSortedItems(probeList, start)) {
            if (t > now)
                continue;
            KOTemperatureModel model = KOTemperatureModel::fromListItem(item);
            model.timeNow = t;
            probePoints.append(model.toDictionary());
        }
        const qint64 lastProbe =
            probePoints.isEmpty()
                ? 0
                : KTJson::integer(probePoints.last().value(QStringLiteral("timeNow"))).value_or(0);
        if (probeIn && lastProbe < now)
            probePoints.append(
                KOTemperatureModel{0, vm->probeTemperatureValue.value().value_or(0), now}.toDictionary());
        c->setProbeTempsArray(probePoints);
    }
    c->updateTimeNow(now, false);
    setCurveLegendHidden(c->probeTempsArray().isEmpty());
}

void KOStatusView::applyTimeNow(qint64 t) {
    const bool countBegan = t >= 0 && m_lastTimeNow == -1;
    m_lastTimeNow = t;
    KOTemperatureBezierPathView* c = chart();
    if (!m_isShowStatusView) {
        c->stopAnimation();
        return;
    }
    if (t == -1) {
        c->updateTimeNow(0, false);
        c->stopAnimation();
        return;
    }
    if (t < 0)
        return;
    // A count that ended (the oven off the link, or remote control switched off mid-run) emptied
    // the curves; now the run is counted again, and the curves only grow from a list: it is asked
    // for as when the page is shown.
    if (countBegan && c->ovenTempsArray().isEmpty())
        queryTempListLater(1000);
    KOStatusViewModel* vm = m_viewModel;
    // A run of equal readings keeps only its first and its latest point.
    auto extend = [t](const KOTemperaturePoints& points, qint64 temp, auto removeLast, auto append) {
        if (points.size() >= 2) {
            const qint64 a =
                KTJson::integer(points.at(points.size() - 2).value(QStringLiteral("temp"))).value_or(0);
            const qint64 b = KTJson::integer(points.last().value(QStringLiteral("temp"))).value_or(0);
            if (a == b)
                removeLast();
        }
        append(QVariantMap{{QStringLiteral("temp"), QString::number(temp)}, {QStringLiteral("timeNow"), t}});
    };
    if (!c->ovenTempsArray().isEmpty())
        extend(
            c->ovenTempsArray(), vm->ovenTemperatureValue.value().value_or(0),
            [c] { c->removeLastOvenTemp(); }, [c](const QVariantMap& p) { c->appendOvenTemp(p); });
    // A probe that reads nothing yet adds no point; the span still follows the clock.
    const qint64 probeTemp = vm->probeTemperatureValue.value().value_or(0);
    if (!c->probeTempsArray().isEmpty() &&
        vm->probeInsertValue.value().value_or(0) == OvenProbeStateInserted && probeTemp >= 1)
        extend(
            c->probeTempsArray(), probeTemp, [c] { c->removeLastProbeTemp(); },
            [c](const QVariantMap& p) { c->appendProbeTemp(p); });
    if (!c->ovenTempsArray().isEmpty())
        c->updateTimeNow(t, true);
}
