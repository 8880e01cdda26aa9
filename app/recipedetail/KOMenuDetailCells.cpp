/*
 * Builds the section header and the four kinds of row of a recipe's detail table. A row is filled
 * through setViewModel and may be reused for another item, so whatever one item sets, the next has
 * to overwrite. Layout is done by hand: in the text rows heightForWidth answers the height and
 * resizeEvent places the labels from the same margins, so the two must be changed together.
 * Several methods call resizeEvent(nullptr) to place the parts again when the contents changed but
 * the size did not; those handlers therefore must cope with a null event.
 */
#include "recipedetail/KOMenuDetailCells.h"

#include <KTAnimatedImageView.h>
#include <KTFont.h>
#include <KTLabel.h>
#include <KTPhoneProfile.h>
#include <KTTagCloudView.h>
#include <KTView.h>

#include <QFontMetrics>
#include <QLabel>

// The four cells pass theirs to KTTableViewCell when they are built; the header is a plain QWidget
// and has no base class to give its own to.
const QString KOMenuDetailSectionHeader::ReuseIdentifier = QStringLiteral("KOMenuDetailSectionHeader");
const QString KOMenuDetailSettingCell::ReuseIdentifier = QStringLiteral("cellId");
const QString KOMenuDetailMajorCell::ReuseIdentifier = QStringLiteral("majorCellId");
const QString KOMenuDetailCookStepCell::ReuseIdentifier = QStringLiteral("KOMenuDetailCookStepCell");
const QString KOMenuDetailBlankCell::ReuseIdentifier = QStringLiteral("normalCellId");

namespace {
const QColor kDetailCellsGrey(175, 179, 193);
constexpr double kDetailCellsLineSpacing = 8;

void detailCellsWhite(KTTableViewCell* cell) {
    cell->setSelectionStyle(KTTableViewCell::SelectionStyleNone);
    KTView::setBackgroundColor(cell, Qt::white);
    KTView::setBackgroundColor(cell->contentView(), Qt::white);
}

// Text starts at the top of the label, so two labels placed at the same height line up on their
// first lines even when one of them wraps.
KTLabel* detailCellsTextLabel(QWidget* parent, const QColor& color, int lines) {
    auto* label = new KTLabel(parent);
    label->setTextFont(KTFont::regular(14));
    label->setTextColor(color);
    label->setNumberOfLines(lines);
    label->setLineSpacing(kDetailCellsLineSpacing);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Follows the phone's width, not the cell's: 1 at 375 points, and 1.104 at 414, where a column of
// 80 becomes 88.
double detailCellsScale() {
    return KTPhoneProfile::current().width / 375.0;
}
} // namespace

// ---- section header

KOMenuDetailSectionHeader::KOMenuDetailSectionHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("menuDetailSectionHeader"));
    KTView::setBackgroundColor(this, Qt::white);
    m_titleLb = new QLabel(this);
    // Without this QLabel guesses the format, and a title that looks like HTML would be drawn as
    // markup.
    m_titleLb->setTextFormat(Qt::PlainText);
    m_titleLb->setObjectName(QStringLiteral("sectionTitle"));
    m_titleLb->setFont(KTFont::medium(18));
    m_titleLb->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_subTitleLabel = new QLabel(this);
    m_subTitleLabel->setTextFormat(Qt::PlainText);
    m_subTitleLabel->setObjectName(QStringLiteral("sectionSubTitle"));
    m_subTitleLabel->setFont(KTFont::font(QStringLiteral("system"), 14));
    m_subTitleLabel->setStyleSheet(QStringLiteral("color: #AFB3C1; background: transparent;"));
}

void KOMenuDetailSectionHeader::setViewModel(const KOMenuDetailSectionViewModel& viewModel) {
    m_titleLb->setText(viewModel.title);
    // An empty subtitle stays empty instead of showing a bare pair of brackets.
    m_subTitleLabel->setText(viewModel.subTitle.isEmpty() ? QString()
                                                          : QStringLiteral("(%1)").arg(viewModel.subTitle));
    // New texts have new widths but do not resize the header, so Qt would send no event of its
    // own.
    resizeEvent(nullptr);
}

// Needs no new layout: empty labels draw nothing, and the next setViewModel measures again.
void KOMenuDetailSectionHeader::clearTexts() {
    m_titleLb->clear();
    m_subTitleLabel->clear();
}

void KOMenuDetailSectionHeader::resizeEvent(QResizeEvent*) {
    // The title stands on the header's bottom, 16 from the left; the subtitle 8 after it,
    // centred on the title's line.
    const QFontMetrics titleFm(m_titleLb->font());
    const QFontMetrics subFm(m_subTitleLabel->font());
    const int titleW = titleFm.horizontalAdvance(m_titleLb->text());
    const int titleH = titleFm.height();
    m_titleLb->setGeometry(16, height() - titleH, titleW, titleH);
    const int subH = subFm.height();
    // With a header 40 high, a title of 72 by 25 and a subtitle 20 high, the title's top is at 15
    // and the subtitle goes to x = 16 + 72 + 8 = 96, y = 15 + 2 = 17.
    m_subTitleLabel->setGeometry(16 + titleW + 8, height() - titleH + (titleH - subH) / 2,
                                 subFm.horizontalAdvance(m_subTitleLabel->text()) + 2, subH);
}

// ---- setting row

KOMenuDetailSettingCell::KOMenuDetailSettingCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    detailCellsWhite(this);
    const int w = KTPhoneProfile::current().width;
    m_cloud = new KTTagCloudView(contentView());
    m_cloud->setObjectName(QStringLiteral("settingTags"));
    // A first size only; resizeEvent moves the tags down to 16 and fits them to the content view.
    m_cloud->setGeometry(16, 0, w - 32, 45);
    m_cloud->setScrollDirection(KTTagCloudView::ScrollDirectionHorizontal);
    m_cloud->setSelectionLimit(1);
    m_cloud->setEnableTagSelection(true);
    m_cloud->setHorizontalSpacing(16);
    KTTagConfig config;
    config.font = KTFont::font(QStringLiteral("system"), 14);
    config.textColor = QColor(0x00, 0x00, 0x00);
    config.selectedTextColor = QColor(0xFF, 0x3F, 0x00);
    config.backgroundColor = QColor(245, 246, 248);
    // A tenth of full opacity: 25.5, rounded to 26.
    config.selectedBackgroundColor = QColor(255, 63, 0, qRound(0.1 * 255));
    config.cornerRadius = 12;
    config.selectedCornerRadius = 12;
    config.minWidth = 70;
    config.maxWidth = 140;
    config.exactHeight = 45;
    config.extraSize = QSize(24, 0);
    m_cloud->setDefaultConfig(config);
    // Runs before the tap takes effect, while selectSettingsIndex still holds the old choice. With
    // 2 chosen, a tap on 4 clears tag 2 here and is let through, then didTapTag stores 4 and
    // reports it; a tap on 2 is refused.
    m_cloud->shouldTapTag = [this](int index, const QString&) {
        // The chosen value cannot be unchosen; another value takes its place.
        if (!m_item || index == m_item->selectSettingsIndex)
            return false;
        m_cloud->setTagSelected(m_item->selectSettingsIndex, false);
        return true;
    };
    // The new choice is stored in m_item, the cell's own copy. The owner of the row has to record
    // it from clickSettingIndex, or it is lost once the cell is given another row.
    m_cloud->didTapTag = [this](int index, const QString&, bool selected) {
        if (!selected || !m_item)
            return;
        m_item->selectSettingsIndex = index;
        if (clickSettingIndex)
            clickSettingIndex(index);
    };
}

// selectSettingsIndex is deliberately no part of the comparison: the same row passed in with a
// different choice keeps the choice shown, and the passed one is ignored.
void KOMenuDetailSettingCell::setViewModel(const KOMenuDetailItemViewModel& item) {
    // The same row asked for again keeps the tags (and the choice shown) it has. A reused cell
    // given another setting row takes that row's values: it must never show another row's tags.
    if (m_item && m_item->row == item.row && m_item->settings == item.settings && m_item->unit == item.unit &&
        m_item->title == item.title)
        return;
    m_item = item;
    // The old tags go first, since addTags would otherwise put the new values after them.
    m_cloud->removeAllTags();
    m_cloud->addTags(item.settings);
    m_cloud->setTagSelected(item.selectSettingsIndex, true);
}

// Each tag is one stop for the keyboard. Before the first setViewModel there are none, and
// focusPart answers -1.
int KOMenuDetailSettingCell::focusPartCount() const {
    return m_item ? m_cloud->tagCount() : 0;
}

int KOMenuDetailSettingCell::focusPart() const {
    return m_item ? m_item->selectSettingsIndex : -1;
}

QRect KOMenuDetailSettingCell::focusPartRect(int part) const {
    const QRect tag = m_cloud->tagRect(part);
    // The tag's rectangle is in the coordinates of the cloud's inner widget. Mapping its corner to
    // the cell takes in how far the tags are scrolled.
    return QRect(m_cloud->widget()->mapTo(this, tag.topLeft()), tag.size());
}

// An index outside the tags is ignored, so the -1 of focusPart may be passed on as it is.
void KOMenuDetailSettingCell::activateFocusPart(int part) {
    if (part < 0 || part >= m_cloud->tagCount())
        return;
    // A value off the row's end comes into sight as it is chosen.
    const QRect tag = m_cloud->tagRect(part);
    // Asks for the tag's centre with half its width and 16 more on either side, so the whole tag
    // comes into view: 35 + 16 = 51 for a tag 70 wide.
    m_cloud->ensureVisible(tag.center().x(), tag.center().y(), tag.width() / 2 + 16, 0);
    // Handed to the cloud as a tap instead of writing the index here, so that the choice is made
    // in one place.
    m_cloud->tapTag(part);
}

void KOMenuDetailSettingCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    m_cloud->setGeometry(16, 16, qMax(0, contentView()->width() - 32), 45);
}

// ---- ingredient row

KOMenuDetailMajorCell::KOMenuDetailMajorCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    detailCellsWhite(this);
    m_leftLabel = detailCellsTextLabel(contentView(), Qt::black, 2);
    m_leftLabel->setObjectName(QStringLiteral("majorNote"));
    m_rightLabel = detailCellsTextLabel(contentView(), Qt::black, 2);
    m_rightLabel->setObjectName(QStringLiteral("majorTitle"));
    // Must follow the creation of both labels, because it places them at once.
    updateLabelConstraint(MajorRowPositionMiddle);
}

// The amount (note) stands on the left and the ingredient (title) on the right.
void KOMenuDetailMajorCell::setViewModel(const KOMenuDetailItemViewModel& item) {
    // A row without a note shows none: keeping a reused cell's old text would pair this
    // ingredient with another one's amount.
    m_leftLabel->setText(item.note);
    m_rightLabel->setText(item.title);
    updateGeometry();
}

// Outer edges of the group get 28 and inner ones 12, so neighbouring rows are 24 apart and a
// single row has 28 on both sides. Labels are placed again at once, which also fits them to texts
// set before the call.
void KOMenuDetailMajorCell::updateLabelConstraint(MajorRowPosition position) {
    switch (position) {
    case MajorRowPositionOnly:
        m_top = 28, m_bottom = 28;
        break;
    case MajorRowPositionFirst:
        m_top = 28, m_bottom = 12;
        break;
    case MajorRowPositionLast:
        m_top = 12, m_bottom = 28;
        break;
    default:
        m_top = 12, m_bottom = 12;
        break;
    }
    resizeEvent(nullptr);
}

// The taller label decides. At 375 points the columns are 80 and 375 - 140 - 16 = 219 wide; in a
// first row, labels 20 and 48 high give 28 + 48 + 12 = 88. These widths must stay those of
// resizeEvent, or wrapped text would not fit the height.
int KOMenuDetailMajorCell::heightForWidth(int width) const {
    const double s = detailCellsScale();
    const int leftH = m_leftLabel->heightForWidth(qRound(80 * s));
    const int rightH = m_rightLabel->heightForWidth(qMax(0, width - qRound(140 * s) - 16));
    return m_top + qMax(leftH, rightH) + m_bottom;
}

void KOMenuDetailMajorCell::resizeEvent(QResizeEvent* event) {
    // The base class gets real events only; the null one from updateLabelConstraint asks just for
    // the placing below.
    if (event)
        KTTableViewCell::resizeEvent(event);
    const double s = detailCellsScale();
    const int w = contentView()->width();
    const int leftW = qRound(80 * s);
    // The title column starts at a scaled distance from the left edge, not after the note, so
    // titles line up from row to row whatever the notes say.
    const int rightX = qRound(140 * s);
    const int rightW = qMax(0, w - rightX - 16);
    m_leftLabel->setGeometry(16, m_top, leftW, m_leftLabel->heightForWidth(leftW));
    m_rightLabel->setGeometry(rightX, m_top, rightW, m_rightLabel->heightForWidth(rightW));
}

// ---- cooking step

KOMenuDetailCookStepCell::KOMenuDetailCookStepCell(QWidget* parent)
    : KTTableViewCell(ReuseIdentifier, parent) {
    detailCellsWhite(this);
    m_titleLb = new QLabel(contentView());
    m_titleLb->setTextFormat(Qt::PlainText);
    m_titleLb->setObjectName(QStringLiteral("stepTitle"));
    m_titleLb->setFont(KTFont::medium(14));
    m_titleLb->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_contentLb = detailCellsTextLabel(contentView(), kDetailCellsGrey, 0);
    m_contentLb->setObjectName(QStringLiteral("stepContent"));
    // Takes back the spacing that the shared helper has just set.
    m_contentLb->setLineSpacing(0);
    m_topImageView = new KTAnimatedImageView(contentView());
    m_topImageView->setObjectName(QStringLiteral("stepPicture"));
    m_topImageView->setContentMode(KTImageView::ScaleAspectFill);
    m_topImageView->setCornerRadius(5);
    KTView::setBackgroundColor(m_topImageView, QColor(230, 230, 230));
}

// A step without a picture gives up both the picture's height and the gap above it, so the row
// closes up under its text. Both values are set in either branch because a reused cell still has
// those of its last step.
void KOMenuDetailCookStepCell::setViewModel(const KOMenuDetailItemViewModel& item) {
    m_titleLb->setText(item.title);
    m_contentLb->setText(item.content);
    if (item.image.isEmpty()) {
        m_topImageViewHeight = 0;
        m_contentLbTop = 0;
        // Drops the last step's picture, so that it is not held by a row that shows none.
        m_topImageView->setPixmap(QPixmap());
        m_topImageView->hide();
    } else {
        m_topImageViewHeight = 190;
        m_contentLbTop = 20;
        m_topImageView->show();
        // A row filled again with the same address keeps the picture it has instead of setting it
        // anew.
        if (m_topImageView->animatedUrl() != QUrl(item.image))
            m_topImageView->setAnimatedUrl(QUrl(item.image));
    }
    updateGeometry();
    resizeEvent(nullptr);
}

// The value is negative because heightForWidth subtracts it: -24 makes the last row 24 higher. It
// moves no part, it only leaves room below them.
void KOMenuDetailCookStepCell::updateBottomConstraint(bool isLast) {
    m_contentLbBottom = isLast ? -24 : 0;
    updateGeometry();
}

// With a title 17 high and a text of 40, a step without a picture takes 20 + 17 + 12 + 40 = 89. A
// picture adds 20 + 190 and makes it 299, and the last step comes to 323.
int KOMenuDetailCookStepCell::heightForWidth(int width) const {
    const int titleH = QFontMetrics(m_titleLb->font()).height();
    const int textH = m_contentLb->heightForWidth(qMax(0, width - 32));
    return 20 + titleH + 12 + textH + m_contentLbTop + m_topImageViewHeight - m_contentLbBottom;
}

void KOMenuDetailCookStepCell::resizeEvent(QResizeEvent* event) {
    if (event)
        KTTableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int titleH = QFontMetrics(m_titleLb->font()).height();
    m_titleLb->setGeometry(16, 20, qMax(0, w - 32), titleH);
    const int textTop = 20 + titleH + 12;
    // Measured at the width the label is given, the same width less 32 that heightForWidth uses;
    // the picture's top depends on this height.
    const int textH = m_contentLb->heightForWidth(qMax(0, w - 32));
    m_contentLb->setGeometry(16, textTop, qMax(0, w - 32), textH);
    m_topImageView->setGeometry(16, textTop + textH + m_contentLbTop, qMax(0, w - 32), m_topImageViewHeight);
}

// ---- plain text row

KOMenuDetailBlankCell::KOMenuDetailBlankCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    detailCellsWhite(this);
    m_contentLb = detailCellsTextLabel(contentView(), kDetailCellsGrey, 0);
    m_contentLb->setObjectName(QStringLiteral("blankText"));
}

// No item means an empty row, not the text left from the row this cell showed before.
void KOMenuDetailBlankCell::setViewModel(const std::optional<KOMenuDetailItemViewModel>& item) {
    if (!item) {
        m_contentLb->setText(QString());
        return;
    }
    // The title, else the content; a row with neither shows nothing.
    m_contentLb->setText(item->title.isEmpty() ? item->content : item->title);
    // Set on each fill, since a reused cell may still have the other colour.
    m_contentLb->setTextColor(item->cellType == MenuDetailCellTypeTools ? QColor(0, 0, 0) : kDetailCellsGrey);
    updateGeometry();
    // The label's height depends on the text, so it is placed again even when the row keeps its
    // size.
    resizeEvent(nullptr);
}

// 12 above the text and 16 below: a text 20 high makes a row of 48. An empty text still leaves the
// margins.
int KOMenuDetailBlankCell::heightForWidth(int width) const {
    return 12 + m_contentLb->heightForWidth(qMax(0, width - 32)) + 16;
}

void KOMenuDetailBlankCell::resizeEvent(QResizeEvent* event) {
    if (event)
        KTTableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    m_contentLb->setGeometry(16, 12, qMax(0, w - 32), m_contentLb->heightForWidth(qMax(0, w - 32)));
}
