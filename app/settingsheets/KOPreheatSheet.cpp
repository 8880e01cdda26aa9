/*
 * Shows a bottom panel of three oven-mode cards over a blurred, veiled host, and reports the
 * chosen row's index to its caller. The static entry point creates the sheet, lays it out and then
 * starts the slide, which needs the panel's height. Both animations work through one drop value
 * that the layout adds to the panel's position. Picking a card, pressing the close button or
 * tapping the veil all lead into the same close; only a pick passes it a block that calls the
 * completion. The sheet is also the collection's data source and delegate, so rows, names and
 * sizes come from its own lists.
 */
#include "settingsheets/KOPreheatSheet.h"

#include "KTBackKeys.h"

#include "widgets/KOButton.h"
#include "widgets/KOWindowCate.h"
#include <KTImage.h>
#include <KTKeyboard.h>

#include <KTAnimator.h>
#include <KTBlurView.h>
#include <KTFont.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>
#include <KTUserDefaults.h>
#include <KTView.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
// The cell is registered and dequeued under this one name; the static_cast in cellForItem relies
// on that pairing.
const QString kPreheatSheetCellIdentifier = QStringLiteral("KOPreheatModelCell");
constexpr int kPreheatSheetRowHeight = 90;
constexpr double kPreheatSheetCardRadius = 9;
} // namespace

KOPreheatModelCell::KOPreheatModelCell(const QString& reuseIdentifier, QWidget* parent)
    : KTCollectionViewCell(reuseIdentifier, parent) {
    setObjectName(QStringLiteral("preheatModelCell"));
    m_imageView = new QLabel(contentView());
    m_imageView->setObjectName(QStringLiteral("icon"));
    m_imageView->setAlignment(Qt::AlignCenter);
    // The label lets mouse events through, so a press on the icon counts as a press on the card
    // beneath it.
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel = new QLabel(contentView());
    m_titleLabel->setObjectName(QStringLiteral("title"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(KTFont::medium(16));
    m_titleLabel->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutCard();
}

void KOPreheatModelCell::setImageName(const QString& name) {
    m_imageName = name;
    showImage();
}

void KOPreheatModelCell::setSelected(bool selected) {
    KTCollectionViewCell::setSelected(selected);
    // A tapped row shows no selected look: the same icon in every state.
    showImage();
}

// An empty name clears the label, so a reused cell does not keep the icon of its former row.
void KOPreheatModelCell::showImage() {
    if (m_imageName.isEmpty()) {
        m_imageView->clear();
        return;
    }
    // Aspect-fit into the 50 x 50 box.
    m_imageView->setPixmap(KTImage::named(m_imageName, QSize(100, 100))
                               .scaled(QSize(50, 50), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void KOPreheatModelCell::resizeEvent(QResizeEvent* event) {
    KTCollectionViewCell::resizeEvent(event);
    layoutCard();
    showImage();
}

void KOPreheatModelCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kPreheatSheetCardRadius, kPreheatSheetCardRadius);
    p.fillPath(card, Qt::white);
}

// Places the icon 48 from the right edge and the title 48 from the left. In a card 335 x 90 the
// icon covers x 237 to 287 at y 20, and the title gets at most 335 - 146 = 189, so a long one ends
// where the icon starts.
void KOPreheatModelCell::layoutCard() {
    const int w = width();
    const int h = height();
    m_imageView->setGeometry(w - 48 - 50, (h - 50) / 2, 50, 50);
    const QSize title = m_titleLabel->sizeHint();
    m_titleLabel->setGeometry(48, (h - title.height()) / 2, qMin(title.width(), qMax(0, w - 48 - 48 - 50)),
                              title.height());
    // The card clips what it holds to its curved corners.
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kPreheatSheetCardRadius, kPreheatSheetCardRadius);
    // A widget's mask does not follow its size, so it has to be rebuilt on each resize along with
    // the positions.
    setMask(QRegion(card.toFillPolygon().toPolygon()));
}

// Without a host or key window this returns nullptr and the completion is dropped uncalled.
KOPreheatSheet* KOPreheatSheet::showWithOperationCallBack(Completion completion, QWidget* host) {
    QWidget* window = host ? host : KOWindowCate::KO_KeyWindow();
    if (!window)
        return nullptr; // nowhere to show it
    auto* sheet = new KOPreheatSheet;
    sheet->m_completion = std::move(completion);
    KOWindowCate::addOverlay(window, sheet);
    // Must come before present(), which reads the panel's height as the distance to slide.
    sheet->layoutContent();
    sheet->show();
    sheet->present();
    return sheet;
}

KOPreheatSheet::KOPreheatSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("preheatSheet"));
    // The image names and titles are parallel lists: a row number picks from both and is also the
    // index the completion receives, so reordering one means reordering the other and changes what
    // callers get.
    m_imageNames = {QStringLiteral("mode_btn_down"), QStringLiteral("mode_btn_updown"),
                    QStringLiteral("mode_btn_airfry")};
    m_titles = {KOLocalized(QStringLiteral("烘焙")), KOLocalized(QStringLiteral("烘烤")),
                KOLocalized(QStringLiteral("空气炸"))};
    // Siblings created later lie on top: blur, then veil, then panel. A tap on the panel therefore
    // does not reach the veil's event filter and does not close the sheet.
    m_visualEffectView = new KTBlurView(KTBlurView::StyleProminent, this);
    m_hubView = new QWidget(this);
    m_hubView->setObjectName(QStringLiteral("preheatHub"));
    KTView::setBackgroundColor(m_hubView, QColor(0xF5, 0xF6, 0xF8));
    m_hubView->installEventFilter(this);
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("preheatContent"));
    m_titleLabel = new QLabel(KOLocalized(QStringLiteral("请选择一种模式以预热")), m_contentView);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(KTFont::medium(21));
    m_titleLabel->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    // The rows: one card a line, 20 apart and 20 in from either side.
    auto* layout = new KTCollectionViewFlowLayout;
    layout->setScrollDirection(KTCollectionViewFlowLayout::ScrollDirectionVertical);
    layout->setMinimumLineSpacing(20);
    layout->setMinimumInteritemSpacing(20);
    layout->setSectionInset(QMarginsF(20, 0, 20, 0));
    m_collection = new KTCollectionView(layout, m_contentView);
    m_collection->setObjectName(QStringLiteral("preheatCollection"));
    m_collection->setBackgroundColor(Qt::transparent);
    m_collection->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collection->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collection->registerCell(kPreheatSheetCellIdentifier,
                               [] { return new KOPreheatModelCell(kPreheatSheetCellIdentifier); });
    m_collection->setDataSource(this);
    m_collection->setDelegate(this);
    m_cancelBtn = new KOButton(m_contentView);
    m_cancelBtn->setObjectName(QStringLiteral("preheatClose"));
    m_cancelBtn->setFlat(true);
    m_cancelBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_cancelBtn->setIcon(QIcon(KTImage::named(QStringLiteral("preheat_btn_close"), QSize(80, 80))));
    connect(m_cancelBtn, &KOButton::touchUpInside, this, [this]() { tapCallBack(); });
    KTBackKeys::setCancelControl(m_cancelBtn);
    // Comes after the cell maker, data source and delegate are set, since loading rows draws on
    // all three.
    m_collection->reloadData();
    KTKeyboard::setRoundRing(m_cancelBtn);
}

// Gives "_new" when the stored theme is missing or "1", else an empty string. The setting is read
// once per sheet, so a change made while the sheet is open does not mix two icon sets.
QString KOPreheatSheet::themeSubfix() {
    if (!m_hasThemeSubfix) {
        const QVariant theme = KTUserDefaults::standard().object(QStringLiteral("KOAppThemeImage"));
        m_themeSubfix =
            !theme.isValid() || theme.toString() == QLatin1String("1") ? QStringLiteral("_new") : QString();
        m_hasThemeSubfix = true;
    }
    return m_themeSubfix;
}

// Builds one icon name per row, such as "mode_btn_down_n_new" with the suffix and
// "mode_btn_down_n" without it.
QStringList KOPreheatSheet::rowImageNames() {
    QStringList names;
    for (const QString& base : std::as_const(m_imageNames))
        names << KTFormat::string(QStringLiteral("%@_n%@"), {base, themeSubfix()});
    return names;
}

int KOPreheatSheet::numberOfItems(KTCollectionView*, int) {
    return int(m_titles.size());
}

KTCollectionViewCell* KOPreheatSheet::cellForItem(KTCollectionView* collectionView,
                                                  const KTIndexPath& indexPath) {
    auto* cell =
        static_cast<KOPreheatModelCell*>(collectionView->dequeueReusableCell(kPreheatSheetCellIdentifier));
    const int row = indexPath.item();
    const QStringList names = rowImageNames();
    // value() yields an empty string for a row outside the list, where indexing would be out of
    // bounds.
    cell->titleLabel()->setText(m_titles.value(row));
    cell->setImageName(names.value(row));
    cell->setSelected(false);
    return cell;
}

void KOPreheatSheet::didSelectItem(KTCollectionView*, const KTIndexPath& indexPath) {
    didSelectItem(indexPath.item());
}

QSizeF KOPreheatSheet::sizeForItem(KTCollectionView* collectionView, const KTIndexPath&) {
    // The 40 is the sum of the left and right section insets and must change with them: a 375 wide
    // collection gives cards of 335.
    return {qMax(0.0, collectionView->width() - 40.0), double(kPreheatSheetRowHeight)};
}

KOPreheatModelCell* KOPreheatSheet::cellForRow(int row) const {
    return static_cast<KOPreheatModelCell*>(m_collection->cellForItem(KTIndexPath::forItem(row, 0)));
}

void KOPreheatSheet::present() {
    // The panel rises from just below its place while the veil comes up over the blur.
    KTView::setAlpha(m_hubView, 0);
    KTView::setAlpha(m_visualEffectView, 1);
    const double from = m_contentView->height();
    setContentDrop(from);
    KTAnimator::animate(this, "present", 350, KTTiming::spring(1.0, 0.5), [this, from](double t) {
        KTView::setAlpha(m_hubView, KTAnimator::lerp(0.0, 0.75, t));
        setContentDrop(KTAnimator::lerp(from, 0.0, t));
    });
}

// Runs the opening in reverse from the current opacity and drop, so a close begun halfway through
// the slide does not jump. The first call wins: a later one returns at once and its block is
// discarded, so a card picked after the close button is not reported.
void KOPreheatSheet::close(std::function<void()> then) {
    if (m_closing)
        return;
    m_closing = true;
    // A closing sheet is only a picture: taps go to the page beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<KOPreheatSheet> weakSelf(this);
    const double hub = KTView::alpha(m_hubView);
    const double blur = KTView::alpha(m_visualEffectView);
    const double drop = m_contentDrop;
    KTAnimator::animate(
        this, "present", 250, KTTiming::easeInOut(),
        [this, hub, blur, drop](double t) {
            KTView::setAlpha(m_hubView, KTAnimator::lerp(hub, 0.0, t));
            KTView::setAlpha(m_visualEffectView, KTAnimator::lerp(blur, 0.0, t));
            setContentDrop(KTAnimator::lerp(drop, m_contentView->height(), t));
        },
        [weakSelf, then = std::move(then)](bool) {
            // The block runs before the sheet is removed because the one from didSelectItem needs
            // the sheet alive to find the completion.
            if (then)
                then();
            // Checked after the block, since the owner's code run there may already have destroyed
            // the sheet.
            if (weakSelf)
                KOWindowCate::removeOverlay(weakSelf);
        });
}

// Each animation step passes through here, so the whole layout runs once per step and has to stay
// cheap.
void KOPreheatSheet::setContentDrop(double drop) {
    m_contentDrop = drop;
    layoutContent();
}

void KOPreheatSheet::dismiss() {
    close(nullptr);
}

void KOPreheatSheet::tapCallBack() {
    dismiss();
}

// Starts the close and reports the row when the slide has ended, not at the tap. An index outside
// the list neither closes nor reports.
void KOPreheatSheet::didSelectItem(int index) {
    if (index < 0 || index >= m_titles.size())
        return;
    QPointer<KOPreheatSheet> weakSelf(this);
    close([weakSelf, index]() {
        if (!weakSelf || !weakSelf->m_completion)
            return;
        // Reported once: the block goes with its first report.
        const Completion completion = std::exchange(weakSelf->m_completion, nullptr);
        // Called through the local copy, so the block stays valid even if it destroys the sheet
        // that held it.
        completion(true, index);
    });
}

void KOPreheatSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

bool KOPreheatSheet::eventFilter(QObject* watched, QEvent* event) {
    // A tap on the veil above the panel closes the sheet.
    if (watched == m_hubView && event->type() == QEvent::MouseButtonRelease) {
        tapCallBack();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Lays everything out from the sheet's width, or the phone profile's size while the sheet has
// none. Gaps scale with width / 375, but the title's 21 and the rows' 310 are fixed. At width 375
// the rows start at 20 + 21 + 57 = 98 and the panel is 98 + 310 + 140 = 548 high plus the bottom
// safe area.
void KOPreheatSheet::layoutContent() {
    const int w = width() > 0 ? width() : KTPhoneProfile::current().width;
    const int h = height() > 0 ? height() : KTPhoneProfile::current().height;
    const double s = w / 375.0;
    const int b = KTPhoneProfile::current().safeArea.bottom();
    const int titleTop = qRound(20 * s);
    const int rowsTop = titleTop + 21 + qRound(57 * s);
    // Exactly three cards of 90 with two gaps of 20; another row, or a new card height or spacing,
    // needs this number changed too.
    const int rowsHeight = 310;
    const int contentHeight = rowsTop + rowsHeight + qRound(140 * s) + b;
    m_visualEffectView->setGeometry(0, 0, w, h);
    m_hubView->setGeometry(0, 0, w, h);
    // A drop of 0 rests the panel on the bottom edge; a drop equal to its height puts its top at
    // h, just out of sight.
    m_contentView->setGeometry(0, h - contentHeight + qRound(m_contentDrop), w, contentHeight);
    m_titleLabel->setGeometry(KTFont::singleLineRect(m_titleLabel->font(), QRect(0, titleTop, w, 21)));
    // Has to be read before setGeometry overwrites the old width. During a slide the width stays
    // the same, so the cards are not laid out again at each step.
    const bool widthChanged = m_collection->width() != w;
    m_collection->setGeometry(0, rowsTop, w, rowsHeight);
    // The cards take their width from the collection's: lay them out again for a new width even
    // while the sheet is not on screen yet.
    if (widthChanged)
        m_collection->collectionViewLayout()->invalidateLayout();
    const int side = qRound(40 * s);
    // The safe area was added to the panel's height and is taken off again here, so the button
    // keeps its distance from the rows: at width 375 its top is at 548 - 30 - 40 = 478, which is
    // 70 below them.
    m_cancelBtn->setGeometry((w - side) / 2, contentHeight - qRound(30 * s) - b - side, side, side);
    m_cancelBtn->setIconSize(QSize(side, side));
}
