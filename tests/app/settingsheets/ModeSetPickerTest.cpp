// The setting picker of the value sheets: which rows each kind of setting offers (ranges off the
// step grid, slow cooking's gears, the minutes of each hour), what a turn writes, and how the
// rows and units are dressed.
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "settingsheets/KOPopupSettingView.h"
#include "widgets/KOPickerWheel.h"

#include <KTFont.h>
#include <KTLabel.h>
#include <KTManualScheduler.h>

#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

KOQuilOvenModeSetViewModelPtr pickerSetting(QVariantMap m) {
    QVariantMap base{{"type", "2"},           {"ownModelId", "9"}, {"tempUnit", "C"},
                     {"minValue", "30"},      {"maxValue", "450"}, {"minRealValue", "40"},
                     {"maxRealValue", "230"}, {"unitValue", "5"},  {"defaultValue", "180"},
                     {"canControlled", "1"}};
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        base.insert(it.key(), it.value());
    return std::make_shared<KOQuilOvenModeSetViewModel>(KOQuilOvenFunSetModel::fromVariant(base));
}

QStringList leftValues(const KOModeSetPickerView& picker) {
    QStringList values;
    for (int row = 0; row < picker.numberOfRows(true); ++row)
        values << picker.valueOfLeftRow(row);
    return values;
}

class PickerLog {
public:
    PickerLog() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { s_lines << m; });
    }
    ~PickerLog() { qInstallMessageHandler(m_previous); }
    int count(const QString& text) const {
        int n = 0;
        for (const QString& line : s_lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    static inline QStringList s_lines;

private:
    QtMessageHandler m_previous = nullptr;
};

const QString kPickerWarning = QStringLiteral("数据不能被步进整除");

// Ranges on and off the step grid: both ends are always rows, every multiple of the step
// between them is a row, and no row lies outside the range.
TEST(ModeSetPickerTest, RowsRunOnTheStepGridBetweenBothEnds) {
    struct Case {
        const char* min;
        const char* max;
        const char* cur;
        int rows;
        QStringList head;
        QStringList tail;
        bool warned;
        int selected;
    } cases[] = {
        {"40", "230", "180", 39, {"40", "45", "50"}, {"220", "225", "230"}, false, 28},
        {"32", "450", "450", 85, {"32", "35", "40"}, {"440", "445", "450"}, true, 84},
        {"30", "452", "200", 86, {"30", "35", "40"}, {"445", "450", "452"}, true, 34},
        {"32", "454", "32", 86, {"32", "35", "40"}, {"445", "450", "454"}, true, 0},
        {"32", "452", "35", 86, {"32", "35", "40"}, {"445", "450", "452"}, false, 1},
        {"230", "230", "230", 1, {"230"}, {"230"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1..%2").arg(c.min, c.max).toStdString());
        PickerLog log;
        auto set = pickerSetting({{"minRealValue", c.min}, {"maxRealValue", c.max}, {"defaultValue", c.cur}});
        KOModeSetPickerView picker;
        picker.setViewModel(set);
        picker.reloadData();
        EXPECT_EQ(log.count(kPickerWarning) > 0, c.warned);
        const QStringList values = leftValues(picker);
        ASSERT_EQ(values.size(), c.rows);
        EXPECT_EQ(values.mid(0, c.head.size()), c.head);
        EXPECT_EQ(values.mid(values.size() - c.tail.size()), c.tail);
        for (const QString& v : values) {
            EXPECT_GE(v.toInt(), QString::fromLatin1(c.min).toInt());
            EXPECT_LE(v.toInt(), QString::fromLatin1(c.max).toInt());
        }
        EXPECT_EQ(picker.selectedIndexLeft(), c.selected);
        EXPECT_EQ(picker.pickerViewLeft()->rows().size(), c.rows);
        EXPECT_EQ(picker.pickerViewLeft()->selectedRow(), c.selected);
        // The last row writes the range's top exactly.
        picker.didSelectRow(true, c.rows - 1);
        EXPECT_EQ(set->currentValue(), QString::fromLatin1(c.max));
    }
    // The warning is a line per count of the rows, not one per setting.
    PickerLog log;
    KOModeSetPickerView picker;
    picker.setViewModel(pickerSetting({{"minRealValue", "32"}, {"maxRealValue", "450"}}));
    const int afterAssign = log.count(kPickerWarning);
    picker.reloadData();
    EXPECT_EQ(log.count(kPickerWarning), afterAssign + 1);
}

// Gear settings: slow cooking offers its high gear first; other modes keep the table order.
// A power gear shows names for broil and numbers for toast, each selected in its own colour.
TEST(ModeSetPickerTest, GearRowsFollowTheModesRules) {
    const QVariantList pairs{QVariantMap{{"gear", "1"}, {"name", "低"}, {"temp", "90"}},
                             QVariantMap{{"gear", "2"}, {"name", "高"}, {"temp", "120"}}};
    const QVariantList presets{QVariantMap{{"gearId", "1"}, {"gearName", "低"}},
                               QVariantMap{{"gearId", "2"}, {"gearName", "高"}}};
    struct Case {
        const char* mode;
        const char* cur;
        QStringList texts;
        int selected;
        int pick;
        const char* written;
    } cases[] = {
        {"2", "1", {"高", "低"}, 1, 0, "2"},
        {"2", "2", {"高", "低"}, 0, 1, "1"},
        {"9", "1", {"低", "高"}, 0, 1, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " current " + c.cur);
        auto set = pickerSetting({{"type", "0"},
                                  {"ownModelId", c.mode},
                                  {"minRealValue", "1"},
                                  {"maxRealValue", "2"},
                                  {"unitValue", "1"},
                                  {"defaultValue", c.cur},
                                  {"gearTemp", pairs},
                                  {"gearTime", presets}});
        KOModeSetPickerView picker;
        picker.setViewModel(set);
        EXPECT_EQ(picker.pickerViewLeft()->rows(), c.texts);
        EXPECT_EQ(picker.selectedIndexLeft(), c.selected);
        picker.didSelectRow(true, c.pick);
        EXPECT_EQ(set->currentValue(), QString::fromLatin1(c.written));
        ASSERT_TRUE(set->curGearSelectViewModel());
        EXPECT_EQ(set->curGearSelectViewModel()->gearId(), QString::fromLatin1(c.written));
    }

    const QVariantList powers{QVariantMap{{"gear", "1"}, {"name", "低"}, {"temp", "200"}},
                              QVariantMap{{"gear", "2"}, {"name", "中"}, {"temp", "230"}},
                              QVariantMap{{"gear", "3"}, {"name", "高"}, {"temp", "260"}}};
    KOModeSetPickerView picker;
    picker.setViewModel(pickerSetting({{"type", "1"},
                                       {"ownModelId", "7"},
                                       {"minRealValue", "1"},
                                       {"maxRealValue", "3"},
                                       {"unitValue", "1"},
                                       {"defaultValue", "3"},
                                       {"gearTemp", powers}}));
    EXPECT_EQ(picker.pickerViewLeft()->rows(), (QStringList{"低", "中", "高"}));
    EXPECT_EQ(picker.getDetailAttributedString(true, 2).attributesAt(0).color, QColor(0xFF, 0x3F, 0x00));
    EXPECT_EQ(picker.getDetailAttributedString(true, 0).attributesAt(0).color, QColor(0xAF, 0xB3, 0xC1));
    EXPECT_FALSE(picker.pickerViewLeftUnit()->isHidden());
    EXPECT_TRUE(picker.pickerViewLeftUnit()->attributedText().isEmpty());

    picker.setViewModel(pickerSetting({{"type", "1"},
                                       {"ownModelId", "11"},
                                       {"minRealValue", "1"},
                                       {"maxRealValue", "3"},
                                       {"unitValue", "1"},
                                       {"defaultValue", "2"},
                                       {"gearTemp", powers}}));
    EXPECT_EQ(picker.pickerViewLeft()->rows(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(picker.getDetailAttributedString(true, 1).attributesAt(0).color, QColor(0xFF, 0x00, 0x00));
    // Toast shows no unit at all.
    EXPECT_TRUE(picker.pickerViewLeftUnit()->isHidden());
    EXPECT_TRUE(picker.pickerViewRightUnit()->isHidden());
}

// The minutes wheel follows the chosen hour: the first hour starts at the minimum, the last
// ends at the maximum, and a turn of the hours keeps the minute where that hour has it.
TEST(ModeSetPickerTest, MinutesFollowTheChosenHour) {
    auto set = pickerSetting({{"type", "3"},
                              {"minRealValue", "60"},
                              {"maxRealValue", "9000"},
                              {"unitValue", "60"},
                              {"defaultValue", "1200"}});
    KOModeSetPickerView picker;
    picker.setViewModel(set);
    EXPECT_FALSE(picker.pickerViewRight()->isHidden());
    EXPECT_EQ(picker.pickerViewLeft()->rows(), (QStringList{"00", "01", "02"}));
    struct Hour {
        int row;
        int minutes;
        QString first;
        QString last;
    } hours[] = {{0, 59, "01", "59"}, {1, 60, "00", "59"}, {2, 31, "00", "30"}};
    for (const Hour& h : hours) {
        picker.setSelectedIndexLeft(h.row);
        const QStringList minutes = picker.pickerViewRight()->rows();
        ASSERT_EQ(minutes.size(), h.minutes) << h.row;
        EXPECT_EQ(minutes.first(), h.first);
        EXPECT_EQ(minutes.last(), h.last);
    }

    // Turns of the hours wheel, each from a fresh 00 h 20 min or 01 h 45 min.
    struct Turn {
        const char* from;
        int hour;
        const char* written;
    } turns[] = {
        {"1200", 1, "4800"}, // 00:20 -> 01:20
        {"6300", 2, "7200"}, // 01:45 -> 02:00 (hour 02 ends at 30 min)
        {"6300", 0, "2700"}, // 01:45 -> 00:45
        {"4800", 0, "1200"}, // 01:20 -> 00:20
        {"5400", 2, "9000"}, // 01:30 -> 02:30
    };
    for (const Turn& t : turns) {
        auto edited = pickerSetting({{"type", "3"},
                                     {"minRealValue", "60"},
                                     {"maxRealValue", "9000"},
                                     {"unitValue", "60"},
                                     {"defaultValue", t.from}});
        picker.setViewModel(edited);
        picker.didSelectRow(true, t.hour);
        EXPECT_EQ(edited->currentValue(), QString::fromLatin1(t.written)) << t.from << " to hour " << t.hour;
    }

    // A minute turn on the first hour counts from the minimum.
    auto first = pickerSetting({{"type", "3"},
                                {"minRealValue", "60"},
                                {"maxRealValue", "9000"},
                                {"unitValue", "60"},
                                {"defaultValue", "600"}});
    picker.setViewModel(first);
    EXPECT_EQ(picker.selectedIndexRight(), 9); // 10 min is the tenth row, 01 being the first
    picker.didSelectRow(false, 0);
    EXPECT_EQ(first->currentValue(), QStringLiteral("60"));

    // Under an hour: one hour row, minutes from the minimum to the maximum.
    picker.setViewModel(pickerSetting({{"type", "3"},
                                       {"minRealValue", "300"},
                                       {"maxRealValue", "1800"},
                                       {"unitValue", "60"},
                                       {"defaultValue", "600"}}));
    EXPECT_EQ(picker.pickerViewLeft()->rows(), QStringList{"00"});
    EXPECT_EQ(picker.pickerViewRight()->rows().size(), 26);
    EXPECT_EQ(picker.pickerViewRight()->rows().first(), QStringLiteral("05"));
    EXPECT_EQ(picker.pickerViewRight()->rows().last(), QStringLiteral("30"));

    // A range that starts hours in (slow cooking's 4 to 10 hours) starts its hours wheel there.
    auto slow = pickerSetting({{"type", "3"},
                               {"ownModelId", "2"},
                               {"minRealValue", "14400"},
                               {"maxRealValue", "36000"},
                               {"unitValue", "60"},
                               {"defaultValue", "21600"}});
    picker.setViewModel(slow);
    EXPECT_EQ(picker.pickerViewLeft()->rows().first(), QStringLiteral("04"));
    EXPECT_EQ(picker.pickerViewLeft()->rows().last(), QStringLiteral("10"));
    EXPECT_EQ(picker.selectedIndexLeft(), 2);
    picker.didSelectRow(false, 30);
    EXPECT_EQ(slow->currentValue(), QStringLiteral("23400"));
    picker.didSelectRow(true, 6);
    EXPECT_EQ(slow->currentValue(), QStringLiteral("36000"));
}

// An oven temperature between two steps (174 °C, 347 °F on a wheel of fives) is a row of its own
// between its neighbours, and the wheel opens on it: the number the user meets is the oven's. It
// stays a row after a turn away, so the user can come back to it. A time off the minute opens on
// the nearer minute (a tie on the later one), the minutes wheel having no row for seconds.
TEST(ModeSetPickerTest, ATemperatureOffTheStepsIsARowOfItsOwnAndATimeOpensOnTheNearerMinute) {
    struct Case {
        const char* type;
        const char* unit;
        const char* min;
        const char* max;
        const char* step;
        const char* cur;
        const char* shown;
        QStringList wheels; // the left wheel's selected row with the rows beside it; the right's row
    } cases[] = {
        {"2", "C", "40", "230", "5", "174", "174", {"170", "174", "175"}},
        {"2", "C", "40", "230", "5", "172", "172", {"170", "172", "175"}},
        {"2", "F", "210", "445", "5", "347", "347", {"345", "347", "350"}},
        {"2", "F", "100", "450", "5", "374", "374", {"370", "374", "375"}},
        {"2", "C", "40", "230", "10", "175", "175", {"170", "175", "180"}},
        {"2", "F", "32", "450", "5", "33", "33", {"32", "33", "35"}},      // beside the range's own end
        {"2", "F", "32", "452", "5", "451", "451", {"450", "451", "452"}}, // and beside the top
        {"4", "C", "40", "100", "5", "73", "73", {"70", "73", "75"}},
        {"4", "F", "104", "212", "1", "149", "149", {"148", "149", "150"}}, // on the steps: no extra row
        {"3", "C", "60", "9000", "60", "1810", "1800", {"00", "30"}},
        {"3", "C", "60", "9000", "60", "1850", "1860", {"00", "31"}},
        {"3", "C", "60", "9000", "60", "3590", "3600", {"01", "00"}}, // on to the next hour
        {"3", "C", "60", "9000", "60", "3560", "3540", {"00", "59"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 in %2..%3 step %4").arg(c.cur, c.min, c.max, c.step).toStdString());
        auto set = pickerSetting({{"type", c.type},
                                  {"tempUnit", c.unit},
                                  {"minRealValue", c.min},
                                  {"maxRealValue", c.max},
                                  {"unitValue", c.step},
                                  {"defaultValue", c.cur}});
        ASSERT_EQ(set->currentValue(), QString::fromLatin1(c.cur));
        KOModeSetPickerView picker;
        picker.setViewModel(set);
        picker.reloadData();
        EXPECT_EQ(picker.shownValue(), QString::fromLatin1(c.shown));
        const KOPickerWheel* left = picker.pickerViewLeft();
        const int at = left->selectedRow();
        ASSERT_GE(at, 0);
        ASSERT_LT(at, left->rows().size());
        // Opening writes nothing: the setting keeps the oven's value until the user turns.
        EXPECT_EQ(set->currentValue(), QString::fromLatin1(c.cur));
        if (QString::fromLatin1(c.type) == QLatin1String("3")) {
            EXPECT_EQ(left->rows().at(at), c.wheels.value(0));
            const KOPickerWheel* right = picker.pickerViewRight();
            ASSERT_GE(right->selectedRow(), 0);
            ASSERT_LT(right->selectedRow(), right->rows().size());
            EXPECT_EQ(right->rows().at(right->selectedRow()), c.wheels.value(1));
            continue;
        }
        EXPECT_EQ(left->rows().mid(at - 1, 3), c.wheels);
        EXPECT_EQ(leftValues(picker).mid(at - 1, 3), c.wheels);
        EXPECT_EQ(leftValues(picker).count(QString::fromLatin1(c.cur)), 1);
        // Both ends stay the wheel's ends.
        EXPECT_EQ(left->rows().first(), QString::fromLatin1(c.min));
        EXPECT_EQ(left->rows().last(), QString::fromLatin1(c.max));
        // A turn to either neighbour writes it; turned back, the oven's value is there again.
        for (int neighbour : {at - 1, at + 1}) {
            picker.didSelectRow(true, neighbour);
            EXPECT_EQ(set->currentValue(), left->rows().at(neighbour));
            picker.didSelectRow(true, at);
            EXPECT_EQ(set->currentValue(), QString::fromLatin1(c.cur));
            EXPECT_EQ(left->rows().at(left->selectedRow()), QString::fromLatin1(c.cur));
        }
    }
}

// Units sit in labels over the wheels, never in the row texts; spacers keep them apart.
TEST(ModeSetPickerTest, UnitsAreDrawnBesideTheRows) {
    KOModeSetPickerView picker;
    picker.setBigFont(KTFont::font(QStringLiteral("Rubik-Regular"), 60));
    picker.setUnitFont(KTFont::font(QStringLiteral("Rubik-Regular"), 28));
    picker.resize(375, 300);
    picker.setViewModel(pickerSetting({{"tempUnit", "F"}, {"minRealValue", "200"}, {"maxRealValue", "450"}}));
    EXPECT_EQ(picker.pickerViewLeft()->rows().first(), QStringLiteral("200"));
    const KTAttributedString unit = picker.pickerViewLeftUnit()->attributedText();
    EXPECT_EQ(unit.text(), QStringLiteral("000 _°F_"));
    EXPECT_EQ(unit.attributesAt(0).color->alpha(), 0);
    EXPECT_EQ(unit.attributesAt(5).color, QColor(0xAF, 0xB3, 0xC1));
    EXPECT_EQ(unit.attributesAt(5).font->pixelSize(),
              KTFont::font(QStringLiteral("Rubik-Regular"), 28).pixelSize());
    EXPECT_EQ(unit.attributesAt(4).color->alpha(), 0);
    EXPECT_EQ(unit.attributesAt(4).font->pixelSize(), 10);
    // With a unit font the single wheel leaves room for the unit: 60 narrower than the picker.
    EXPECT_EQ(picker.pickerViewLeft()->width(), 375 - 60);
    EXPECT_EQ(picker.pickerViewLeft()->rowHeight(), 50.0);

    picker.setViewModel(pickerSetting({{"type", "3"}, {"minRealValue", "60"}, {"maxRealValue", "7200"}}));
    EXPECT_EQ(picker.pickerViewLeftUnit()->attributedText().text(), QStringLiteral("00_时_"));
    EXPECT_EQ(picker.pickerViewRightUnit()->attributedText().text(), QStringLiteral("00_分_"));
    EXPECT_EQ(picker.pickerViewLeft()->rowAlignment, Qt::AlignRight);
    EXPECT_EQ(picker.pickerViewRight()->rowAlignment, Qt::AlignLeft);
    // Hours end 20 left of the centre line, their wheel 0.4 of the width and reaching past the
    // hours' unit; minutes start 20 right of it.
    KOPickerWheel* hours = picker.pickerViewLeft();
    EXPECT_NEAR(hours->x() + hours->width() - hours->rowInset, 375 / 2.0 - 20 - 20, 1);
    EXPECT_NEAR(hours->x() + hours->width(), 375 / 2.0 - 15 + 5, 1);
    EXPECT_NEAR(hours->x(), 375 / 2.0 - 20 - 0.4 * 375, 1);
    EXPECT_NEAR(picker.pickerViewRight()->x(), 375 / 2.0 + 20, 1);

    picker.setViewModel(nullptr);
    EXPECT_TRUE(picker.pickerViewLeft()->isHidden());
    EXPECT_TRUE(picker.pickerViewRight()->isHidden());
    EXPECT_TRUE(picker.pickerViewLeftUnit()->isHidden());
    EXPECT_TRUE(picker.pickerViewRightUnit()->isHidden());
}

// Each sheet dresses its picker for the kind of value it edits.
TEST(ModeSetPickerTest, SheetsChooseThePickersFonts) {
    auto clock = KTManualScheduler::installNew();
    QWidget host;
    host.resize(375, 812);
    auto temp = pickerSetting({});
    auto time = pickerSetting({{"type", "3"},
                               {"minRealValue", "60"},
                               {"maxRealValue", "7200"},
                               {"unitValue", "60"},
                               {"defaultValue", "600"}});
    auto* change = KOModifyCookStatusView::showCookStatusViewWith(
        QStringLiteral("温度"), temp, nullptr, QString(), false, nullptr, nullptr, nullptr, &host);
    KOModeSetPickerView* picker = change->setPickView();
    EXPECT_EQ(picker->itemHeight(), 90.0);
    EXPECT_EQ(picker->bigFont()->pixelSize(), 60);
    EXPECT_EQ(picker->unitFont()->pixelSize(), 28);
    auto* popup = KOPopupSettingView::popupInView(&host, QStringLiteral("烹饪时间"), QString(), time, nullptr,
                                                  QString(), false, false, nullptr, nullptr);
    picker = popup->pickerView();
    EXPECT_EQ(picker->itemHeight(), 50.0);
    EXPECT_EQ(picker->bigFont()->pixelSize(), 40);
    EXPECT_EQ(picker->unitFont()->family(), KTFont::regular(14).family());
    EXPECT_EQ(picker->unitFont()->pixelSize(), 14);
    auto* gear = KOPopupSettingView::popupInView(&host, QStringLiteral("档位"), QString(),
                                                 pickerSetting({{"type", "0"},
                                                                {"ownModelId", "2"},
                                                                {"minRealValue", "1"},
                                                                {"maxRealValue", "2"},
                                                                {"unitValue", "1"}}),
                                                 nullptr, QString(), false, false, nullptr, nullptr);
    EXPECT_EQ(gear->pickerView()->bigFont()->pixelSize(), 32);
    EXPECT_FALSE(gear->pickerView()->unitFont().has_value());
    KTScheduler::install(nullptr);
}

} // namespace
