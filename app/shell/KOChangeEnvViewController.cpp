/*
 * Lists the server environments in a table and saves the chosen one. viewDidLoad reads the current
 * address and the list, then builds the table and its footer switch. Selecting a row changes only
 * m_currEnvValue and m_currType, which decide the red row; the server is switched when the save
 * button hands both to KOServerEnvironment. The debugging switch in the footer works apart from
 * this and takes effect at once.
 */
#include "shell/KOChangeEnvViewController.h"

#include "session/KOServerEnvironment.h"
#include "shell/KODebugTools.h"
#include "shell/LaunchHelper.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

const QString KOEnvTabelViewCell::ReuseIdentifier = QStringLiteral("KOEnvTabelViewCell");

KOEnvTabelViewCell::KOEnvTabelViewCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    auto* layout = new QVBoxLayout(contentView());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    m_name = new QLabel(contentView());
    m_name->setObjectName(QStringLiteral("envNameLabel"));
    QFont bold = KTFont::font(QStringLiteral("PingFangSC-Semibold"), 17);
    bold.setBold(true);
    m_name->setFont(bold);
    m_value = new QLabel(contentView());
    m_value->setObjectName(QStringLiteral("envValueLabel"));
    m_value->setFont(KTFont::regular(16));
    m_value->setWordWrap(true);
    layout->addWidget(m_name);
    layout->addWidget(m_value);
    setMarked(false);
}

// Sets a colour in both cases, because a reused cell may still be red from the row it showed
// before.
void KOEnvTabelViewCell::setMarked(bool marked) {
    const QString style = marked ? QStringLiteral("color: red;") : QStringLiteral("color: black;");
    m_name->setStyleSheet(style);
    m_value->setStyleSheet(style);
}

KOChangeEnvViewController::KOChangeEnvViewController(QObject* parent) : KOMineBaseController(parent) {}

void KOChangeEnvViewController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavRightTitle(KOLocalized(QStringLiteral("保存")));
    connect(baseNavigationRightItem(), &QAbstractButton::clicked, this, [this]() { clickRightBtn(); });

    m_currEnvValue = KOServerEnvironment::currentServer();
    // Must be filled before the table reloads, since the row count and the cells come from it.
    m_dataSource = KOServerEnvironment::environments();

    m_tableView = new KTTableView(KTTableView::StylePlain, view());
    m_tableView->setObjectName(QStringLiteral("envTableView"));
    m_tableView->setEstimatedRowHeight(60);
    m_tableView->setRowHeight(KTTableView::AutomaticDimension);
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->registerCell(KOEnvTabelViewCell::ReuseIdentifier, []() { return new KOEnvTabelViewCell; });

    // The switch of the debugging aids: the dot, the receive counters and the console dumps.
    auto* footer = new QWidget;
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(16, 16, 16, 16);
    m_debugSwitch = new QCheckBox(KOLocalized(QStringLiteral("调试工具")), footer);
    m_debugSwitch->setObjectName(QStringLiteral("debugToolsSwitch"));
    m_debugSwitch->setFont(KTFont::regular(16));
    // Set before the signal is connected, so showing the stored state does not write it back.
    m_debugSwitch->setChecked(KODebugTools::isEnabled());
    connect(m_debugSwitch, &QCheckBox::toggled, this, [](bool on) { KODebugTools::setSwitchedOn(on); });
    footerLayout->addWidget(m_debugSwitch);
    // The margins take 16 above and 16 below, which leaves 24 of the 56 for the check box.
    footer->setFixedHeight(56);
    m_tableView->setTableFooterView(footer);

    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->reloadData();
    // The table did not exist during any earlier layout pass, so it gets its geometry here.
    viewDidLayoutSubviews();
}

void KOChangeEnvViewController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    // Layout can run before viewDidLoad has created the table.
    if (m_tableView) {
        const int top = barHeight();
        m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
    }
}

int KOChangeEnvViewController::numberOfRows(KTTableView*, int) {
    return int(m_dataSource.size());
}

KTTableViewCell* KOChangeEnvViewController::cellForRow(KTTableView* table, const KTIndexPath& indexPath) {
    // The cast relies on viewDidLoad having registered this identifier with a factory that makes
    // KOEnvTabelViewCell.
    auto* cell =
        static_cast<KOEnvTabelViewCell*>(table->dequeueReusableCell(KOEnvTabelViewCell::ReuseIdentifier));
    // A row outside the list yields an empty map, and so blank labels instead of a failure.
    const QVariantMap row = m_dataSource.value(indexPath.row).toMap();
    cell->envNameLabel()->setText(row.value(QStringLiteral("name")).toString());
    const QString value = row.value(QStringLiteral("value")).toString();
    cell->envValueLabel()->setText(value);
    // Rows are matched by address, not by index, so two environments with the same address would
    // both be marked.
    cell->setMarked(value == m_currEnvValue);
    return cell;
}

void KOChangeEnvViewController::didSelectRow(KTTableView* table, const KTIndexPath& indexPath) {
    const QVariantMap row = m_dataSource.value(indexPath.row).toMap();
    m_currEnvValue = row.value(QStringLiteral("value")).toString();
    // A row without a type clears the one left by an earlier selection; otherwise the new address
    // would be saved with the old type.
    m_currType =
        row.contains(QStringLiteral("type")) ? row.value(QStringLiteral("type")).toString() : QString();
    // Redraws the rows so the red mark moves from the old choice to the new one.
    table->reloadData();
}

// The callback rebuilds the root screen, so this page closes itself only when saveEnvironment
// reports no change.
void KOChangeEnvViewController::clickRightBtn() {
    const bool changed = KOServerEnvironment::saveEnvironment(
        m_currEnvValue, m_currType, []() { LaunchHelper::share()->updateRootViewController(); });
    if (!changed) {
        if (KTNavigationController* nav = navigationController())
            nav->popViewController(true);
    }
}
