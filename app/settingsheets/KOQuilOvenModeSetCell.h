#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"
#include "widgets/KOInsetGroupedCell.h"
#include "widgets/KOQuilSwitch.h"

#include <KTDisposable.h>

#include <QColor>
#include <QFont>
#include <optional>

class QLabel;

// One run of a row's value text: digits large and black, units small and grey, and invisible
// spacers that keep a little air between them.
struct KOQuilTextRun {
    QString text;
    QFont font;
    QColor color;
    bool operator==(const KOQuilTextRun& o) const {
        return text == o.text && font == o.font && color == o.color;
    }
};

// A row of the mode detail page's settings table: a setting (icon, title, value) or one on/off
// extra of the extras group (icon, name, switch; the probe shows its target instead).
class KOQuilOvenModeSetCell : public KOInsetGroupedCell {
    Q_OBJECT
public:
    explicit KOQuilOvenModeSetCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    void setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel);
    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }
    void setMoreType(std::optional<uint> moreType);
    std::optional<uint> moreType() const { return m_moreType; }
    KOQuilOvenFunMoreSetViewModelPtr moreViewModel() const { return m_moreViewModel; }
    void setCellCornerType(unsigned type);
    void setCellSeparatorColor(const QColor& color);

    QLabel* iconView() const { return m_iconView; }
    QLabel* nameLab() const { return m_nameLab; }
    QLabel* detailLab() const { return m_detailLab; }
    QLabel* moreImgView() const { return m_moreImgView; }
    QWidget* separatorView() const { return m_separatorView; }
    KOQuilSwitch* switchBtn() const { return m_switchBtn; }
    QString iconName() const { return m_iconName; }

    // The value text of the row's setting; empty without one.
    QList<KOQuilTextRun> getDetailAttributedString() const;
    static QList<KOQuilTextRun> configAttributeString(const QString& text, const QStringList& units,
                                                      const QFont& font, const QFont& unitFont);
    static QString plainText(const QList<KOQuilTextRun>& runs);
    static QString toHtml(const QList<KOQuilTextRun>& runs);

    void switchAction();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reconfigure();
    void setMoreViewModel(const KOQuilOvenFunMoreSetViewModelPtr& extra);
    void setIcon(const QString& name);
    void showDetail(const QList<KOQuilTextRun>& runs);
    void layoutContent();

    QLabel* m_iconView;
    QLabel* m_nameLab;
    QLabel* m_detailLab;
    QLabel* m_moreImgView;
    QWidget* m_separatorView;
    KOQuilSwitch* m_switchBtn;
    QColor m_separatorColor{238, 238, 238};
    KOQuilOvenModeSetViewModelPtr m_viewModel;
    std::optional<uint> m_moreType;
    KOQuilOvenFunMoreSetViewModelPtr m_moreViewModel;
    KTDisposeBag m_extraBag;
    QString m_iconName;
};
