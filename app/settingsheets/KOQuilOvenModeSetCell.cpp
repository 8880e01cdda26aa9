/*
 * Fills one row of an oven settings table from its view models. setViewModel() and setMoreType()
 * both end in reconfigure(), which either draws a plain setting with icon, title and value text,
 * or, for a setting of type ModeSetTypeProbeTemp, looks up one extra and hands it to
 * setMoreViewModel(). There the row subscribes to the extra, so that its controls follow later
 * changes. Value text is cut into styled runs by configAttributeString() and turned into rich text
 * by toHtml(). A tap on the switch travels back to the view models through switchAction().
 */
#include "settingsheets/KOQuilOvenModeSetCell.h"

#include <KTImage.h>
#include <KTKeyboard.h>

#include <KTFont.h>
#include <KTLocalization.h>

#include <QLabel>
#include <QPainterPath>

namespace {
const QColor kUnitColor(175, 179, 193);

QFont rubik(double size) {
    return KTFont::font(QStringLiteral("Rubik-Regular"), size);
}
} // namespace

KOQuilOvenModeSetCell::KOQuilOvenModeSetCell(const QString& reuseIdentifier, QWidget* parent)
    : KOInsetGroupedCell(reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::white);
    setLeftRightMagin(16);
    setCornerRadius(10);
    m_iconView = new QLabel(contentView());
    m_iconView->setScaledContents(true);
    m_nameLab = new QLabel(contentView());
    m_nameLab->setFont(KTFont::regular(16));
    m_nameLab->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    m_detailLab = new QLabel(contentView());
    m_detailLab->setTextFormat(Qt::RichText);
    m_detailLab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_detailLab->setStyleSheet(QStringLiteral("background: transparent;"));
    m_moreImgView = new QLabel(contentView());
    m_moreImgView->setScaledContents(true);
    m_moreImgView->setPixmap(KTImage::named(QStringLiteral("mode_icon_list_arrow_s_new"), QSize(32, 32)));
    m_separatorView = new QWidget(contentView());
    m_separatorView->setAutoFillBackground(true);
    // The member's default colour is in no palette yet; this call puts it there, and the automatic
    // background fill then paints the line with it.
    setCellSeparatorColor(m_separatorColor);
    // The switch is drawn at 80 % of its size.
    m_switchBtn = new KOQuilSwitch(contentView());
    m_switchBtn->setObjectName(QStringLiteral("modeSetSwitch"));
    // clicked comes only from a user's press, not from setChecked(), so the subscriptions may set
    // the switch without running switchAction() again.
    connect(m_switchBtn, &QAbstractButton::clicked, this, [this]() { switchAction(); });
    // Presses on these pass through to the row beneath. The switch is left out because it must
    // receive its own clicks.
    for (QWidget* w :
         {static_cast<QWidget*>(m_iconView), static_cast<QWidget*>(m_nameLab),
          static_cast<QWidget*>(m_detailLab), static_cast<QWidget*>(m_moreImgView), m_separatorView})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no setting yet this hides the labels and controls, so an unbound row does not show the
    // arrow loaded above.
    reconfigure();
}

// Null is allowed and blanks the row. The setting's value is read once here and not followed, so a
// value changed later needs another call to appear.
void KOQuilOvenModeSetCell::setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel) {
    m_viewModel = viewModel;
    reconfigure();
}

// Read only while the setting is of type ModeSetTypeProbeTemp. It may be set before or after the
// view model, since either setter redoes the whole row.
void KOQuilOvenModeSetCell::setMoreType(std::optional<uint> moreType) {
    m_moreType = moreType;
    reconfigure();
}

void KOQuilOvenModeSetCell::setCellCornerType(unsigned type) {
    KOInsetGroupedCell::setCellCornerType(type);
    // The last row of a group has no line under it.
    m_separatorView->setVisible(type != 2 && type != 3);
}

void KOQuilOvenModeSetCell::setCellSeparatorColor(const QColor& color) {
    m_separatorColor = color;
    QPalette p = m_separatorView->palette();
    p.setColor(QPalette::Window, color);
    m_separatorView->setPalette(p);
}

void KOQuilOvenModeSetCell::setIcon(const QString& name) {
    m_iconName = name;
    m_iconView->setPixmap(name.isEmpty() ? QPixmap() : KTImage::named(name, QSize(70, 70)));
}

void KOQuilOvenModeSetCell::showDetail(const QList<KOQuilTextRun>& runs) {
    m_detailLab->setText(toHtml(runs));
}

void KOQuilOvenModeSetCell::reconfigure() {
    const bool hasSetting = bool(m_viewModel);
    // Everything is shown first and the branches below hide what does not apply. A row that last
    // showed a switch has its value label hidden, and would keep it hidden for a plain setting
    // without this.
    for (QWidget* w : {static_cast<QWidget*>(m_iconView), static_cast<QWidget*>(m_nameLab),
                       static_cast<QWidget*>(m_detailLab), static_cast<QWidget*>(m_switchBtn),
                       static_cast<QWidget*>(m_moreImgView)})
        w->setVisible(hasSetting);
    if (!hasSetting) {
        // Also ends the subscriptions to the old extra, whose next change could otherwise bring
        // hidden controls back.
        setMoreViewModel(nullptr);
        return;
    }
    // This setting carries the extras, and the row stands for just one of them, picked by
    // m_moreType. Name, icon and layout are then set in setMoreViewModel().
    if (m_viewModel->type() == ModeSetTypeProbeTemp) {
        setMoreViewModel(m_moreType ? m_viewModel->getMoreSetViewModelbyMoreSetType(*m_moreType) : nullptr);
        return;
    }
    // A plain setting has no extra, so one left from an earlier binding is let go before the row
    // is filled.
    setMoreViewModel(nullptr);
    m_switchBtn->hide();
    m_moreImgView->hide();
    m_nameLab->setText(m_viewModel->modeSetTitle());
    switch (m_viewModel->type()) {
    case ModeSetTypeTempGear:
    case ModeSetTypePowerGear:
    case ModeSetTypeTemperature:
        setIcon(QStringLiteral("common_icon_temperature_s_new"));
        break;
    case ModeSetTypeTime:
        setIcon(QStringLiteral("common_icon_time_s_new"));
        break;
    default:
        // Other types have no icon; the empty name also clears the picture of the previous
        // setting.
        setIcon(QString());
    }
    showDetail(getDetailAttributedString());
    layoutContent();
}

void KOQuilOvenModeSetCell::setMoreViewModel(const KOQuilOvenFunMoreSetViewModelPtr& extra) {
    // Must come before the new extra is taken: a handler still tied to the old one would go on
    // setting this row's switch.
    m_extraBag.disposeAll();
    m_moreViewModel = extra;
    if (!extra) {
        // The row may have been a switch row before, so the keyboard control registered for it is
        // withdrawn.
        KTKeyboard::setRowControl(this, nullptr);
        m_switchBtn->hide();
        m_moreImgView->hide();
        m_switchBtn->setChecked(false);
        return;
    }
    m_switchBtn->setChecked(extra->enable());
    m_nameLab->setText(extra->moreSetName());
    setIcon(KTFormat::string(QStringLiteral("%@_s_new"), {extra->moreSetImg()}));
    const bool probe = extra->moreType() == MoreSetTypeProbe;
    // A switch row (preheat, rotisserie) is one stop whose keys toggle the switch.
    KTKeyboard::setRowControl(this, probe ? nullptr : m_switchBtn);
    if (probe) {
        m_switchBtn->hide();
        showDetail(getDetailAttributedString());
    } else {
        m_detailLab->hide();
        m_switchBtn->show();
        m_moreImgView->hide();
    }
    // The switch follows the extra, and so does the probe row: its target shows only while the
    // probe is on and the arrow only while it is off, however the probe was switched (rotation
    // turned on switches it off), so the row never shows a target the start would not send.
    QPointer<KOQuilOvenModeSetCell> weakSelf(this);
    // The handlers are given to the extra's own observables, so they hold it weakly and do not
    // prolong its life themselves.
    std::weak_ptr<KOQuilOvenFunMoreSetViewModel> weakExtra = extra;
    m_extraBag += extra->enableObservable().subscribe(
        [weakSelf, weakExtra, probe](bool on) {
            auto e = weakExtra.lock();
            if (!weakSelf || !e)
                return;
            weakSelf->m_switchBtn->setChecked(on);
            if (!probe)
                return;
            weakSelf->m_detailLab->setVisible(on && e->showDetail());
            weakSelf->m_moreImgView->setVisible(!on);
        },
        this);
    m_extraBag += extra->showDetailObservable().subscribe(
        [weakSelf, weakExtra](bool detail) {
            auto e = weakExtra.lock();
            // Takes the other flag from the extra itself, so whichever of the two changes last,
            // the value shows only when both are set.
            if (weakSelf && e)
                weakSelf->m_detailLab->setVisible(e->enable() && detail);
        },
        this);
    layoutContent();
}

// Builds the text from the setting's current value, which for the two gear types is a gear id to
// be looked up first. An id without a matching pair gives an empty text and so an empty list.
QList<KOQuilTextRun> KOQuilOvenModeSetCell::getDetailAttributedString() const {
    if (!m_viewModel)
        return {};
    const auto& set = *m_viewModel;
    // Any unit other than "C", an empty one included, reads as Fahrenheit.
    const QString degree = set.tempUnit() == QLatin1String("C") ? QStringLiteral("°C") : QStringLiteral("°F");
    const qint64 owner = KOQuilText::integerValue(set.ownModelId());
    switch (set.type()) {
    case ModeSetTypeTempGear: {
        const auto pair = set.getGearTempViewModelWithGearId(set.currentValue());
        return configAttributeString(pair ? pair->name() : QString(), {},
                                     KTFont::font(QStringLiteral("PingFangTC-Medium"), 21), QFont());
    }
    case ModeSetTypePowerGear: {
        const auto pair = set.getGearTempViewModelWithGearId(set.currentValue());
        // For owner id 7 the gear's name is shown; for other owners the gear id itself, in the
        // large digit font.
        if (owner == 7)
            return configAttributeString(pair ? pair->name() : QString(), {},
                                         KTFont::font(QStringLiteral("PingFangTC-Medium"), 21), QFont());
        return configAttributeString(pair ? pair->gear() : QString(), {}, rubik(32), QFont());
    }
    case ModeSetTypeTemperature:
    case ModeSetTypeProbeTemp:
        // Both units are passed although the text holds one of them; the one that is not found is
        // simply skipped.
        return configAttributeString(KTFormat::string(QStringLiteral("%@%@"), {set.currentValue(), degree}),
                                     {QStringLiteral("°C"), QStringLiteral("°F")}, rubik(32), rubik(16));
    case ModeSetTypeTime: {
        // Whole hours and the remaining whole minutes: 5400 seconds give 1 and 30, shown as 01 and
        // 30. Seconds left over are dropped.
        const qint64 seconds = KOQuilText::integerValue(set.currentValue());
        const QString h = KOLocalized(QStringLiteral("时"));
        const QString m = KOLocalized(QStringLiteral("分"));
        return configAttributeString(
            KTFormat::string(QStringLiteral("%02d%@%02d%@"), {seconds / 3600, h, (seconds % 3600) / 60, m}),
            {h, m}, rubik(32), KTFont::regular(14));
    }
    default:
        return {};
    }
}

// Splits a text into value and unit runs without changing its visible characters. With the units 时
// and 分, "01时30分" has marks at 2 and 5 and becomes 01, spacer, 时, spacer, 30, spacer, 分. A text in
// which no unit is found stays one value run.
QList<KOQuilTextRun> KOQuilOvenModeSetCell::configAttributeString(const QString& text,
                                                                  const QStringList& units, const QFont& font,
                                                                  const QFont& unitFont) {
    if (text.isEmpty())
        return {};
    // Mark every unit's first occurrence, then cut the text into value and unit runs with a
    // spacer before each unit and after every unit but the last of the list.
    struct Mark {
        qsizetype at;
        qsizetype length;
        bool trailingSpacer;
    };
    QList<Mark> marks;
    for (qsizetype i = 0; i < units.size(); ++i) {
        // An empty unit would be found at position 0 and add a spacer and an empty run there, so
        // it counts as not found.
        const qsizetype at = units.at(i).isEmpty() ? -1 : text.indexOf(units.at(i));
        if (at < 0)
            continue;
        marks.append({at, units.at(i).size(), i != units.size() - 1});
    }
    // The units come in list order, but the cutting below moves only forward through the text, so
    // the marks must be in text order.
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.at < b.at; });
    QFont spacerFont;
    spacerFont.setPointSizeF(10);
    // The underscore takes up width but is drawn transparent. plainText() recognises spacers by
    // this zero alpha, so a visible run must not use it.
    const KOQuilTextRun spacer{QStringLiteral("_"), spacerFont, Qt::transparent};
    QList<KOQuilTextRun> runs;
    qsizetype pos = 0;
    for (const Mark& mark : marks) {
        if (mark.at < pos)
            continue; // overlapping units: the first one found keeps its place
        if (mark.at > pos)
            runs.append({text.mid(pos, mark.at - pos), font, Qt::black});
        runs.append(spacer);
        runs.append({text.mid(mark.at, mark.length), unitFont, kUnitColor});
        if (mark.trailingSpacer)
            runs.append(spacer);
        pos = mark.at + mark.length;
    }
    if (pos < text.size())
        runs.append({text.mid(pos), font, Qt::black});
    return runs;
}

// Gives back the text as the user reads it: the spacers' underscores are left out.
QString KOQuilOvenModeSetCell::plainText(const QList<KOQuilTextRun>& runs) {
    QString out;
    for (const auto& run : runs)
        if (run.color.alpha() != 0)
            out += run.text;
    return out;
}

QString KOQuilOvenModeSetCell::toHtml(const QList<KOQuilTextRun>& runs) {
    QString html;
    for (const auto& run : runs) {
        // A font sized in pixels reports a point size of -1, hence the fallback; either number is
        // written as px. The text is escaped, and filled in last so that a percent sign followed
        // by a digit in it is not taken for a place marker.
        html += QStringLiteral(
                    "<span style=\"font-family:'%1'; font-size:%2px; color:rgba(%3,%4,%5,%6);\">%7</span>")
                    .arg(run.font.family())
                    .arg(run.font.pointSizeF() > 0 ? run.font.pointSizeF() : run.font.pixelSize())
                    .arg(run.color.red())
                    .arg(run.color.green())
                    .arg(run.color.blue())
                    .arg(run.color.alpha())
                    .arg(run.text.toHtmlEscaped());
    }
    return html;
}

void KOQuilOvenModeSetCell::switchAction() {
    // Only switch extras are handled; the probe's row shows no switch.
    if (!m_viewModel || m_viewModel->type() != ModeSetTypeProbeTemp || !m_moreViewModel ||
        m_moreViewModel->moreType() == MoreSetTypeProbe)
        return;
    // The button has already toggled when clicked arrives, so isChecked() is the state the user
    // wants.
    m_moreViewModel->updateMoreSetIsEnable(m_switchBtn->isChecked());
    // A refused switch snaps back to the extra's state.
    m_switchBtn->setChecked(m_moreViewModel->enable());
    // Comes after the update because the check looks at which extras are on. Turning on one of a
    // conflicting pair switches the other off, and the other's row learns of it through its own
    // subscription.
    m_viewModel->checkMoreSetViewModelMutex(m_moreViewModel);
    KOQuilOvenModeSetViewModel::showShockByCallView(this);
}

void KOQuilOvenModeSetCell::resizeEvent(QResizeEvent* event) {
    KOInsetGroupedCell::resizeEvent(event);
    layoutContent();
}

// Places everything from the content view's current size, so it runs again on each resize and
// after the name changes.
void KOQuilOvenModeSetCell::layoutContent() {
    const QRect r = contentView()->rect();
    const int cy = r.height() / 2;
    m_iconView->setGeometry(32, cy - 17, 35, 35);
    const int nameLeft = 32 + 35 + 16;
    m_nameLab->adjustSize();
    m_nameLab->setGeometry(nameLeft, cy - 15, qMax(m_nameLab->width(), 120), 30);
    // The value starts 30 left of the middle, but at least 60 past the name's left edge. At a
    // width of 400 that is max(143, 170) = 170, leaving 198 for the value; below 346 the 143 takes
    // over.
    const int detailLeft = qMax(nameLeft + 60, r.width() / 2 - 30);
    m_detailLab->setGeometry(detailLeft, cy - 25, r.width() - 32 - detailLeft, 50);
    const QSize sw(41, 25); // 80 % of the switch
    m_switchBtn->setGeometry(r.width() - 48 - sw.width(), cy - sw.height() / 2, sw.width(), sw.height());
    // The arrow's right edge and the separator's end both lie 31 from the right side.
    m_moreImgView->setGeometry(r.width() - 31 - 16, cy - 8, 16, 16);
    m_separatorView->setGeometry(32, r.height() - 1, r.width() - 32 - 31, 1);
}
