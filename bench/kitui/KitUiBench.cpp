// Costs of the platform layer's lists on the scrolling path: a 10,000-row table moved by one
// screen height and drawn again (cells reused for the rows that came into sight), offscreen.
// Run: build/<preset>/bin/bench_kitui --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include "BenchMain.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "KTPhoneProfile.h"
#include "KTTableView.h"

namespace {

class TextCell : public KTTableViewCell {
public:
    TextCell() : KTTableViewCell(QStringLiteral("text")) {
        title = new QLabel(contentView());
        title->setGeometry(16, 4, 280, 22);
        detail = new QLabel(contentView());
        detail->setGeometry(16, 26, 280, 16);
        detail->setStyleSheet(QStringLiteral("color:#8A8A8A; font-size:12px;"));
    }
    QLabel* title;
    QLabel* detail;
};

class TenThousandRows : public KTTableViewDataSource {
public:
    int numberOfRows(KTTableView*, int) override { return 10000; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& ip) override {
        auto* cell = static_cast<TextCell*>(table->dequeueReusableCell(QStringLiteral("text")));
        cell->title->setText(QStringLiteral("烤箱记录 %1").arg(ip.row));
        cell->detail->setText(QStringLiteral("180°C · 25 min"));
        return cell;
    }
};

void BM_TableScrollByScreenHeightAndRedraw(benchmark::State& state) {
    const QSize phone = KTPhoneProfile::current().size();
    KTTableView table;
    TenThousandRows rows;
    table.registerCell(QStringLiteral("text"), [] { return new TextCell; });
    table.setRowHeight(48);
    table.resize(phone);
    table.setDataSource(&rows);
    table.show();
    QApplication::processEvents();
    QImage frame(phone, QImage::Format_ARGB32_Premultiplied);
    double y = 0;
    const double max = table.maximumContentOffset().y();
    for (auto _ : state) {
        y += phone.height();
        if (y > max)
            y = 0;
        table.setContentOffset({0, y});
        QPainter painter(&frame);
        table.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["cells"] = double(table.visibleCells().size() + table.reusePoolSize());
    // KITUI_BENCH_FRAME=<file.png> keeps the last frame, to see that the rows were really drawn.
    if (const QString out = qEnvironmentVariable("KITUI_BENCH_FRAME"); !out.isEmpty())
        frame.save(out);
}
BENCHMARK(BM_TableScrollByScreenHeightAndRedraw)->Unit(benchmark::kMillisecond);

} // namespace
