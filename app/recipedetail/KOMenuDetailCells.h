#pragma once

#include "recipedetail/KOMenuDetailViewModel.h"

#include <KTFocusParts.h>
#include <KTTableViewCell.h>

#include <QWidget>
#include <functional>
#include <optional>

class KTAnimatedImageView;
class KTLabel;
class KTTagCloudView;
class QLabel;

// The section headers and rows of the detail table: a setting with its values as tags to pick
// from, an ingredient (two columns), a cooking step (heading, text, picture) and a plain text row
// (tools, "暂无数据"). Every row sizes itself to its width.

// A section's title in black with its subtitle, "(g)", beside it in grey.
class KOMenuDetailSectionHeader : public QWidget {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // the class name
    explicit KOMenuDetailSectionHeader(QWidget* parent = nullptr);
    void setViewModel(const KOMenuDetailSectionViewModel& viewModel);
    // The spacer section: no texts.
    void clearTexts();
    QLabel* titleLb() const { return m_titleLb; }
    QLabel* subTitleLabel() const { return m_subTitleLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_titleLb = nullptr;
    QLabel* m_subTitleLabel = nullptr;
};

// The row is one stop for the keyboard: its values are a group of choices, the arrows pick the
// value before or after the chosen one.
class KOMenuDetailSettingCell : public KTTableViewCell, public KTFocusParts {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "cellId"
    explicit KOMenuDetailSettingCell(QWidget* parent = nullptr);
    // Takes the row's values once; the row asked for again keeps the choice the user made here.
    void setViewModel(const KOMenuDetailItemViewModel& item);
    std::optional<KOMenuDetailItemViewModel> viewModel() const { return m_item; }
    // Runs with the index of the value the user picked (never for the value already chosen).
    std::function<void(int)> clickSettingIndex;
    KTTagCloudView* hotTagCollectionView() const { return m_cloud; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return 16 + 45 + 16; }

    // KTFocusParts: the values, of which the chosen one is the part.
    int focusPartCount() const override;
    int focusPart() const override;
    void setFocusPart(int) override {}
    QRect focusPartRect(int part) const override;
    void activateFocusPart(int part) override;
    bool isChoiceGroup() const override { return true; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KTTagCloudView* m_cloud = nullptr;
    std::optional<KOMenuDetailItemViewModel> m_item;
};

// Where an ingredient row stands in its section; it picks the row's top and bottom margins.
enum MajorRowPosition : int {
    MajorRowPositionOnly = -1,
    MajorRowPositionFirst = 0,
    MajorRowPositionLast = 1,
    MajorRowPositionMiddle = 2,
};

class KOMenuDetailMajorCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "majorCellId"
    explicit KOMenuDetailMajorCell(QWidget* parent = nullptr);
    void setViewModel(const KOMenuDetailItemViewModel& item);
    void updateLabelConstraint(MajorRowPosition position);
    KTLabel* leftLabel() const { return m_leftLabel; }
    KTLabel* rightLabel() const { return m_rightLabel; }
    int topMargin() const { return m_top; }
    int bottomMargin() const { return m_bottom; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KTLabel* m_leftLabel = nullptr;
    KTLabel* m_rightLabel = nullptr;
    int m_top = 12;
    int m_bottom = 12;
};

class KOMenuDetailCookStepCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOMenuDetailCookStepCell"
    explicit KOMenuDetailCookStepCell(QWidget* parent = nullptr);
    void setViewModel(const KOMenuDetailItemViewModel& item);
    // YES for the section's last step: 24 more below it.
    void updateBottomConstraint(bool isLast);
    QLabel* titleLb() const { return m_titleLb; }
    KTLabel* contentLb() const { return m_contentLb; }
    KTAnimatedImageView* topImageView() const { return m_topImageView; }
    int contentLbTop() const { return m_contentLbTop; }
    int topImageViewHeight() const { return m_topImageViewHeight; }
    int contentLbBottom() const { return m_contentLbBottom; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_titleLb = nullptr;
    KTLabel* m_contentLb = nullptr;
    KTAnimatedImageView* m_topImageView = nullptr;
    int m_contentLbTop = 16;
    int m_topImageViewHeight = 163;
    int m_contentLbBottom = 0;
};

class KOMenuDetailBlankCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "normalCellId"
    explicit KOMenuDetailBlankCell(QWidget* parent = nullptr);
    // nullopt: a row of a kind the table does not know, shown empty.
    void setViewModel(const std::optional<KOMenuDetailItemViewModel>& item);
    KTLabel* contentLb() const { return m_contentLb; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KTLabel* m_contentLb = nullptr;
};
