/*
 * Builds the list of interface languages and applies the one picked. viewDidLoad fills two
 * parallel lists, shown names and language codes, finds the row of the language in use, then lets
 * the table ask for its cells. A tap only moves the mark, held in m_markedRow, and enables the
 * save button. Nothing is stored until clickRightBtn runs, which writes the code, has the
 * interface rebuilt and sends the choice on. Row, mark and code are tied together by index alone.
 */
#include "mine/KOAppLanguageViewController.h"
#include "widgets/KOPageLook.h"

#include "session/KOLanguageSync.h"
#include "session/KOShellPresenter.h"

#include <KTFont.h>
#include <KTImage.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTUserDefaults.h>

#include <QLabel>
#include <QPushButton>

const QString KOAppLanguageTableViewCell::ReuseIdentifier = QStringLiteral("KOAppLanguageTableViewCell");

KOAppLanguageTableViewCell::KOAppLanguageTableViewCell(QWidget* parent)
    : KOInsetGroupedCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::white);
    m_content = new QLabel(contentView());
    m_content->setObjectName(QStringLiteral("contentLabel"));
    m_content->setFont(KTFont::regular(16));
    m_content->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_mark = new QPushButton(contentView());
    m_mark->setObjectName(QStringLiteral("selectedBtn"));
    // The button only draws the mark. Mouse events pass through it, so a tap on the mark selects
    // the row like a tap beside it.
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mark->setFlat(true);
    m_mark->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_mark->setIconSize(QSize(24, 24));
    m_line = new QWidget(contentView());
    m_line->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
    // A new button has no picture, so the unmarked one is set here rather than waiting for
    // cellForRow.
    setMarked(false);
}

void KOAppLanguageTableViewCell::setMarked(bool marked) {
    m_marked = marked;
    m_mark->setIcon(QIcon(KTImage::named(marked ? QStringLiteral("mine_records_select_s")
                                                : QStringLiteral("mine_records_select_n"),
                                         QSize(24, 24))));
}

// With a content view 343 wide and 70 high, the label runs from x 32 to 263, the 50 by 50 mark
// sits at (269, 10) and the line is 279 wide at y 69. A change to the mark's size or margin has to
// keep the label's 80 in step, or the two overlap.
void KOAppLanguageTableViewCell::resizeEvent(QResizeEvent* event) {
    KOInsetGroupedCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    m_content->setGeometry(32, 0, w - 32 - 80, h);
    m_mark->setGeometry(w - 24 - 50, (h - 50) / 2, 50, 50);
    m_line->setGeometry(32, h - 1, w - 64, 1);
}

KOAppLanguageViewController::KOAppLanguageViewController(QObject* parent) : KOMineBaseController(parent) {}

// The model is made on the first call and owned by the page, so the returned pointer must not be
// deleted or kept longer than the page.
KOLanguageViewModel* KOAppLanguageViewController::viewModel() {
    if (!m_viewModel)
        m_viewModel = std::make_unique<KOLanguageViewModel>();
    return m_viewModel.get();
}

void KOAppLanguageViewController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(KOLocalized(QStringLiteral("语言设置")));
    setBaseNavRightTitle(KOLocalized(QStringLiteral("昵称保存")));
    KOBarButton* right = baseNavigationRightItem();
    right->setTitleFont(KTFont::regular(14));
    right->setTitleColorForState(QColor(0xFF, 0x3F, 0x00), KOBarButton::StateNormal);
    right->setTitleColorForState(QColor(0xAF, 0xB3, 0xC1), KOBarButton::StateDisabled);
    // Saving stays off until didSelectRow has moved the mark at least once.
    right->setEnabled(false);
    connect(right, &QAbstractButton::clicked, this, [this]() { clickRightBtn(); });
    KOFillBackground(baseNavigationBar(), QColor(0xF5, 0xF6, 0xF8));
    KOFillBackground(view(), QColor(0xF5, 0xF6, 0xF8));

    // Each language is named in itself, whatever the interface language.
    m_titles = {QStringLiteral("简体中文"), QStringLiteral("繁體中文"), QStringLiteral("English"),
                QStringLiteral("Español")};
    // Same order as m_titles: row 2 shows English and saves en_US. A new language needs its name
    // and its code at the same place in both lists.
    m_languages = {QStringLiteral("zh_CN"), QStringLiteral("zh_TW"), QStringLiteral("en_US"),
                   QStringLiteral("es_US")};
    // indexOf gives -1 for a language that is not listed, and the lower bound of 0 then puts the
    // mark on the first row.
    m_selectedIndex = std::max<qsizetype>(0, m_languages.indexOf(KTLocalization::currentLanguage()));
    m_markedRow = -1;

    m_tableView = new KTTableView(KTTableView::StylePlain, view());
    m_tableView->setObjectName(QStringLiteral("languageTable"));
    m_tableView->setBackgroundColor(QColor(0xF5, 0xF6, 0xF8));
    m_tableView->setSeparatorHidden(true);
    m_tableView->registerCell(KOAppLanguageTableViewCell::ReuseIdentifier,
                              []() { return new KOAppLanguageTableViewCell; });
    // Both lists are filled by now, which matters because the table takes its row count and texts
    // from them.
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->reloadData();
    viewDidLayoutSubviews();
}

void KOAppLanguageViewController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    if (m_tableView) {
        const int top = barHeight();
        m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
    }
}

// Cells are reused, so whatever depends on the row is set again on each call, or a cell would
// still show the state of its former row.
KTTableViewCell* KOAppLanguageViewController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    auto* cell = static_cast<KOAppLanguageTableViewCell*>(
        table->dequeueReusableCell(KOAppLanguageTableViewCell::ReuseIdentifier));
    const int row = indexPath.row;
    const int rows = int(m_titles.size());
    cell->contentLabel()->setText(m_titles.value(row));
    cell->setLeftRightMagin(16);
    cell->setLayerCornerRadius(12);
    cell->lineView()->setVisible(row != rows - 1);
    cell->selectedBtn()->setProperty("tag", row);
    // Before a tap m_markedRow is -1 and the language in use carries the mark; after a tap on row
    // 3 it is row 3. didSelectRow works out the marked row the same way, and the two must agree.
    const int marked = m_markedRow >= 0 ? m_markedRow : m_selectedIndex;
    cell->setMarked(row == marked);
    // The list is drawn as one card: of four rows, row 0 rounds the top, row 3 the bottom, and
    // rows 1 and 2 neither.
    cell->setCellCornerType(row == 0          ? CellCornerTypeTop
                            : row == rows - 1 ? CellCornerTypeBottom
                                              : CellCornerTypeNone);
    cell->update();
    return cell;
}

void KOAppLanguageViewController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    table->deselectRow(indexPath, false);
    const int marked = m_markedRow >= 0 ? m_markedRow : m_selectedIndex;
    if (indexPath.row == marked)
        return;
    m_markedRow = indexPath.row;
    baseNavigationRightItem()->setEnabled(true);
    // Reloading takes the mark off the old row as well as putting it on the new one.
    table->reloadData();
}

void KOAppLanguageViewController::clickRightBtn() {
    if (m_markedRow < 0)
        return;
    const QString chosen = m_languages.value(m_markedRow);
    const QString current = KTLocalization::currentLanguage();
    // Reached when the mark was moved away and back, say from row 0 to 2 and to 0 again: the
    // button is enabled but nothing has changed, so the page just closes without a rebuild or a
    // request.
    if (chosen == current) {
        if (KTNavigationController* nav = navigationController())
            nav->popViewController(true);
        return;
    }
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), chosen);
    // From here on only the local chosen is used, not a member, because the page may be gone once
    // the interface is rebuilt.
    KOShellPresenter::shared().updateAPPLanguage();
    // The rebuild above takes this page away; the request is not tied to it. A change that gets
    // no answer now is sent again later.
    KOLanguageSync::shared().syncLanguage(chosen);
}
